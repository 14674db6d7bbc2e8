/*
 * Keeps the table of registered types and answers lookups in it by name or by C++ type. Add
 * creates or reuses an entry and files it in two maps that live in one shared static. Both Find
 * overloads then read those maps and give null for a type nobody added. The TypeInfo and
 * RecordInfo members search an entry's own fields and handlers in declaration order, comparing
 * names exactly. No lock guards the maps, so adding must not overlap with lookups on another
 * thread.
 */
#include "host/registry.h"

#include <map>

namespace host {

namespace {
struct Tables {
    // Owns the entries. Each sits behind a unique_ptr, so its address holds while the map grows,
    // and std::less<> lets Find search with a string_view without building a string.
    std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> byName;
    // Borrowed pointers into byName; an entry must not be removed there while this map still
    // refers to it.
    std::map<std::type_index, TypeInfo*> byType;
};
// Built on the first call, so code that runs during static initialisation can register types
// whatever the order of the source files.
Tables& T() {
    static Tables t;
    return t;
}
}  // namespace

const char* ArgKindName(ArgKind k) {
    switch (k) {
        case ArgKind::None:
            return "none";
        case ArgKind::Int:
            return "integer";
        case ArgKind::Float:
            return "float";
        case ArgKind::Bool:
            return "bool";
        case ArgKind::String:
            return "text";
        case ArgKind::Object:
            return "object";
    }
    return "?";
}

const char* FieldKindName(FieldKind k) {
    switch (k) {
        case FieldKind::Int:
            return "integer";
        case FieldKind::Float:
            return "float";
        case FieldKind::Bool:
            return "bool";
        case FieldKind::String:
            return "text";
        case FieldKind::Vector2:
            return "vector2";
        case FieldKind::Vector3:
            return "vector3";
        case FieldKind::Quaternion:
            return "rotation";
        case FieldKind::Color:
            return "colour";
        case FieldKind::Object:
            return "object reference";
        case FieldKind::Component:
            return "component reference";
        case FieldKind::Array:
            return "array";
        case FieldKind::Record:
            return "record";
        case FieldKind::Enum:
            return "enumeration";
        case FieldKind::Template:
            return "template reference";
        case FieldKind::AudioClip:
            return "audio clip";
        case FieldKind::Curve:
            return "animation curve";
        case FieldKind::LayerMask:
            return "layer mask";
    }
    return "?";
}

const FieldInfo* RecordInfo::Find(std::string_view n) const {
    for (const auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const FieldInfo* TypeInfo::FindField(std::string_view n) const {
    for (const auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

// Overloads share a name and differ in argument kind, so all matches are returned. The pointers
// aim into handlers and hold only while that list is unchanged.
std::vector<const HandlerInfo*> TypeInfo::FindHandlers(std::string_view n) const {
    std::vector<const HandlerInfo*> out;
    for (const auto& h : handlers)
        if (h.name == n) out.push_back(&h);
    return out;
}

// The kind must match exactly: an Int does not find a Float handler here, and a caller that
// accepts that asks a second time.
const HandlerInfo* TypeInfo::FindHandler(std::string_view n, ArgKind arg) const {
    for (const auto& h : handlers)
        if (h.name == n && h.arg == arg) return &h;
    return nullptr;
}

namespace Registry {

// Adding a known name returns the existing entry with its contents kept and only its C++ type set
// again.
TypeInfo& Add(std::string name, const std::type_info& t) {
    auto& tables = T();
    auto it = tables.byName.find(name);
    if (it == tables.byName.end()) {
        auto info = std::make_unique<TypeInfo>();
        info->name = name;
        it = tables.byName.emplace(name, std::move(info)).first;
    }
    it->second->cppType = std::type_index(t);
    tables.byType[std::type_index(t)] = it->second.get();
    return *it->second;
}

const TypeInfo* Find(std::string_view name) {
    auto& tables = T();
    auto it = tables.byName.find(name);
    return it == tables.byName.end() ? nullptr : it->second.get();
}

const TypeInfo* Find(const std::type_info& t) {
    auto& tables = T();
    auto it = tables.byType.find(std::type_index(t));
    return it == tables.byType.end() ? nullptr : it->second;
}

// The order is that of the names, since byName is sorted, not the order of registration.
std::vector<const TypeInfo*> All() {
    std::vector<const TypeInfo*> out;
    for (auto& [name, info] : T().byName) out.push_back(info.get());
    return out;
}

const TypeInfo* TypeOf(const Component& c) {
    return c.typeInfo();
}

}  // namespace Registry

namespace detail {
const TypeInfo* TypeOf(const std::type_info& t) {
    return Registry::Find(t);
}
}  // namespace detail

}  // namespace host
