/*
 * Enables the listener at start and does nothing when the object has none.
 */
#include "flow/Listner.h"

#include "host/audio.h"
#include "host/registry.h"

namespace vyk {

void Listner::OnStart() {
    if (auto listener = GetComponent<host::AudioListener>()) listener->setEnabled(true);
}

}  // namespace vyk

VYK_REGISTER_AS(Listner, vyk::Listner, "Listner") {}
