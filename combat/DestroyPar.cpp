/*
 * Schedules a call by name at start; the handler registered under that name then destroys the
 * object.
 */
#include "combat/DestroyPar.h"

#include "host/registry.h"

namespace vyk {

void DestroyPar::OnStart() {
    Invoke("Destroy", 1.5f);
}

void DestroyPar::Destroy() {
    host::GameObject::Destroy(host::Ref<host::GameObject>(&gameObject()));
}

}  // namespace vyk

VYK_REGISTER_AS(DestroyPar, vyk::DestroyPar, "DestroyPar") {
    VYK_HANDLERS(type, Destroy);
}
