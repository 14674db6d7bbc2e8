// Scene files, first half: from the text to a checked, resolved CDoc.
#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "runtime/scene/compiler.h"
#include "runtime/scene/json.h"
#include "runtime/scene/loader.h"

namespace runtime::scene {

// The cast to unsigned keeps bytes from 0x80 up, such as those of UTF-8 names, out of the control
// character test.
std::string Problem::Text() const {
    std::string out = file + ":" + std::to_string(line) + ": " + message;
    // One line per problem, whatever the names in it hold.
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20) c = '?';
    return out;
}

// Climbs from the object to its top parent, putting each name in front. Get gives parents in this
// doc's numbering even inside a copy, so the walk passes from a template's objects into the
// placing file's. An index out of range, -1 included, gives "/".
std::string CDoc::PathOf(int32_t object) const {
    if (object < 0 || object >= count) return "/";
    std::string p;
    for (int32_t o = object; o >= 0;) {
        const CView v = Get(o);
        p = "/" + v.o->name + p;
        o = v.parent;
    }
    return p;
}

// One past the copy's last index: base 3 with a template of 4 objects covers 3 to 6 and gives 7.
int32_t CCopy::End() const {
    return base + t->count;
}

// Needs copies sorted by base and not overlapping. upper_bound finds the first copy that starts
// after i, so the one before it is the sole candidate, and End() tells whether i is still inside.
// The pointer goes into the vector and is lost when copies grows.
const CCopy* CDoc::CopyAt(int32_t i) const {
    auto it = std::upper_bound(copies.begin(), copies.end(), i,
                               [](int32_t v, const CCopy& c) { return v < c.base; });
    if (it == copies.begin()) return nullptr;
    --it;
    return i < it->End() ? &*it : nullptr;
}

// Finds an object by its index in the doc, without writing copies out. An empty `at` means objects
// is dense and the index is the position; otherwise `at` lists, in ascending order, the indexes of
// the objects held here, and the rest belong to copies. The index must be from 0 to count - 1:
// past the held objects the result of CopyAt is used without a null test.
CView CDoc::Get(int32_t i) const {
    if (at.empty()) return {&objects[size_t(i)], this, 0, 0, objects[size_t(i)].parent};
    if (auto it = std::lower_bound(at.begin(), at.end(), i); it != at.end() && *it == i) {
        const CObject& o = objects[size_t(it - at.begin())];
        return {&o, this, 0, 0, o.parent};
    }
    const CCopy* c = CopyAt(i);
    // Changed objects were already moved to this doc's numbering when they were stored, hence the
    // zero shifts.
    if (auto ch = c->changed.find(i); ch != c->changed.end())
        return {&ch->second, this, 0, 0, ch->second.parent};
    // Each level of nesting adds its base on the way back. With a copy at 10 whose template holds
    // another copy at 2, index 13 becomes 3 and then 1, and the view returns with shift 2 + 10 =
    // 12. The parent can be moved without a test for -1, because the copy's top object is held by
    // the placing doc and was found above.
    CView v = c->t->Get(i - c->base);
    v.shift += c->base;
    v.siteShift += c->siteBase;
    v.parent += c->base;
    return v;
}

// Makes keys such as "12/Roof". The number ends at the first slash, so a slash within a name
// cannot make two parents share a key.
std::string ChildName(int32_t parent, std::string_view name) {
    std::string key = std::to_string(parent);
    key += '/';
    key += name;
    return key;
}

// Gives the index of the named child, or -1. A parent inside a copy is first asked for in the
// template's own numbering, and the answer is moved back by base.
int32_t CDoc::Child(int32_t parent, std::string_view name) const {
    // The template's own children of a copy's top object come before those the placing file
    // adds.
    if (const CCopy* c = parent >= 0 ? CopyAt(parent) : nullptr) {
        const int32_t found = c->t->Child(parent - c->base, name);
        if (found >= 0) return found + c->base;
        // Below a copy's top object there are just the template's children; children added by the
        // placing file hang from the top.
        if (parent != c->base) return -1;
    }
    // The search needs children sorted by key as text, where "10/A" comes before "2/A".
    const std::string key = ChildName(parent, name);
    auto it = std::lower_bound(children.begin(), children.end(), key,
                               [](const auto& c, const std::string& k) { return c.first < k; });
    return it != children.end() && it->first == key ? it->second : -1;
}

