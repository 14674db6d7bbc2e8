// Scene files, second half: building objects from a compiled CDoc.
#include <exception>
#include <optional>

#include "host/animation.h"
#include "host/audio.h"
#include "host/layers.h"
#include "host/ui.h"
#include "runtime/scene/loader.h"

namespace runtime::scene {

namespace {

using host::Component;
using host::GameObject;
using host::Ref;

// Joins the argument kinds of a handler's overloads for an error message, with "or" between them.
std::string ArgList(const std::vector<const host::HandlerInfo*>& hs) {
    std::string out;
    for (const host::HandlerInfo* h : hs) {
        if (!out.empty()) out += " or ";
        out +=
            h->arg == host::ArgKind::None ? "no argument" : std::string(host::ArgKindName(h->arg));
    }
    return out;
}

// The default covers a binding without an argument. The switch at the end of Bind has to handle
// the same kinds, since the handler is checked against this result and called with that value.
host::ArgKind ArgOf(const CValue& v) {
    switch (v.kind) {
        case VK::Int:
            return host::ArgKind::Int;
        case VK::Float:
            return host::ArgKind::Float;
        case VK::Bool:
            return host::ArgKind::Bool;
        case VK::String:
            return host::ArgKind::String;
        case VK::Object:
            return host::ArgKind::Object;
        default:
            return host::ArgKind::None;
    }
}

// The registered name of the type a component field holds, else its C++ name.
std::string WantedName(const host::FieldType& t) {
    if (!t.componentName.empty()) return t.componentName;
    for (const host::TypeInfo* info : host::Registry::All())
        if (t.cppName == info->cppType.name()) return info->name;
    return Demangle(t.cppName);
}

// The component's own type info comes first; the registry is searched only for one that carries
// none.
const host::TypeInfo* TypeOf(const Component& c) {
    return c.typeInfo() ? c.typeInfo() : host::Registry::TypeOf(c);
}

// Builds the objects of one document in passes over the same indices: object i of the document is
// objs_[i], and its component k is comps_[compStart_[i] + k]. References in field values are such
// indices, so no list may be reordered or have entries left out.
class Builder {
  public:
    // The document, the environment and the problem list are held by reference and must outlive
    // the builder.
    Builder(const CDoc& doc, const BuildEnv& env, std::vector<Problem>& out)
        : doc_(doc), env_(env), out_(out) {}

