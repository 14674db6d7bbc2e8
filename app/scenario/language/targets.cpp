/*
 * Turns a parsed target into the live object, field or handler it names in a World, and compares
 * and prints handler arguments. A Cursor starts at a root object, the k-th component of a type or
 * a static instance, and each step moves it on; its text grows along the way, so an error quotes
 * the target up to the step that failed. ResolveObject and ResolveField read the place where the
 * walk ended, while AsHandlerRef first tests the shape of the target and walks only as far as the
 * component. Failed lookups end as ScenarioScriptError.
 */
#include "app/scenario/language/targets.h"

#include <algorithm>
#include <cctype>
#include <variant>

#include "runtime/access.h"

namespace app::scenario {

using host::Component;
using host::FieldKind;
using host::GameObject;
using host::Ref;
using A = host::detail::Access;

namespace {

[[noreturn]] void Throw(const std::string& message) {
    throw ScenarioScriptError(message);
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
    // The sizes are compared first because std::equal with three iterators would read past the end
    // of a shorter b.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // std::tolower is undefined for negative values, which a plain char can hold, hence
               // the casts.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string FieldList(const std::vector<host::FieldInfo>& fields) {
    if (fields.empty()) return "it has no registered fields";
    std::string s = "its fields: ";
    for (size_t i = 0; i < fields.size(); ++i) s += (i ? ", " : "") + fields[i].name;
    return s;
}

std::string StepText(const Step& s) {
    switch (s.kind) {
        case Step::Kind::Field:
            return "." + s.name;
        case Step::Kind::Index:
            return Cat({"[", std::to_string(s.index), "]"});
        case Step::Kind::Child:
            return "/" + s.name;
    }
    return {};
}

// Ordinal 0 means none was written: `Foo` stays "Foo", while ordinal 2 gives "Foo#2".
std::string Head(const TargetSyntax& t) {
    std::string s = t.type;
    if (t.ordinal) s += Cat({"#", std::to_string(t.ordinal)});
    return s;
}

// Where a walk along a target stands.
struct Cursor {
    // One of: a component (with the type whose fields apply), a field, or objects.
    Ref<Component> component;
    // Set together with component. After Start it is the type the script named, which may be a
    // base of the component's own type, so fields are looked up on the named type.
    const host::TypeInfo* type = nullptr;
    // A null field.type means the cursor is not on a field.
    FieldPlace field;
    std::vector<Ref<GameObject>> objects;
    std::string text;  // the target so far
    // component stays set while the cursor is on one of its fields, so it alone does not tell the
    // two states apart.
    bool IsComponent() const { return component && !field.type && objects.empty(); }
    bool IsField() const { return field.type != nullptr; }
};

// Looks at the name only and does not call the reader, so callers can tell an unregistered static
// from one that is registered but empty; ReadStatic gives null for both.
bool IsStatic(const host::TypeInfo& t, std::string_view name) {
    for (const auto& [n, reader] : t.statics)
        if (n == name) return true;
    return false;
}

Component* ReadStatic(const host::TypeInfo& t, std::string_view name) {
    for (const auto& [n, reader] : t.statics)
        if (n == name) return reader();
    return nullptr;
}

// Names taken for a static instance even where the type registers none, so that the script gets an
// error about the missing registration instead of one about an unknown field.
bool IsStaticName(std::string_view n) {
    return n == "instance" || n == "Instance" || n == "_instance" || n == "_instnce";
}

// The start of a typed target: the k-th component, or the static instance. Returns the index
// of the first step not used.
size_t Start(runtime::World& world, const TargetSyntax& t, Cursor& c) {
    const host::TypeInfo& type = FindType(t.type);
    c.type = &type;
    c.text = Head(t);
    // A registered static wins over a field of the same name. A conventional name that is not
    // registered counts as static only when the type has no such field; otherwise the step is left
    // for FieldStep.
    if (!t.steps.empty() && t.steps[0].kind == Step::Kind::Field &&
        (IsStatic(type, t.steps[0].name) ||
         (IsStaticName(t.steps[0].name) && !type.FindField(t.steps[0].name)))) {
        const std::string& name = t.steps[0].name;
        c.text += "." + name;
        if (t.ordinal) Throw(c.text + ": a static instance is one; #k does not apply");
        if (!IsStatic(type, name))
            Throw(c.text + ": " + type.name + " registers no static instance '" + name +
                  "' (TypeBuilder::instance)");
        Component* inst = ReadStatic(type, name);
        if (!inst) Throw(c.text + " holds nothing: the static instance is empty");
        c.component = Ref<Component>(inst);
        return 1;
    }
    auto all = ComponentsOf(world, type);
    // Ordinals count from 1 and a missing one means the first. `Foo#3` with two components fails
    // with "only 2 components"; with three it takes all[2].
    const size_t k = t.ordinal ? size_t(t.ordinal) : 1;
    if (all.size() < k) {
        if (all.empty())
            Throw(c.text + ": no component of type " + type.name + " in the loaded scenes");
        Throw(c.text + ": only " + std::to_string(all.size()) + " component" +
              (all.size() == 1 ? "" : "s") + " of type " + type.name + " in the loaded scenes");
    }
    c.component = Ref<Component>(all[k - 1]);
    return 0;
}

// The objects a cursor stands on (for child steps and object targets).
std::vector<Ref<GameObject>> ObjectsOf(Cursor& c, Ref<Component>* component) {
    // The result has at least one object, as every empty case throws. component may be null; it is
    // filled only when the cursor stands on a component or on a field holding one, and stays
    // untouched for plain objects.
    if (!c.objects.empty()) return c.objects;
    if (c.IsComponent()) {
        if (component) *component = c.component;
        return {Ref<GameObject>(&c.component->gameObject())};
    }
    // With objects and component ruled out, the cursor must be on a field, so field.type is not
    // null here.
    const host::FieldType& ft = *c.field.type;
    if (ft.kind == FieldKind::Object) {
        auto& ref = *static_cast<Ref<GameObject>*>(c.field.address);
        if (!ref) Throw(c.text + " holds nothing");
        return {ref};
    }
    if (ft.kind == FieldKind::Component) {
        Component* held = ft.getComponent(c.field.address);
        if (!held) Throw(c.text + " holds nothing");
        if (component) *component = Ref<Component>(held);
        return {Ref<GameObject>(&held->gameObject())};
    }
    if (ft.kind == FieldKind::Array) Throw(c.text + " is an array: pick an element with [i]");
    Throw(c.text + " is " + KindWithArticle(ft.kind) + " field, not an object");
}

// Has three starting points: a record field steps inside the record, a component field hops to the
// held component and then looks the name up there, and a component looks it up directly.
void FieldStep(Cursor& c, const std::string& name) {
    const std::string at = c.text;
    c.text += "." + name;
    if (!c.objects.empty()) Throw(c.text + ": an object has no fields (fields follow Type.)");
    if (c.IsField()) {
        const host::FieldType& ft = *c.field.type;
        if (ft.kind == FieldKind::Record) {
            const host::FieldInfo* f = ft.record->Find(name);
            if (!f)
                Throw(c.text + ": the record has no field '" + name + "'; " +
                      FieldList(ft.record->fields));
            // Only the address and type move; owner stays the component whose field holds the
            // record. The early return keeps the component lookup below from searching for a
            // record's field.
            c.field.address = f->address(c.field.address);
            c.field.type = f->type;
            return;
        }
        if (ft.kind == FieldKind::Component) {
            Component* held = ft.getComponent(c.field.address);
            if (!held) Throw(at + " holds nothing");
            c.component = Ref<Component>(held);
            // The type comes from the held component, not from the field's declaration. The old
            // field is cleared and control falls through to the lookup below, which fills in the
            // new one.
            c.type = held->typeInfo();
            c.field = {};
            if (!c.type) Throw(at + " holds a component of a type that is not registered");
        } else {
            Throw(c.text + ": " + at + " is " + KindWithArticle(ft.kind) +
                  " field, it has no fields");
        }
    }
    const host::FieldInfo* f = c.type->FindField(name);
    if (!f)
        Throw(c.text + ": " + c.type->name + " has no field '" + name + "'; " +
              FieldList(c.type->fields));
    c.field.owner = c.component;
    c.field.address = f->address(c.component.get());
    c.field.type = f->type;
}

void IndexStep(Cursor& c, size_t index) {
    const std::string at = c.text;
    c.text += Cat({"[", std::to_string(index), "]"});
    if (!c.IsField() || c.field.type->kind != FieldKind::Array)
        Throw(c.text + ": " + at + " is not an array");
    const size_t n = c.field.type->size(c.field.address);
    // Indices count from 0: with 3 elements [2] passes and [3] throws. The check must precede
    // at(), which gets the index as it is.
    if (index >= n)
        Throw(c.text + ": index " + std::to_string(index) + " out of range (" + at + " has " +
              std::to_string(n) + " element" + (n == 1 ? "" : "s") + ")");
    c.field.address = c.field.type->at(c.field.address, index);
    // The cursor is now on the element, so another [i], a record field or a component hop can
    // follow.
    c.field.type = c.field.type->element;
}

// Keeps every living child of that name under every current object. Duplicates are no error yet,
// since a later step may narrow them: with two objects `/A/B`, of which one has a child C,
// `/A/B/C` names one object.
void ChildStep(Cursor& c, const std::string& name) {
    // Runs before the text is extended, so an error about an empty or unsuitable field names that
    // field and not the child.
    auto from = ObjectsOf(c, nullptr);
    const std::string at = c.text;
    c.text += "/" + name;
    std::vector<Ref<GameObject>> found;
    for (auto& o : from)
        for (const auto& ch : o->children())
            if (ch->name() == name && !ch->destroyed()) found.push_back(ch);
    if (found.empty()) Throw(c.text + ": " + at + " has no child '" + name + "'");
    c.objects = std::move(found);
    // Component and field are cleared so that the cursor stands on objects alone; a leftover field
    // would make IsField true.
    c.component = nullptr;
    c.field = {};
}

Cursor Walk(runtime::World& world, const TargetSyntax& t) {
    Cursor c;
    size_t i = 0;
    // Without a type the first step is the name of a root object, and all living roots of that
    // name are kept. The loop then begins at step 1; after Start it begins at 0, or at 1 when a
    // static name was used up.
    if (t.type.empty()) {
        if (t.steps.empty()) Throw("an empty path");
        const std::string& root = t.steps[0].name;
        c.text = "/" + root;
        for (GameObject* r : world.Roots())
            if (r->name() == root && !r->destroyed()) c.objects.emplace_back(r);
        if (c.objects.empty())
            Throw(c.text + ": no root object '" + root + "' in the loaded scenes");
        i = 1;
    } else {
        i = Start(world, t, c);
    }
    for (; i < t.steps.size(); ++i) {
        const Step& s = t.steps[i];
        switch (s.kind) {
            case Step::Kind::Field:
                FieldStep(c, s.name);
                break;
            case Step::Kind::Index:
                IndexStep(c, s.index);
                break;
            case Step::Kind::Child:
                ChildStep(c, s.name);
                break;
        }
    }
    return c;
}

// Depth first, an object before its children. A destroyed object is left out with everything below
// it.
void Collect(GameObject* g, const host::TypeInfo& type, std::vector<Component*>& out) {
    for (const auto& c : g->components()) {
        if (c->destroyed()) continue;
        // isInstance, where registered, decides the match; without it only the exact type counts.
        bool is = type.isInstance ? type.isInstance(c.get()) : c->typeInfo() == &type;
        if (is) out.push_back(c.get());
    }
    for (const auto& ch : g->children())
        if (!ch->destroyed()) Collect(ch.get(), type, out);
}

}  // namespace

std::string KindWithArticle(host::FieldKind k) {
    std::string n = host::FieldKindName(k);
    const bool vowel = !n.empty() && std::string_view("aeiou").find(n[0]) != std::string_view::npos;
    return (vowel ? "an " : "a ") + n;
}

// The match is exact. Names that differ only in case are offered as hints in the error, not
// accepted.
const host::TypeInfo& FindType(std::string_view name) {
    if (const host::TypeInfo* t = host::Registry::Find(name)) return *t;
    std::string msg = "no registered type '" + std::string(name) + "'";
    for (const host::TypeInfo* t : host::Registry::All())
        if (SameNameIgnoringCase(t->name, name)) msg += " (did you mean " + t->name + "?)";
    Throw(msg);
}

std::vector<Component*> ComponentsOf(runtime::World& world, const host::TypeInfo& type) {
    std::vector<Component*> out;
    for (GameObject* root : world.Roots())
        if (!root->destroyed()) Collect(root, type, out);
    // This order defines what #k means. Being stable, the sort leaves components of equal order as
    // the hierarchy walk found them, so numbering is repeatable.
    std::stable_sort(out.begin(), out.end(),
                     [](Component* a, Component* b) { return A::order(*a) < A::order(*b); });
    return out;
}

ScenarioTarget ResolveObject(runtime::World& world, const TargetSyntax& t) {
    Cursor c = Walk(world, t);
    ScenarioTarget out;
    auto objects = ObjectsOf(c, &out.component);
    // A target must name one object. The message lists up to four paths, so six matches print
    // "names 6 objects:", four paths and "...".
    if (objects.size() > 1) {
        std::string msg = c.text + " names " + std::to_string(objects.size()) + " objects:";
        for (size_t i = 0; i < objects.size() && i < 4; ++i) msg += Cat({" ", objects[i]->path()});
        if (objects.size() > 4) msg += " ...";
        Throw(msg);
    }
    out.object = objects.front();
    return out;
}

FieldPlace ResolveField(runtime::World& world, const TargetSyntax& t) {
    Cursor c = Walk(world, t);
    // The last step must end on a field; a bare component is refused as well.
    if (!c.IsField()) Throw(c.text + " names an object, not a field");
    return c.field;
}

// True for `Type.handler`, `Type#k.handler` and `Type.instance.handler`. False means the target
// has another shape or names a field or a static; an unknown type, an unknown last name or one
// that is both field and handler throws.
bool AsHandlerRef(runtime::World& world, const TargetSyntax& t, HandlerRef& out) {
    if (t.type.empty() || t.steps.empty() || t.steps.size() > 2) return false;
    for (const Step& s : t.steps)
        if (s.kind != Step::Kind::Field) return false;
    const host::TypeInfo& type = FindType(t.type);
    const std::string& name = t.steps.back().name;
    const bool viaStatic = t.steps.size() == 2;
    if (viaStatic && !IsStatic(type, t.steps[0].name) && !IsStaticName(t.steps[0].name))
        return false;                                      // Type.field.field
    if (!viaStatic && IsStatic(type, name)) return false;  // Type.instance: its object
    const bool isField = type.FindField(name) != nullptr;
    const bool isHandler = !type.FindHandlers(name).empty();
    if (isField && isHandler)
        Throw(t.type + "." + name + " names both a field and a handler of " + type.name);
    if (isField) return false;
    if (!isHandler)
        Throw(TargetText(t) + ": " + type.name + " has no field or handler '" + name + "'");
    out.type = &type;
    out.handler = name;
    // Stays null when the script names neither an ordinal nor a static instance; the World is not
    // searched then.
    out.component = nullptr;
    if (viaStatic || t.ordinal) {
        // Start gets the target without the handler's name: `Foo#2.go` becomes `Foo#2`, and
        // `Foo.instance.go` becomes `Foo.instance`.
        TargetSyntax head = t;
        head.steps.pop_back();
        Cursor c;
        Start(world, head, c);
        out.component = c.component;
    }
    return true;
}

const host::HandlerInfo* PickHandler(const host::TypeInfo& type, std::string_view name,
                                     const host::Value& arg) {
    using K = host::ArgKind;
    K kind = K::None;
    // The cases follow the order of the alternatives in Value's variant, as do those in Describe;
    // reordering the variant would break both.
    switch (arg.v.index()) {
        case 1:
            kind = K::Int;
            break;
        case 2:
            kind = K::Float;
            break;
        case 3:
            kind = K::Bool;
            break;
        case 4:
            kind = K::String;
            break;
        case 5:
            kind = K::Object;
            break;
        default:
            break;
    }
    if (const host::HandlerInfo* h = type.FindHandler(name, kind)) return h;
    // An integer may go to a float handler, but only when no int handler exists: `3` can reach
    // one, while `3.5` never reaches an int handler. The argument itself is not converted here.
    if (kind == K::Int) return type.FindHandler(name, K::Float);
    return nullptr;
}

bool SameValue(const host::Value& a, const host::Value& b) {
    auto number = [](const host::Value& v, double& out) {
        if (auto* i = std::get_if<int32_t>(&v.v)) return out = *i, true;
        if (auto* f = std::get_if<float>(&v.v)) return out = *f, true;
        return false;
    };
    double x = 0, y = 0;
    if (number(a, x) && number(b, y)) {
        // Two integers are compared exactly. As 32-bit floats 16777216 and 16777217 would be the
        // same number.
        if (a.v.index() == 1 && b.v.index() == 1)
            return std::get<int32_t>(a.v) == std::get<int32_t>(b.v);
        return FloatsEqual(x, y);
    }
    // Variants holding different alternatives are unequal, so the integer 1 does not match true.
    return a.v == b.v;
}

std::string Describe(const host::Value& v) {
    switch (v.v.index()) {
        case 1:
            return std::to_string(std::get<int32_t>(v.v));
        case 2:
            return FormatFloat(std::get<float>(v.v));
        case 3:
            return std::get<bool>(v.v) ? "true" : "false";
        case 4:
            return Quote(std::get<std::string>(v.v));
        case 5: {
            const auto& o = std::get<Ref<GameObject>>(v.v);
            return o ? o->path() : "nothing";
        }
        default:
            return "no argument";
    }
}

// Rebuilds the script's spelling from the syntax alone, without a World: type Foo, ordinal 2,
// field items and index 0 give "Foo#2.items[0]". A path without a type starts with "/".
std::string TargetText(const TargetSyntax& t) {
    std::string s = Head(t);
    for (const Step& st : t.steps) s += StepText(st);
    return s;
}

}  // namespace app::scenario