namespace compiler {

// Shifts the object indexes and site numbers in a value from a template's numbering to that of the
// doc it is placed in, lists and nested items included. A negative index has no target and stays
// as it is.
void MoveValue(CValue& v, int32_t base, uint32_t siteBase) {
    if ((v.kind == VK::Object || v.kind == VK::Component) && v.i >= 0) v.i += base;
    if (v.kind == VK::Component || v.kind == VK::Binding) v.site += siteBase;
    for (CValue& item : v.items) MoveValue(item, base, siteBase);
}

// A parent of -1 stays -1, so whoever places a top object must set its parent. With both shifts
// zero no value would change, and the walk over the fields is skipped.
void MoveObject(CObject& o, int32_t base, uint32_t siteBase) {
    if (o.parent >= 0) o.parent += base;
    if (base == 0 && siteBase == 0) return;
    for (CComponent& c : o.components)
        for (CField& f : c.fields) MoveValue(f.value, base, siteBase);
}

}  // namespace compiler

namespace {

using compiler::MoveObject;

// Writes out every object of a doc and of the copies in it, in order, each once.
class Flattener {
  public:
    explicit Flattener(CDoc& out) : out_(out) {}

    // The totals are taken over unchanged, as d.count and d.siteCount already include the copies.
    // Objects are appended in index order, but sites are written by index and so need their full
    // size first.
    void Run(const CDoc& d) {
        out_.file = d.file;
        out_.isTemplate = d.isTemplate;
        out_.templates = d.templates;
        out_.depth = d.depth;
        out_.deepest = d.deepest;
        out_.height = d.height;
        out_.others = d.others;
        out_.count = d.count;
        out_.siteCount = d.siteCount;
        // File number 0 is the doc's own file and k + 1 is others[k].
        for (size_t k = 0; k < d.others.size(); ++k) index_.emplace(d.others[k], uint16_t(k + 1));
        out_.objects.reserve(size_t(d.count));
        out_.sites.resize(d.siteCount);
        // The outer doc's file numbers keep their meaning in the output, so its table maps each
        // number to itself.
        std::vector<uint16_t> files(d.others.size() + 1);
        for (size_t k = 0; k < files.size(); ++k) files[k] = uint16_t(k);
        Emit(d, 0, 0, files, false);
    }

  private:
    // Gives the output's number for a file, adding it at first sight. Once the table holds 0xfffe
    // names, further files get 0, the number of the doc's own file.
    uint16_t Index(const std::string& file) {
        if (file == out_.file) return 0;
        if (auto it = index_.find(file); it != index_.end()) return it->second;
        if (out_.others.size() >= 0xfffe) return 0;
        out_.others.push_back(file);
        const auto index = uint16_t(out_.others.size());
        index_.emplace(file, index);
        return index;
    }

    // Copies an object into the output's numbering. `files` must be the table of the doc whose
    // file numbers the object carries.
    static CObject Moved(const CObject& from, int32_t shift, uint32_t siteShift,
                         const std::vector<uint16_t>& files) {
        CObject o = from;
        o.file = from.file < files.size() ? files[from.file] : 0;
        MoveObject(o, shift, siteShift);
        return o;
    }

    // Writes d's objects at their final indexes, going down into each copy right after its top
    // object. With `at` = {0, 1, 5} and a copy of 4 objects at 1, it writes 0 and 1, then the
    // template's 1 to 3 as 2 to 4, then 5. That keeps position equal to index, which an empty `at`
    // stands for.
    void Emit(const CDoc& d, int32_t shift, uint32_t siteShift, const std::vector<uint16_t>& files,
              bool skipTop) {
        size_t next = 0;
        for (size_t k = 0; k < d.objects.size(); ++k) {
            const int32_t i = d.at.empty() ? int32_t(k) : d.at[k];
            // A copy's top object is the placing doc's.
            if (!(skipTop && i == 0)) {
                // The changed version replaces the template's. Each index is written once, so it
                // can be moved out and dropped.
                if (auto ch = changed_.find(i + shift); ch != changed_.end()) {
                    out_.objects.push_back(std::move(ch->second));
                    changed_.erase(ch);
                } else {
                    out_.objects.push_back(Moved(d.objects[k], shift, siteShift, files));
                }
            }
            // Both lists ascend and each copy's base is in `at`, so a single pass with `next`
            // meets every copy.
            for (; next < d.copies.size() && d.copies[next].base == i; ++next)
                Copy(d.copies[next], shift, siteShift, files);
        }
        for (size_t k = 0; k < d.sites.size(); ++k) {
            const uint32_t at = d.siteAt.empty() ? uint32_t(k) : d.siteAt[k];
            Site& s = out_.sites[at + siteShift];
            s = d.sites[k];
            s.file = s.file < files.size() ? files[s.file] : 0;
            s.object += shift;
        }
    }

