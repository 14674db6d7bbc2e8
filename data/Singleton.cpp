/*
 * Turns runtime type information into readable names, full or without namespaces.
 */
#include "data/Singleton.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace vyk::singleton_detail {

std::string FullTypeName(const std::type_info& t) {
    int status = 0;
    // The demangler allocates its result with malloc, so the pointer must release it with free; on
    // failure the mangled name is returned.
    std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(t.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(t.name());
}

std::string ShortTypeName(const std::type_info& t) {
    std::string full = FullTypeName(t);
    const size_t colon = full.rfind("::");
    // Skips both colons.
    return colon == std::string::npos ? full : full.substr(colon + 2);
}

}  // namespace vyk::singleton_detail
