#pragma once
// Inside the scene compile: the compiler of one file and what its files share. The compile runs
// in two passes: first the objects (compile_objects.cpp) and the placed templates
// (compile_templates.cpp), so that references can look ahead; then the components and their
// values (compile_values.cpp). compile.cpp is the entry and the checked form's own functions.
#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "host/animation.h"
#include "host/registry.h"
#include "runtime/scene/json.h"
#include "runtime/scene/loader.h"

namespace runtime::scene::compiler {

using Kind = JNode::Kind;

// Edits (insert, delete, change, swap two neighbours) from a to b, ignoring case.
size_t EditDistance(std::string_view a, std::string_view b);

// " (did you mean \"x\"?)" for the nearest of the names, when one is near.
template <class Names>
std::string Suggest(std::string_view wrong, const Names& names) {
    if (wrong.size() > 64) return {};
    std::string best;
    size_t bestD = std::max<size_t>(1, wrong.size() / 3) + 1;
    for (const auto& n : names) {
        std::string_view s(n);
        if (s.size() > 64) continue;
        size_t d = EditDistance(wrong, s);
        if (d < bestD) {
            bestD = d;
            best = std::string(s);
        }
    }
    return best.empty() ? std::string() : " (did you mean \"" + best + "\"?)";
}

template <class Names>
std::string List(const Names& names) {
    std::string out;
    for (const auto& n : names) {
        if (!out.empty()) out += ", ";
        out += std::string_view(n);
    }
    return out;
}

// References and sites counted in one doc moved to where its objects are in another.
void MoveValue(CValue& v, int32_t base, uint32_t siteBase);
void MoveObject(CObject& o, int32_t base, uint32_t siteBase);

// A name as a message shows it: quoted, cut at 80 characters, control characters as '?'.
std::string Quote(std::string_view s);

inline bool IsNumber(const JNode& n) {
    return n.kind == Kind::Int || n.kind == Kind::Float;
}
inline double NumberOf(const JNode& n) {
    return n.kind == Kind::Int ? double(n.i) : n.f;
}

// What a field of that type takes, for a message.
std::string Expected(const host::FieldType& t);

struct ChildKey {
    int32_t parent;
    std::string_view name;
    bool operator==(const ChildKey&) const = default;
};
struct ChildHash {
    size_t operator()(const ChildKey& k) const {
        return std::hash<std::string_view>()(k.name) * 31 + size_t(int64_t(k.parent) + 1);
    }
};

struct Ctx {
    int32_t object = -1;
    const host::TypeInfo* comp = nullptr;
    std::string field;
};

// Compiles one file into its doc, adding what is wrong to the problems.
class Compiler {
  public:
    Compiler(const std::string& file, const JDoc& j, const CompileEnv& env, CDoc& doc,
             std::vector<Problem>& out)
        : file_(file), j_(j), env_(env), doc_(doc), out_(out) {}

    void Scene();

    void Template(std::string_view defaultName) {
        Object(j_.Root(), -1, defaultName);
        Second();
    }

    // The names a path finds, kept with the doc for the files that place it.
    void Children() {
        doc_.children.reserve(byName_.size());
        for (const auto& [key, object] : byName_)
            doc_.children.emplace_back(ChildName(key.parent, key.name), object);
        std::sort(doc_.children.begin(), doc_.children.end());
    }

  private:
    // ---- errors

    void Err(uint32_t line, std::string message) {
        out_.push_back({file_, line, std::move(message)});
    }
    std::string Where(const Ctx& c) const {
        std::string w = doc_.PathOf(c.object);
        if (c.comp) {
            w += ": " + c.comp->name;
            if (!c.field.empty()) w += "." + c.field;
        }
        return w;
    }
    bool Err(const Ctx& c, uint32_t line, const std::string& message) {
        Err(line, Where(c) + ": " + message);
        return false;
    }
    bool WrongType(const Ctx& c, const JNode& n, const std::string& expected) {
        return Err(c, n.line, "expected " + expected + ", found " + KindName(n.kind));
    }

    // ---- objects: first the hierarchy, names and ids, so that references can look ahead

    void Object(const JNode& n, int32_t parent, std::string_view defaultName);

    // The keys of an object (or of a placed template, whose copy they change) but its name.
    void Keys(const JNode& n, int32_t self, bool instance);

    // ---- placed templates: {"template": NAME, ...} is a copy of the template's objects, with
    // the object's keys changing the copy's top object, its components and children added to
    // it, and "overrides" changing objects and components of the copy.

    void Instance(const JNode& n, const JNode& t, int32_t parent, std::string_view defaultName);

    // Places a copy of a template's objects under parent. Its top object is held here, as the
    // placing file changes it; the others are read from the template's doc, shared, until an
    // override changes one (Mut). The cost does not grow with the template's size.
    void Splice(const std::shared_ptr<const CDoc>& t, int32_t parent);

    // ---- the objects held and those of copies

    int32_t NewObject() {
        const int32_t self = doc_.count++;
        doc_.objects.emplace_back();
        doc_.at.push_back(self);
        return self;
    }

    // An object held: of this file, or a copy's top object.
    CObject& Own(int32_t i) {
        auto it = std::lower_bound(doc_.at.begin(), doc_.at.end(), i);
        return doc_.objects[size_t(it - doc_.at.begin())];
    }

