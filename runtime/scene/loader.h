#pragma once
// Inside the scene loader: a file is compiled once into a checked, resolved form (CDoc), from
// which copies are built as often as needed.
//
// Compiling checks everything that the text and the type registry can tell: the JSON, the keys,
// the component types, the field names, the shape of every value, enum names, layer names,
// paths and ids of references, template names. Building creates the objects and checks what
// only real components can tell: whether a referenced component fits the field, and whether a
// bound handler exists for the argument given.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/math.h"
#include "host/object.h"
#include "host/registry.h"
#include "host/template.h"

namespace runtime::scene {

struct Problem {
    std::string file;
    uint32_t line = 0;
    std::string message;
    // "FILE:LINE: message"
    std::string Text() const;
};

enum class VK : uint8_t {
    None,  // null: the field is cleared
    Int,
    Float,
    Bool,
    String,
    Vector,     // Vector2, Vector3, Quaternion, Color: f[0..3]
    Object,     // target: object index, -1 for none
    Component,  // target object, wanted type (or null: the first that fits)
    Array,      // items
    Record,     // items, fields
    Enum,       // i
    Template,   // s: the template's name
    Clip,       // s, f[0]
    Curve,      // items: keys as Vector values (time, value, in, out), b[]: which tangents given
    Mask,       // i: the bits
    Binding,    // items[0]: target (Component), s: handler, items[1]: argument (None, Int...)
};

struct CValue {
    VK kind = VK::None;
    uint8_t flags = 0;  // Curve keys: 1 = in tangent given, 2 = out tangent given
    int32_t i = 0;
    uint32_t site = 0;  // Component, Binding: where it was written (CDoc::sites)
    float f[4] = {0, 0, 0, 0};
    const host::TypeInfo* type = nullptr;
    std::string s;
    std::vector<CValue> items;
    std::vector<const host::FieldInfo*> fields;
};

struct CField {
    const host::FieldInfo* field = nullptr;
    CValue value;
};

struct CComponent {
    const host::TypeInfo* type = nullptr;
    bool enabled = true;
    uint32_t line = 0;
    std::vector<CField> fields;
};

struct CObject {
    std::string name;
    std::string tag = "Untagged";
    int32_t layer = 0;
    bool active = true;
    // Some of its components were left out for errors already reported.
    bool incomplete = false;
    // The file it was written in (CDoc::FileOf): another for the objects of a placed template.
    uint16_t file = 0;
    int32_t parent = -1;
    uint32_t line = 0;
    host::Vector3 position;
    host::Quaternion rotation;
    host::Vector3 scale = host::Vector3::one();
    std::vector<CComponent> components;
};

// Where a value checked at build time was written: for its error message.
struct Site {
    uint16_t file = 0;
    uint32_t line = 0;
    int32_t object = -1;
    std::string where;  // "Button.onClick[0].target"
};

struct CDoc;

// A placed template's objects but its top one (which the placing file holds, as it changes it):
// the template's checked form, shared, with the objects the placing file's overrides changed.
struct CCopy {
    int32_t base = 0;       // the copy's top object; the rest follow it
    uint32_t siteBase = 0;  // the template's sites begin here
    std::shared_ptr<const CDoc> t;
    // Objects of the copy as the overrides left them, by index in the placing doc.
    std::map<int32_t, CObject> changed;
    int32_t End() const;
};

// An object seen through the copies it is in: o's parent, references and sites are counted in
// owner, and shift and siteShift carry them to the doc asked.
struct CView {
    const CObject* o = nullptr;
    const CDoc* owner = nullptr;
    int32_t shift = 0;
    uint32_t siteShift = 0;
    int32_t parent = -1;  // in the doc asked
};

struct CDoc {
    std::string file;
    bool isTemplate = false;
    // Its objects in hierarchy order (every object comes after its parent), counted through the
    // copies of placed templates: `count` in all. Those written in the file and the top objects
    // of copies are held in `objects` (at[k] is the index of objects[k]); the rest are read from
    // the placed template's doc, through `copies`; `at` is empty when objects[i] is object i.
    std::vector<CObject> objects;
    std::vector<int32_t> at;
    std::vector<CCopy> copies;
    int32_t count = 0;
    // Sites likewise: those held (siteAt[k] is the number of sites[k]) and the copies' ranges.
    std::vector<Site> sites;
    std::vector<uint32_t> siteAt;
    uint32_t siteCount = 0;
    // The objects by parent (-1: the top) and name, as a path finds them, but those of copies.
    // Sorted by ChildName(), one for each.
    std::vector<std::pair<std::string, int32_t>> children;
    // The templates its values name and those it places itself (those placed inside them are
    // theirs: the closure is walked through each template's own list).
    std::vector<std::string> templates;
    // The longest chain of templates placed below it (0: it places none; 1: only templates
    // that place none), and the template it places that begins that chain.
    int depth = 0;
    std::string deepest;
    // How deep its objects nest, the copies of placed templates included (1: top objects only).
    int height = 0;
    // The files of the templates it places (file 1 is others[0]; file 0 is `file`).
    std::vector<std::string> others;

