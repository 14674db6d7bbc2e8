/*
 * Switches between walking and flying controls for HelicopterInOut, which reaches this component
 * through the instance published on creation.
 */
#include "world/Controllers.h"

#include "host/registry.h"

namespace vyk {

void Controllers::OnCreated() {
    _instance = host::Ref<Controllers>(this);
}

void Controllers::Fly(bool flying) {
    // Empty slots and indexes past the end are skipped, so a shorter list is accepted.
    const auto set = [this](size_t element, bool on) {
        if (element < Controlls.size() && Controlls[element]) Controlls[element]->SetActive(on);
    };
    set(0, !flying);
    set(1, flying);
    set(2, flying);
    set(4, !flying);
}

}  // namespace vyk

VYK_REGISTER_AS(Controllers, vyk::Controllers, "Controllers") {
    VYK_FIELDS(type, Controlls);
    VYK_INSTANCE(type, _instance);
}