    // Any object, to change: one of a copy is first copied here, its references moved in.
    CObject& Mut(int32_t i);

    int32_t CopyEnd(int32_t self) const {
        auto it = std::lower_bound(copyEnd_.begin(), copyEnd_.end(), std::pair(self, INT32_MIN));
        return it != copyEnd_.end() && it->first == self ? it->second : -1;
    }

    void SetComponents(int32_t self, const JNode* list) {
        if (!comps_.empty() && comps_.back().first == self)
            comps_.back().second = list;
        else
            comps_.emplace_back(self, list);
    }

    // The first child of that name a path finds: a copy's own children first.
    int32_t Child(int32_t parent, std::string_view name) const;

    uint16_t FileIndex(const std::string& file);

    void AddTemplate(std::string_view name) {
        if (templateSet_.emplace(name).second) doc_.templates.emplace_back(name);
    }

    // "PATH": {"tag", "layer", "active", "transform", "components": [...]}: an object of the copy
    // changed; each listed component changes the copy's component of that type (the second of
    // a type in the list, the second on the object).
    void Override(int32_t self, const JNode& m);

    // A component of a copy changed by an override: its enabled flag and the fields given.
    void Patch(int32_t object, const JNode& n, std::vector<const host::TypeInfo*>& seen);

    // The keys an object and an override of a copy's object share: tag, layer, active and
    // transform. False for any other key.
    bool PlacementKey(Ctx& c, std::string_view key, const JNode& v, CObject& o);

    void Layer(const Ctx& c, const JNode& n, int32_t& out);

    void Transform(Ctx& c, const JNode& n);

    // ---- components and values

    void Second();

    void Component(int32_t object, const JNode& n);

    // A component's keys but its type: "enabled", and each field checked and read, in order.
    void Fields(const JNode& n, const host::TypeInfo& type, Ctx& c, bool& enabled,
                std::vector<CField>& out);

    bool Value(const host::FieldType& t, const JNode& n, Ctx& c, CValue& out);

    bool Int(const Ctx& c, const JNode& n, int32_t& out);

    bool Float(const Ctx& c, const JNode& n, float& out) {
        if (!IsNumber(n)) return WrongType(c, n, "a number");
        double d = NumberOf(n);
        if (!std::isfinite(d) || std::fabs(d) > double(FLT_MAX))
            return Err(c, n.line, "number out of range");
        out = float(d);
        return true;
    }

    // A list of min..max numbers.
    bool Numbers(const Ctx& c, const JNode& n, float* out, uint32_t min, uint32_t max,
                 const std::string& expected);

    bool Rotation(const Ctx& c, const JNode& n, float* out);

    bool Colour(const Ctx& c, const JNode& n, const host::FieldType& t, float* out);

    // {"ref": PATH} or {"ref": PATH, "component": TYPE}, or null.
    bool Ref(const Ctx& c, const JNode& n, bool component, CValue& out);

    uint32_t AddSite(uint32_t line, const Ctx& c);

    // An object of this file by path: "/Root/Child" from the top, "#id" or "#id/Child" from an
    // object with that id, "." (the object itself), "./Child", "../Sibling" from the object.
    int32_t Resolve(std::string_view path, int32_t from, std::string& why);

    bool Array(const host::FieldType& t, const JNode& n, Ctx& c, CValue& out);

    bool Record(const host::FieldType& t, const JNode& n, Ctx& c, CValue& out);

    // A button's click listener: {"target": REF, "handler": NAME, "arg": VALUE}.
    bool Binding(const JNode& n, Ctx& c, CValue& out);

    bool Argument(const Ctx& c, const JNode& n, CValue& out);

    bool TemplateRef(const Ctx& c, const JNode& n, CValue& out);

    bool Clip(const Ctx& c, const JNode& n, CValue& out);

    // A list of keys, each [time, value], [time, value, in, out] or {"time", "value", "in",
    // "out"}; or {"linear": [t0, v0, t1, v1]}, {"easeInOut": [t0, v0, t1, v1]},
    // {"constant": [t0, t1, v]}. A tangent "inf" or "-inf" makes a step.
    bool Curve(const Ctx& c, const JNode& n, CValue& out);

    static CValue Key(const host::Keyframe& k);

    bool Mask(const Ctx& c, const JNode& n, CValue& out);

    const std::string& file_;
    const JDoc& j_;
    const CompileEnv& env_;
    CDoc& doc_;
    std::vector<Problem>& out_;
    // The components lists of objects held, by object, in order.
    std::vector<std::pair<int32_t, const JNode*>> comps_;
    // Objects by parent (-1: the top) and name; the names live in the JSON text.
    std::unordered_map<ChildKey, int32_t, ChildHash> byName_;
    std::unordered_map<std::string_view, int32_t> ids_;
    // Placed templates: the end of each copy's objects (by its top object), and the overrides
    // of components waiting for the second pass.
    std::vector<std::pair<int32_t, int32_t>> copyEnd_;  // by top object, in order
    std::vector<std::pair<int32_t, const JNode*>> patches_;
    std::unordered_map<std::string, uint16_t> fileIndex_;  // doc_.others, by name
    std::unordered_set<std::string> templateSet_;          // doc_.templates
};

}  // namespace runtime::scene::compiler