    std::string PathOf(int32_t object) const;
    const std::string& FileOf(uint16_t f) const { return f == 0 ? file : others[f - 1u]; }
    // The object of that index, 0 <= i < count.
    CView Get(int32_t i) const;
    // The copy whose objects i is among, or whose top object it is; null for none.
    const CCopy* CopyAt(int32_t i) const;
    // The first child of that name a path finds; -1 for none.
    int32_t Child(int32_t parent, std::string_view name) const;
};

// The key of CDoc::children: the parent and the name.
std::string ChildName(int32_t parent, std::string_view name);

// The doc with every object held, in one list (objects[i] is object i, sites[s] is site s),
// for building: the doc itself when it places no template.
std::shared_ptr<const CDoc> Flat(std::shared_ptr<const CDoc> doc);

// More objects than this in one file (placed templates included) is refused: only templates
// that place each other many times over come near it.
constexpr size_t kMaxObjects = size_t(1) << 20;

// The longest chain of templates placing templates (A -> B -> C is 3), as a file's JSON nesting
// is limited: the chain is compiled by recursion, and nothing real comes near it.
constexpr size_t kMaxTemplateDepth = 100;
// How deep objects may nest with the templates placed in them (a top object is 1 deep): each
// file's own nesting is bounded by its JSON's, and this bounds them together.
constexpr int kMaxObjectDepth = 100;

struct CompileEnv {
    // Whether a template of that name exists.
    std::function<bool(std::string_view)> templateExists;
    // The checked form of an existing template, for a copy of it placed in the file under an
    // object `depth` deep (0: as a top object). Null when it cannot be placed: with why set
    // when the reason belongs to this file (the template places itself through this one, or
    // nests too deep), with why empty when the template has errors of its own.
    std::function<std::shared_ptr<const CDoc>(std::string_view, std::string& why, int depth)>
        templateDoc;
    // The names of the templates there are, for suggestions.
    std::function<std::vector<std::string>()> templateNames;
};

// Compiles a scene file ({"objects": [...]}) or a template file (one object). Every problem
// found is appended; what has problems is left out of the doc.
void Compile(const std::string& file, std::string_view text, bool isTemplate, const CompileEnv& env,
             CDoc& doc, std::vector<Problem>& problems);

struct BuildEnv {
    std::function<host::Template(std::string_view)> templateFor;
    // Where to note what components need of their data but can do without (TypeInfo::needs);
    // null: not asked (a load in play).
    std::vector<Problem>* needs = nullptr;
};

// Builds a copy of the objects of a Flat() doc in the current World, whose lifecycle must be held.
// On problems everything built is destroyed again (no handler has run) and nothing is returned.
std::vector<host::Ref<host::GameObject>> Build(const CDoc& doc, const BuildEnv& env,
                                               std::vector<Problem>& problems);

// A Flat() doc as text: every object (index, path, parent, tag, layer, active, transform) and
// its components with every field the file gives, references as the index and path of their
// object. Sites and lines are left out, so a file rewritten (placing templates for what it wrote
// out) describes the same as before exactly when it builds the same.
std::string Describe(const CDoc& flat);

// A readable name for a C++ type name from typeid.
std::string Demangle(const std::string& cppName);

}  // namespace runtime::scene
