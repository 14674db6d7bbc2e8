#pragma once
// Targets of scenario scripts over a running World: which component `Type#k` means, where a
// field chain leads (through host::FieldType descriptors), and the object a target names.
//
// `Type#k` counts the components of that type (or a type derived from it) in the loaded scenes,
// active or not and not destroyed, in creation order: the scene loader makes a scene's
// components in the order of its file, survivors of scene loads were made by an earlier load,
// and objects made at run time come after. Every failure to resolve throws ScenarioScriptError
// with a message that says which part of the target names nothing, or several things.
#include <string>
#include <string_view>
#include <vector>

#include "app/scenario/language/parse.h"
#include "app/scenario/language/scenario.h"
#include "host/registry.h"
#include "runtime/world.h"

namespace app::scenario {

const host::TypeInfo& FindType(std::string_view name);

// The live components of the type in the loaded scenes, in creation order.
std::vector<host::Component*> ComponentsOf(runtime::World& world, const host::TypeInfo& type);

// A field that a target ends at.
struct FieldPlace {
    void* address = nullptr;
    const host::FieldType* type = nullptr;
    host::Ref<host::Component> owner;  // keeps the field's memory
};

// The object (and component) a target names.
ScenarioTarget ResolveObject(runtime::World& world, const TargetSyntax& target);
// The plain field a target ends at (`expect Type.field VALUE`).
FieldPlace ResolveField(runtime::World& world, const TargetSyntax& target);

// `Type.Handler`, `Type#k.Handler`, `Type.STATIC.Handler`.
struct HandlerRef {
    const host::TypeInfo* type = nullptr;
    // The component named by #k or the static instance; null when any component of the type
    // will do (press Type.Handler without #k).
    host::Ref<host::Component> component;
    std::string handler;
};
// The target as a handler reference, or false when it names a field (then it is an object
// target). Throws when its last name is neither a field nor a handler of the type.
bool AsHandlerRef(runtime::World& world, const TargetSyntax& target, HandlerRef& out);

// The registered handler that takes that argument (an integer also fits a float handler).
const host::HandlerInfo* PickHandler(const host::TypeInfo& type, std::string_view name,
                                     const host::Value& arg);
// Handler arguments are equal (numbers within 0.0001, objects by identity).
bool SameValue(const host::Value& a, const host::Value& b);
// A value as a script writes it.
std::string Describe(const host::Value& v);

// "an integer", "a float"...
std::string KindWithArticle(host::FieldKind k);
// The target as written, for messages.
std::string TargetText(const TargetSyntax& target);

}  // namespace app::scenario