    // All objects and components are made before any field is set, because a field may refer to
    // something further down the file. Errors are collected, not thrown, so that one run reports
    // as many as it can.
    std::vector<Ref<GameObject>> Run() {
        // The caller's list may already hold problems from elsewhere; only those added from here
        // on make this build fail.
        const size_t before = out_.size();
        const size_t n = doc_.objects.size();
        objs_.reserve(n);
        compStart_.reserve(n + 1);
        for (const CObject& o : doc_.objects) {
            Ref<GameObject> g = GameObject::Create(o.name);
            // A parent has to come before its children in the document, as objs_ holds just the
            // objects made so far. The local position, rotation and scale are set after this, so
            // they are relative to the parent.
            if (o.parent >= 0)
                g->transform().SetParent(&objs_[size_t(o.parent)]->transform(), false);
            g->setTag(o.tag);
            g->setLayer(o.layer);
            g->transform().setLocalPosition(o.position);
            g->transform().setLocalRotation(o.rotation);
            g->transform().setLocalScale(o.scale);
            objs_.push_back(std::move(g));
        }
        for (size_t i = 0; i < n; ++i) {
            // The start of this object's run in comps_. Objects with 2, 0 and 3 components give
            // the starts 0, 2 and 2, and the closing entry 5.
            compStart_.push_back(uint32_t(comps_.size()));
            for (const CComponent& c : doc_.objects[i].components) {
                Ref<Component> made;
                // Adding a component may throw. Caught here, it becomes a problem with its line,
                // and the remaining components are still tried.
                try {
                    made = objs_[i]->AddComponent(*c.type);
                    if (!made) Fail(c.line, int32_t(i), c.type->name + ": could not be added");
                } catch (const std::exception& e) {
                    Fail(c.line, int32_t(i), c.type->name + ": could not be added: " + e.what());
                } catch (...) {
                    Fail(c.line, int32_t(i), c.type->name + ": could not be added");
                }
                // Pushed even when null: a gap left out would shift all later components against
                // their places in the document. The passes below test for null for this reason.
                comps_.push_back(std::move(made));
            }
        }
        // The closing entry, so that compStart_[i + 1] is the end of the run for the last object
        // too.
        compStart_.push_back(uint32_t(comps_.size()));
        for (size_t i = 0; i < n; ++i) {
            const auto& list = doc_.objects[i].components;
            for (size_t k = 0; k < list.size(); ++k)
                if (!list[k].enabled && comps_[compStart_[i] + k])
                    comps_[compStart_[i] + k]->setEnabled(false);
        }
        for (size_t i = 0; i < n; ++i)
            if (!doc_.objects[i].active) objs_[i]->SetActive(false);
        for (size_t i = 0; i < n; ++i) {
            const auto& list = doc_.objects[i].components;
            for (size_t k = 0; k < list.size(); ++k) {
                // Null for a component that could not be added. That error is already in the list,
                // so its fields are passed over in silence.
                Component* c = comps_[compStart_[i] + k].get();
                if (!c) continue;
                // The field's address is worked out from the Component pointer turned into void*,
                // so c must be passed as a Component and not as a derived type.
                for (const CField& f : list[k].fields)
                    Apply(*f.field->type, f.value, f.field->address(static_cast<void*>(c)));
            }
        }
        // Types that can tell whether their data holds together (a state machine's transitions,
        // its events' handlers) check it once every field of the file is set.
        for (size_t i = 0; i < n; ++i) {
            const auto& list = doc_.objects[i].components;
            for (size_t k = 0; k < list.size(); ++k) {
                Component* c = comps_[compStart_[i] + k].get();
                if (!c || !list[k].type->check) continue;
                for (const auto& [field, problem] : list[k].type->check(*c))
                    Fail(list[k].line, int32_t(i),
                         list[k].type->name + "." + field + ": " + problem);
            }
        }
        // What the game's rules need but can do without: only a check asks.
        if (env_.needs) {
            // These go to a list of their own and not through Fail, so they never make the build
            // fail.
            for (size_t i = 0; i < n; ++i) {
                const auto& list = doc_.objects[i].components;
                for (size_t k = 0; k < list.size(); ++k) {
                    Component* c = comps_[compStart_[i] + k].get();
                    if (!c || !list[k].type->needs) continue;
                    for (const auto& [field, missing] : list[k].type->needs(*c))
                        env_.needs->push_back({doc_.FileOf(doc_.objects[i].file), list[k].line,
                                               doc_.PathOf(int32_t(i)) + ": " + list[k].type->name +
                                                   "." + field + ": " + missing});
                }
            }
        }
        std::vector<Ref<GameObject>> roots;
        for (size_t i = 0; i < n; ++i)
            if (doc_.objects[i].parent < 0) roots.push_back(objs_[i]);
        // All or nothing: one new problem, and the roots are destroyed and an empty list is
        // returned, so a half-built scene never reaches the caller. This comes after all the
        // passes so that later ones can still add their problems.
        if (out_.size() != before) {
            for (auto& r : roots) GameObject::DestroyImmediate(r);
            return {};
        }
        // Just the roots; the other objects are reached through the hierarchy below them.
        return roots;
    }

  private:
    // For problems with a component as a whole, which have a line and an object but no site.
    void Fail(uint32_t line, int32_t object, const std::string& message) {
        out_.push_back({doc_.FileOf(doc_.objects[size_t(object)].file), line,
                        doc_.PathOf(object) + ": " + message});
    }
    // For problems inside a value: the site adds where in the component the value stands, after
    // the object's path.
    void Fail(const Site& s, const std::string& message) {
        out_.push_back(
            {doc_.FileOf(s.file), s.line, doc_.PathOf(s.object) + ": " + s.where + ": " + message});
    }