    // Changes must be noted before Emit reaches the objects they replace. emplace leaves an
    // existing entry alone, which is how the outer file's version wins. The changed objects use
    // the placing doc's file numbers, hence `files`; the template's own objects go through
    // `inner`.
    void Copy(const CCopy& c, int32_t shift, uint32_t siteShift,
              const std::vector<uint16_t>& files) {
        // What the outer files changed wins: it was changed from what the inner ones left.
        for (const auto& [i, o] : c.changed)
            changed_.emplace(i + shift, Moved(o, shift, siteShift, files));
        const CDoc& t = *c.t;
        std::vector<uint16_t> inner(t.others.size() + 1);
        inner[0] = Index(t.file);
        for (size_t k = 0; k < t.others.size(); ++k) inner[k + 1] = Index(t.others[k]);
        Emit(t, shift + c.base, siteShift + c.siteBase, inner, true);
    }

    CDoc& out_;
    std::unordered_map<std::string, uint16_t> index_;
    // Objects of copies as overrides left them, by index in out_.
    std::unordered_map<int32_t, CObject> changed_;
};

}  // namespace

// A doc without copies, or a null one, comes back as the same pointer. Otherwise the result is a
// new doc with empty `at` and copies, in which Get indexes objects directly.
std::shared_ptr<const CDoc> Flat(std::shared_ptr<const CDoc> doc) {
    if (!doc || doc->copies.empty()) return doc;
    auto out = std::make_shared<CDoc>();
    Flattener(*out).Run(*doc);
    return out;
}

// A name that cannot be demangled is returned as given, apart from a leading "host::", which is
// cut in both cases. The demangler allocates its result with malloc, so free must release it.
std::string Demangle(const std::string& cppName) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> out(
        abi::__cxa_demangle(cppName.c_str(), nullptr, nullptr, &status), std::free);
    std::string s = (status == 0 && out) ? std::string(out.get()) : cppName;
    if (s.rfind("host::", 0) == 0) s.erase(0, 6);
    return s;
}

namespace compiler {

// Counts the inserts, deletes, replacements and swaps of neighbours that turn a into b, ignoring
// case. Cell i * w + j holds the distance between the first i characters of a and the first j of
// b; the answer is the last cell.
size_t EditDistance(std::string_view a, std::string_view b) {
    auto same = [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    };
    const size_t w = b.size() + 1;
    std::vector<size_t> d((a.size() + 1) * w);
    for (size_t i = 0; i <= a.size(); ++i) d[i * w] = i;
    for (size_t j = 0; j <= b.size(); ++j) d[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        for (size_t j = 1; j <= b.size(); ++j) {
            size_t best = std::min({d[(i - 1) * w + j] + 1, d[i * w + j - 1] + 1,
                                    d[(i - 1) * w + j - 1] + (same(a[i - 1], b[j - 1]) ? 0 : 1)});
            // Two neighbours swapped cost 1 instead of the 2 of plain edits: "Lihgt" against
            // "light" gives 1.
            if (i > 1 && j > 1 && same(a[i - 1], b[j - 2]) && same(a[i - 2], b[j - 1]))
                best = std::min(best, d[(i - 2) * w + j - 2] + 1);
            d[i * w + j] = best;
        }
    }
    return d[a.size() * w + b.size()];
}

// Keeps a message short and on one line: control characters become '?', and past 80 bytes the text
// is cut and "..." added.
std::string Quote(std::string_view s) {
    std::string out = "\"";
    for (char c : s.substr(0, 80)) {
        if (static_cast<unsigned char>(c) < 0x20)
            out += '?';
        else
            out += c;
    }
    if (s.size() > 80) out += "...";
    return out + "\"";
}

std::string Expected(const host::FieldType& t) {
    switch (t.kind) {
        case host::FieldKind::Int:
            return "an integer";
        case host::FieldKind::Float:
            return "a number";
        case host::FieldKind::Bool:
            return "true or false";
        case host::FieldKind::String:
            return "a text";
        case host::FieldKind::Vector2:
            return "[x, y]";
        case host::FieldKind::Vector3:
            return "[x, y, z]";
        case host::FieldKind::Quaternion:
            return "[x, y, z] in degrees or [x, y, z, w]";
        case host::FieldKind::Color:
            return "[r, g, b], [r, g, b, a] or \"#rrggbb\"";
        case host::FieldKind::Object:
            return "{\"ref\": PATH} or null";
        case host::FieldKind::Component:
            return "{\"ref\": PATH, \"component\": TYPE} or null";
        case host::FieldKind::Array:
            return "a list";
        case host::FieldKind::Record:
            return "an object of fields";
        case host::FieldKind::Enum:
            return "one of " + List(t.enumNames);
        case host::FieldKind::Template:
            return "{\"template\": NAME} or null";
        case host::FieldKind::AudioClip:
            return "a clip name or {\"clip\": NAME, \"length\": SECONDS}";
        case host::FieldKind::Curve:
            return "a list of keys [time, value] or {\"linear\": [...]}";
        case host::FieldKind::LayerMask:
            return "a list of layer names or a number";
    }
    return "?";
}

// Unknown keys are reported and passed over, but without a list under "objects" there is nothing
// to compile and the function returns. Second runs after the loop, when all objects of the file
// have their index.
void Compiler::Scene() {
    const JNode& root = j_.Root();
    if (root.kind != Kind::Object) {
        Err(root.line, std::string("a scene file is an object {\"objects\": [...]}, found ") +
                           KindName(root.kind));
        return;
    }
    const JNode* objects = nullptr;
    for (const JNode* m = j_.begin(root); m != j_.end(root); ++m) {
        if (j_.Key(*m) == "objects")
            objects = m;
        else
            Err(m->line,
                "unknown key " + Quote(j_.Key(*m)) + " in a scene file" +
                    Suggest(j_.Key(*m), std::initializer_list<std::string_view>{"objects"}));
    }
    if (!objects) {
        Err(root.line, "a scene file needs \"objects\": [...]");
        return;
    }
    if (objects->kind != Kind::Array) {
        Err(objects->line,
            std::string("\"objects\" is a list of objects, found ") + KindName(objects->kind));
        return;
    }
    for (const JNode* c = j_.begin(*objects); c != j_.end(*objects); ++c) Object(*c, -1, {});
    Second();
}

}  // namespace compiler

