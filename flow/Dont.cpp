/*
 * Marks its object as persistent on creation, before any start handler runs.
 */
#include "flow/Dont.h"

#include "host/registry.h"

namespace vyk {

void Dont::OnCreated() {
    host::GameObject::DontDestroyOnLoad(host::Ref<host::GameObject>(&gameObject()));
}

}  // namespace vyk

VYK_REGISTER_AS(Dont, vyk::Dont, "Dont") {}