    // Writes one compiled value into the storage at addr. The casts are unchecked: addr must point
    // to the very type t.kind names, and v must have been compiled for that field. Arrays and
    // records call this again for their parts, to any depth.
    void Apply(const host::FieldType& t, const CValue& v, void* addr) {
        using FK = host::FieldKind;
        switch (t.kind) {
            case FK::Int:
                *static_cast<int32_t*>(addr) = v.i;
                return;
            case FK::Float:
                *static_cast<float*>(addr) = v.f[0];
                return;
            case FK::Bool:
                *static_cast<bool*>(addr) = v.i != 0;
                return;
            case FK::String:
                *static_cast<std::string*>(addr) = v.s;
                return;
            case FK::Vector2:
                *static_cast<host::Vector2*>(addr) = {v.f[0], v.f[1]};
                return;
            case FK::Vector3:
                *static_cast<host::Vector3*>(addr) = {v.f[0], v.f[1], v.f[2]};
                return;
            case FK::Quaternion:
                *static_cast<host::Quaternion*>(addr) = {v.f[0], v.f[1], v.f[2], v.f[3]};
                return;
            case FK::Color:
                *static_cast<host::Color*>(addr) = {v.f[0], v.f[1], v.f[2], v.f[3]};
                return;
            // A negative index stands for no object and leaves an empty reference. Any other is
            // valid by now, since the first pass has made all the objects.
            case FK::Object:
                *static_cast<Ref<GameObject>*>(addr) = v.i >= 0 ? objs_[size_t(v.i)] : nullptr;
                return;
            case FK::Component: {
                Component* c = nullptr;
                if (v.i >= 0) {
                    std::string why;
                    c = Target(v, &t, why);
                    // An empty reason means that the missing component was reported when it
                    // failed, so it is not reported a second time here.
                    if (!c && !why.empty()) Fail(doc_.sites[v.site], why);
                }
                // Stored even when null, so a reference that was not found, or was given as none,
                // replaces the field's default.
                t.setComponent(addr, c);
                return;
            }
            case FK::Array:
                // The size is set once, before any element's address is taken: growing the array
                // later could move the elements already written.
                t.resize(addr, v.items.size());
                for (size_t i = 0; i < v.items.size(); ++i)
                    Apply(*t.element, v.items[i], t.at(addr, i));
                return;
            case FK::Record:
                // A button binding is a record in type but is compiled to a value of its own kind,
                // whose items are not a list of fields. It must leave before the loop below, which
                // pairs items with fields.
                if (v.kind == VK::Binding) {
                    Bind(*static_cast<host::ButtonBinding*>(addr), v);
                    return;
                }
                // Item i belongs to fields[i]. Only the fields listed in the value are written;
                // others in the record keep what they had.
                for (size_t i = 0; i < v.items.size(); ++i)
                    Apply(*v.fields[i]->type, v.items[i], v.fields[i]->address(addr));
                return;
            case FK::Enum:
                t.setEnum(addr, v.i);
                return;
            case FK::Template:
                *static_cast<host::Template*>(addr) =
                    v.s.empty() || !env_.templateFor ? host::Template() : env_.templateFor(v.s);
                return;
            case FK::AudioClip:
                *static_cast<host::AudioClip*>(addr) = {v.s, v.f[0]};
                return;
            case FK::Curve: {
                std::vector<host::Keyframe> keys;
                keys.reserve(v.items.size());
                for (const CValue& k : v.items) {
                    host::Keyframe key;
                    key.time = k.f[0];
                    key.value = k.f[1];
                    // The flags tell which tangents the key gives: bit 0 for the incoming one, bit
                    // 1 for the outgoing one. With flags 2 only outTangent is set and inTangent
                    // keeps the Keyframe's default.
                    if (k.flags & 1) key.inTangent = k.f[2];
                    if (k.flags & 2) key.outTangent = k.f[3];
                    keys.push_back(key);
                }
                *static_cast<host::AnimationCurve*>(addr) = host::AnimationCurve(std::move(keys));
                return;
            }
            case FK::LayerMask:
                static_cast<host::LayerMask*>(addr)->value = v.i;
                return;
        }
    }

    // The component a reference names on its object: of the type it names, or else the first
    // that fits. Null with why empty when the object lost components to errors already reported.
    Component* Target(const CValue& v, const host::FieldType* field, std::string& why) {
        // Bind passes no field, and then any component of the named type will do.
        bool (*accepts)(const Component*) = field ? field->accepts : nullptr;
        const size_t o = size_t(v.i);
        Component* typed = nullptr;
        for (uint32_t k = compStart_[o]; k < compStart_[o + 1]; ++k) {
            Component* c = comps_[k].get();
            if (!c) continue;
            if (v.type && !v.type->isInstance(c)) continue;
            if (!accepts || accepts(c)) return c;
            // Remembers a component of the named type that the field does not accept, so the
            // message can say it is the wrong type and not that it is missing.
            if (v.type && !typed) typed = c;
        }
        // Some components of this object are already known to be absent, so the one wanted may be
        // among them. why stays empty and the caller adds no second error.
        if (doc_.objects[o].incomplete) return nullptr;
        const std::string wanted = field ? WantedName(*field) : std::string();
        const std::string path = doc_.PathOf(v.i);
        if (typed)
            why = "the " + v.type->name + " on " + path + " is not a " + wanted;
        else if (v.type)
            why = path + " has no " + v.type->name;
        else
            why = path + " has no component that is a " + wanted;
        return nullptr;
    }