// Resets doc and appends to problems, which may already hold those of other files. Text that is
// not valid JSON leaves a doc with just its file name and flag, and adds a single problem.
void Compile(const std::string& file, std::string_view text, bool isTemplate, const CompileEnv& env,
             CDoc& doc, std::vector<Problem>& problems) {
    doc = CDoc();
    doc.file = file;
    doc.isTemplate = isTemplate;
    JDoc j;
    JError e;
    if (!ParseJson(text, j, e)) {
        problems.push_back({file, e.line, e.message});
        return;
    }
    // Marks where this file's problems begin, so that the sort at the end leaves earlier ones in
    // place.
    const size_t before = problems.size();
    compiler::Compiler c(file, j, env, doc, problems);
    if (isTemplate) {
        // Cuts folder and extension: "templates/Tree.json" gives "Tree". A name that is nothing
        // but ".json" is kept whole.
        std::string_view stem = file;
        if (auto slash = stem.find_last_of('/'); slash != stem.npos) stem.remove_prefix(slash + 1);
        if (stem.size() > 5 && stem.substr(stem.size() - 5) == ".json") stem.remove_suffix(5);
        c.Template(stem);
    } else {
        c.Scene();
    }
    // Parents come before their children; those of the objects held are held.
    std::vector<int> depths(doc.objects.size());
    // Turns a doc index into a position in doc.objects, which differ as soon as a copy takes up
    // indexes without holding its objects here. The index must be one listed in doc.at.
    auto held = [&](int32_t i) {
        return size_t(std::lower_bound(doc.at.begin(), doc.at.end(), i) - doc.at.begin());
    };
    for (size_t k = 0; k < doc.objects.size(); ++k) {
        const int32_t p = doc.objects[k].parent;
        depths[k] = p >= 0 ? depths[held(p)] + 1 : 1;
        doc.height = std::max(doc.height, depths[k]);
    }
    // The copy's top object is also level 1 of the template, so one level is taken off: a top at
    // depth 3 with a template of height 4 reaches 3 - 1 + 4 = 6.
    for (const CCopy& copy : doc.copies)
        doc.height = std::max(doc.height, depths[held(copy.base)] - 1 + copy.t->height);
    if (isTemplate) c.Children();
    // The objects are checked before their components: the file's problems in line order.
    std::stable_sort(problems.begin() + std::ptrdiff_t(before), problems.end(),
                     [](const Problem& a, const Problem& b) { return a.line < b.line; });
}

}  // namespace runtime::scene