    // The value holds the handler's name in s, the target in items[0] and the argument in
    // items[1]. The handler and argument are checked now, so a wrong binding shows up while the
    // scene loads and not at the first click.
    void Bind(host::ButtonBinding& b, const CValue& v) {
        const Site& site = doc_.sites[v.site];
        const CValue& target = v.items[0];
        const host::ArgKind arg = ArgOf(v.items[1]);
        Component* c = nullptr;
        // Used as an index without a test, so a binding's target must name an object; unlike a
        // plain reference it cannot be none.
        const size_t o = size_t(target.i);
        const std::string path = doc_.PathOf(target.i);
        if (target.type) {
            std::string why;
            c = Target(target, nullptr, why);
            if (!c) {
                if (!why.empty()) Fail(site, why);
                return;
            }
        } else {
            // Without a component named: the first on the object with a handler of that name.
            for (uint32_t k = compStart_[o]; k < compStart_[o + 1] && !c; ++k) {
                Component* cand = comps_[k].get();
                const host::TypeInfo* t = cand ? TypeOf(*cand) : nullptr;
                // The name alone decides which component is taken. Whether it accepts the argument
                // is checked afterwards, against this component only.
                if (t && !t->FindHandlers(v.s).empty()) c = cand;
            }
            if (!c) {
                if (!doc_.objects[o].incomplete)
                    Fail(site, "no component on " + path + " has a handler \"" + v.s + "\"");
                return;
            }
        }
        const host::TypeInfo* type = TypeOf(*c);
        const auto handlers =
            type ? type->FindHandlers(v.s) : std::vector<const host::HandlerInfo*>();
        if (handlers.empty()) {
            Fail(site, (type ? type->name : c->typeName()) + " has no handler \"" + v.s + "\"");
            return;
        }
        // Must allow exactly what ButtonBinding::Call allows: a handler for the argument's own
        // kind, or a float one for an int.
        bool fits = type->FindHandler(v.s, arg) ||
                    (arg == host::ArgKind::Int && type->FindHandler(v.s, host::ArgKind::Float));
        if (!fits) {
            Fail(site, type->name + "." + v.s + " takes " + ArgList(handlers) + ", not " +
                           (arg == host::ArgKind::None ? std::string("no argument")
                                                       : std::string(host::ArgKindName(arg))));
            return;
        }
        // Nothing is written to the binding until all checks have passed; on an error it stays as
        // it was.
        b.target = Ref<Component>(c);
        b.handler = v.s;
        const CValue& a = v.items[1];
        switch (a.kind) {
            case VK::Int:
                b.argument = host::Value(a.i);
                break;
            case VK::Float:
                b.argument = host::Value(a.f[0]);
                break;
            case VK::Bool:
                b.argument = host::Value(a.i != 0);
                break;
            case VK::String:
                b.argument = host::Value(a.s);
                break;
            // No object is passed as an empty reference and not as an empty Value, because the
            // handler was matched as one that takes an object.
            case VK::Object:
                b.argument =
                    a.i >= 0 ? host::Value(objs_[size_t(a.i)]) : host::Value(Ref<GameObject>());
                break;
            default:
                b.argument = host::Value();
                break;
        }
    }

    const CDoc& doc_;
    const BuildEnv& env_;
    std::vector<Problem>& out_;
    // In document order, with the same indices as doc_.objects.
    std::vector<Ref<GameObject>> objs_;
    // One entry for each object plus a closing one; filled before any reference is looked up,
    // since Target and Bind read the entry after an object's own.
    std::vector<uint32_t> compStart_;
    // The components of all objects in one row, with null for those that could not be added.
    std::vector<Ref<Component>> comps_;
};

}  // namespace

std::vector<Ref<GameObject>> Build(const CDoc& doc, const BuildEnv& env,
                                   std::vector<Problem>& problems) {
    // An empty result alone does not mean failure, as a document without objects gives one too.
    // The caller has to look at whether problems grew.
    return Builder(doc, env, problems).Run();
}

}  // namespace runtime::scene
