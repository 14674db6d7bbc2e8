// Scene files, first half: from the text to a checked, resolved CDoc.
#include <cxxabi.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <span>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "host/animation.h"
#include "host/audio.h"
#include "host/layers.h"
#include "host/ui.h"
#include "runtime/scene/json.h"
#include "runtime/scene/loader.h"

namespace runtime::scene {

std::string Problem::Text() const {
    std::string out = file + ":" + std::to_string(line) + ": " + message;
    // One line per problem, whatever the names in it hold.
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20) c = '?';
    return out;
}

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

int32_t CCopy::End() const {
    return base + t->count;
}

const CCopy* CDoc::CopyAt(int32_t i) const {
    auto it = std::upper_bound(copies.begin(), copies.end(), i,
                               [](int32_t v, const CCopy& c) { return v < c.base; });
    if (it == copies.begin()) return nullptr;
    --it;
    return i < it->End() ? &*it : nullptr;
}

CView CDoc::Get(int32_t i) const {
    if (at.empty()) return {&objects[size_t(i)], this, 0, 0, objects[size_t(i)].parent};
    if (auto it = std::lower_bound(at.begin(), at.end(), i); it != at.end() && *it == i) {
        const CObject& o = objects[size_t(it - at.begin())];
        return {&o, this, 0, 0, o.parent};
    }
    const CCopy* c = CopyAt(i);
    if (auto ch = c->changed.find(i); ch != c->changed.end())
        return {&ch->second, this, 0, 0, ch->second.parent};
    CView v = c->t->Get(i - c->base);
    v.shift += c->base;
    v.siteShift += c->siteBase;
    v.parent += c->base;
    return v;
}

std::string ChildName(int32_t parent, std::string_view name) {
    std::string key = std::to_string(parent);
    key += '/';
    key += name;
    return key;
}

int32_t CDoc::Child(int32_t parent, std::string_view name) const {
    // The template's own children of a copy's top object come before those the placing file
    // adds.
    if (const CCopy* c = parent >= 0 ? CopyAt(parent) : nullptr) {
        const int32_t found = c->t->Child(parent - c->base, name);
        if (found >= 0) return found + c->base;
        if (parent != c->base) return -1;
    }
    const std::string key = ChildName(parent, name);
    auto it = std::lower_bound(children.begin(), children.end(), key,
                               [](const auto& c, const std::string& k) { return c.first < k; });
    return it != children.end() && it->first == key ? it->second : -1;
}

namespace {

// References and sites counted in one doc moved to where its objects are in another.
void MoveValue(CValue& v, int32_t base, uint32_t siteBase) {
    if ((v.kind == VK::Object || v.kind == VK::Component) && v.i >= 0) v.i += base;
    if (v.kind == VK::Component || v.kind == VK::Binding) v.site += siteBase;
    for (CValue& item : v.items) MoveValue(item, base, siteBase);
}

void MoveObject(CObject& o, int32_t base, uint32_t siteBase) {
    if (o.parent >= 0) o.parent += base;
    if (base == 0 && siteBase == 0) return;
    for (CComponent& c : o.components)
        for (CField& f : c.fields) MoveValue(f.value, base, siteBase);
}

// Writes out every object of a doc and of the copies in it, in order, each once.
class Flattener {
  public:
    explicit Flattener(CDoc& out) : out_(out) {}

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
        for (size_t k = 0; k < d.others.size(); ++k) index_.emplace(d.others[k], uint16_t(k + 1));
        out_.objects.reserve(size_t(d.count));
        out_.sites.resize(d.siteCount);
        std::vector<uint16_t> files(d.others.size() + 1);
        for (size_t k = 0; k < files.size(); ++k) files[k] = uint16_t(k);
        Emit(d, 0, 0, files, false);
    }

  private:
    uint16_t Index(const std::string& file) {
        if (file == out_.file) return 0;
        if (auto it = index_.find(file); it != index_.end()) return it->second;
        if (out_.others.size() >= 0xfffe) return 0;
        out_.others.push_back(file);
        const auto index = uint16_t(out_.others.size());
        index_.emplace(file, index);
        return index;
    }

    static CObject Moved(const CObject& from, int32_t shift, uint32_t siteShift,
                         const std::vector<uint16_t>& files) {
        CObject o = from;
        o.file = from.file < files.size() ? files[from.file] : 0;
        MoveObject(o, shift, siteShift);
        return o;
    }

    void Emit(const CDoc& d, int32_t shift, uint32_t siteShift, const std::vector<uint16_t>& files,
              bool skipTop) {
        size_t next = 0;
        for (size_t k = 0; k < d.objects.size(); ++k) {
            const int32_t i = d.at.empty() ? int32_t(k) : d.at[k];
            // A copy's top object is the placing doc's.
            if (!(skipTop && i == 0)) {
                if (auto ch = changed_.find(i + shift); ch != changed_.end()) {
                    out_.objects.push_back(std::move(ch->second));
                    changed_.erase(ch);
                } else {
                    out_.objects.push_back(Moved(d.objects[k], shift, siteShift, files));
                }
            }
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

std::shared_ptr<const CDoc> Flat(std::shared_ptr<const CDoc> doc) {
    if (!doc || doc->copies.empty()) return doc;
    auto out = std::make_shared<CDoc>();
    Flattener(*out).Run(*doc);
    return out;
}

std::string Demangle(const std::string& cppName) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> out(
        abi::__cxa_demangle(cppName.c_str(), nullptr, nullptr, &status), std::free);
    std::string s = (status == 0 && out) ? std::string(out.get()) : cppName;
    if (s.rfind("host::", 0) == 0) s.erase(0, 6);
    return s;
}

namespace {

using Kind = JNode::Kind;

// Edits (insert, delete, change, swap two neighbours) from a to b, ignoring case.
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
            if (i > 1 && j > 1 && same(a[i - 1], b[j - 2]) && same(a[i - 2], b[j - 1]))
                best = std::min(best, d[(i - 2) * w + j - 2] + 1);
            d[i * w + j] = best;
        }
    }
    return d[a.size() * w + b.size()];
}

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

bool IsNumber(const JNode& n) {
    return n.kind == Kind::Int || n.kind == Kind::Float;
}
double NumberOf(const JNode& n) {
    return n.kind == Kind::Int ? double(n.i) : n.f;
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

class Compiler {
  public:
    Compiler(const std::string& file, const JDoc& j, const CompileEnv& env, CDoc& doc,
             std::vector<Problem>& out)
        : file_(file), j_(j), env_(env), doc_(doc), out_(out) {}

    void Scene() {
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

    void Object(const JNode& n, int32_t parent, std::string_view defaultName) {
        if (n.kind != Kind::Object) {
            Err(n.line, (parent >= 0 ? doc_.PathOf(parent) + ": " : std::string()) +
                            "an object is a JSON object {\"name\": ...}, found " +
                            KindName(n.kind));
            return;
        }
        if (const JNode* t = j_.Member(n, "template")) {
            Instance(n, *t, parent, defaultName);
            return;
        }
        const int32_t self = NewObject();
        std::string_view objectName =
            defaultName.empty() ? std::string_view("GameObject") : defaultName;
        {
            CObject& o = doc_.objects.back();
            o.parent = parent;
            o.line = n.line;
        }
        const JNode* name = j_.Member(n, "name");
        if (name) {
            if (name->kind == Kind::String)
                objectName = j_.Str(*name);
            else
                Err(name->line,
                    doc_.PathOf(self) + ": \"name\" is a text, found " + KindName(name->kind));
        }
        Own(self).name = std::string(objectName);
        // The first child of that name is the one a path finds.
        byName_.emplace(ChildKey{parent, objectName}, self);
        Keys(n, self, false);
    }

    // The keys of an object (or of a placed template, whose copy they change) but its name.
    void Keys(const JNode& n, int32_t self, bool instance) {
        Ctx c;
        c.object = self;
        const JNode* children = nullptr;
        const JNode* overrides = nullptr;
        for (const JNode* m = j_.begin(n); m != j_.end(n); ++m) {
            std::string_view key = j_.Key(*m);
            CObject& o = Own(self);
            if (key == "name" || (instance && key == "template")) {
            } else if (instance && key == "overrides") {
                if (m->kind == Kind::Object)
                    overrides = m;
                else
                    WrongType(c, *m, "{PATH: {...}, ...} for \"overrides\"");
            } else if (key == "id") {
                if (m->kind != Kind::String) {
                    WrongType(c, *m, "a text for \"id\"");
                    continue;
                }
                std::string_view id = j_.Str(*m);
                auto [it, fresh] = ids_.emplace(id, self);
                if (!fresh)
                    Err(c, m->line,
                        "id " + Quote(id) + " is also given to " + doc_.PathOf(it->second));
            } else if (PlacementKey(c, key, *m, o)) {
            } else if (key == "components") {
                if (m->kind == Kind::Array)
                    SetComponents(self, m);
                else
                    WrongType(c, *m, "a list of components");
            } else if (key == "children") {
                if (m->kind == Kind::Array)
                    children = m;
                else
                    WrongType(c, *m, "a list of objects for \"children\"");
            } else {
                static constexpr std::string_view kKeys[] = {
                    "name",      "id",         "tag",      "layer",    "active",
                    "transform", "components", "children", "template", "overrides"};
                Err(c, m->line,
                    "unknown key " + Quote(key) +
                        Suggest(key, std::span(kKeys, instance ? 10 : 8)));
            }
        }
        if (children)
            for (const JNode* ch = j_.begin(*children); ch != j_.end(*children); ++ch)
                Object(*ch, self, {});
        // Overrides of a template that could not be placed would only repeat its error.
        if (overrides && !(instance && CopyEnd(self) == self + 1 && Own(self).incomplete))
            for (const JNode* m = j_.begin(*overrides); m != j_.end(*overrides); ++m)
                Override(self, *m);
    }

    // ---- placed templates: {"template": NAME, ...} is a copy of the template's objects, with
    // the object's keys changing the copy's top object, its components and children added to
    // it, and "overrides" changing objects and components of the copy.

    void Instance(const JNode& n, const JNode& t, int32_t parent, std::string_view defaultName) {
        const int32_t self = doc_.count;
        std::shared_ptr<const CDoc> tdoc;
        std::string problem;
        bool quiet = false;
        std::string_view tname;
        if (t.kind != Kind::String) {
            problem = std::string("\"template\" is a template's name, found ") + KindName(t.kind);
        } else {
            tname = j_.Str(t);
            const bool plain = !tname.empty() && tname.find('/') == tname.npos &&
                               tname.find('\\') == tname.npos && tname[0] != '.';
            if (!plain || !env_.templateExists || !env_.templateExists(tname)) {
                problem = "no template " + Quote(tname) + " (templates/" +
                          std::string(tname.substr(0, 80)) + ".json)";
                if (env_.templateNames) problem += Suggest(tname, env_.templateNames());
            } else {
                int depth = 0;
                for (int32_t p = parent; p >= 0; p = Own(p).parent) ++depth;
                if (env_.templateDoc) tdoc = env_.templateDoc(tname, problem, depth);
                quiet = !tdoc && problem.empty();
                // Its errors are its own, but the file cannot load without it.
                AddTemplate(tname);
            }
        }
        if (tdoc && tdoc->count == 0) tdoc = nullptr;
        if (tdoc && size_t(doc_.count) + size_t(tdoc->count) > kMaxObjects) {
            tdoc = nullptr;
            problem = "too many objects: more than " + std::to_string(kMaxObjects) +
                      " with the templates placed";
        }
        std::string_view objectName;
        if (const JNode* name = j_.Member(n, "name"); name && name->kind == Kind::String)
            objectName = j_.Str(*name);
        else if (!defaultName.empty())
            objectName = defaultName;
        else if (tdoc)
            objectName = tdoc->Get(0).o->name;
        else if (!tname.empty())
            objectName = tname;
        else
            objectName = "GameObject";
        if (tdoc) {
            if (tdoc->depth + 1 > doc_.depth) {
                doc_.depth = tdoc->depth + 1;
                doc_.deepest = std::string(tname);
            }
            Splice(tdoc, parent);
        } else {
            CObject& o = Own(NewObject());
            o.parent = parent;
            o.incomplete = true;
        }
        CObject& root = Own(self);
        root.line = n.line;
        root.file = 0;
        root.name = std::string(objectName);
        byName_.emplace(ChildKey{parent, objectName}, self);
        copyEnd_.emplace_back(self, doc_.count);
        if (const JNode* name = j_.Member(n, "name"); name && name->kind != Kind::String)
            Err(name->line,
                doc_.PathOf(self) + ": \"name\" is a text, found " + KindName(name->kind));
        if (!problem.empty() && !quiet) Err(t.line, doc_.PathOf(self) + ": " + problem);
        Keys(n, self, true);
    }

    // Places a copy of a template's objects under parent. Its top object is held here, as the
    // placing file changes it; the others are read from the template's doc, shared, until an
    // override changes one (Mut). The cost does not grow with the template's size.
    void Splice(const std::shared_ptr<const CDoc>& t, int32_t parent) {
        const int32_t base = doc_.count;
        const uint32_t siteBase = doc_.siteCount;
        CObject root = *t->Get(0).o;
        MoveObject(root, base, siteBase);
        root.parent = parent;
        doc_.objects.push_back(std::move(root));
        doc_.at.push_back(base);
        CCopy c;
        c.base = base;
        c.siteBase = siteBase;
        c.t = t;
        doc_.copies.push_back(std::move(c));
        doc_.count += t->count;
        doc_.siteCount += t->siteCount;
    }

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
    CObject& Mut(int32_t i) {
        if (auto it = std::lower_bound(doc_.at.begin(), doc_.at.end(), i);
            it != doc_.at.end() && *it == i)
            return doc_.objects[size_t(it - doc_.at.begin())];
        CCopy& c = *const_cast<CCopy*>(doc_.CopyAt(i));
        if (auto ch = c.changed.find(i); ch != c.changed.end()) return ch->second;
        const CView v = doc_.Get(i);
        CObject o = *v.o;
        MoveObject(o, v.shift, v.siteShift);
        o.parent = v.parent;
        o.file = FileIndex(v.owner->FileOf(v.o->file));
        return c.changed.emplace(i, std::move(o)).first->second;
    }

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
    int32_t Child(int32_t parent, std::string_view name) const {
        if (const CCopy* c = parent >= 0 ? doc_.CopyAt(parent) : nullptr) {
            const int32_t found = c->t->Child(parent - c->base, name);
            if (found >= 0) return found + c->base;
            if (parent != c->base) return -1;
        }
        auto it = byName_.find(ChildKey{parent, name});
        return it == byName_.end() ? -1 : it->second;
    }

    uint16_t FileIndex(const std::string& file) {
        if (file == doc_.file) return 0;
        if (auto it = fileIndex_.find(file); it != fileIndex_.end()) return it->second;
        if (doc_.others.size() >= 0xfffe) return 0;
        doc_.others.push_back(file);
        const auto index = uint16_t(doc_.others.size());
        fileIndex_.emplace(file, index);
        return index;
    }

    void AddTemplate(std::string_view name) {
        if (templateSet_.emplace(name).second) doc_.templates.emplace_back(name);
    }

    // "PATH": {"tag", "layer", "active", "transform", "components": [...]}: an object of the copy
    // changed; each listed component changes the copy's component of that type (the second of
    // a type in the list, the second on the object).
    void Override(int32_t self, const JNode& m) {
        Ctx c;
        c.object = self;
        std::string_view path = j_.Key(m);
        int32_t target = -1;
        std::string why;
        if (path.empty() || path[0] == '/' || path[0] == '#') {
            why =
                "an override names an object of the copy: \".\" or a path below it such as "
                "\"Roof/Sign\", not " +
                Quote(path);
        } else {
            const std::string rel = path[0] == '.' ? std::string(path) : "./" + std::string(path);
            target = Resolve(rel, self, why);
            // Named as written.
            const std::string quoted = Quote(rel);
            if (const size_t at = why.find(quoted); at != std::string::npos && rel != path)
                why.replace(at, quoted.size(), Quote(path));
            if (target >= 0 && !(target >= self && target < CopyEnd(self))) {
                target = -1;
                why = Quote(path) + " is not an object of the copy";
            }
        }
        if (target < 0) {
            Err(c, m.line, "overrides: " + why);
            return;
        }
        c.object = target;
        if (m.kind != Kind::Object) {
            WrongType(c, m, "an object of changes {\"active\": ..., \"components\": [...]}");
            return;
        }
        for (const JNode* k = j_.begin(m); k != j_.end(m); ++k) {
            std::string_view key = j_.Key(*k);
            CObject& o = Mut(target);
            if (PlacementKey(c, key, *k, o)) {
            } else if (key == "components") {
                if (k->kind == Kind::Array)
                    patches_.push_back({target, k});
                else
                    WrongType(c, *k, "a list of components");
            } else {
                static constexpr std::string_view kKeys[] = {"tag", "layer", "active", "transform",
                                                             "components"};
                Err(c, k->line,
                    "unknown key " + Quote(key) + " in an override" + Suggest(key, kKeys) +
                        (key == "name" || key == "children"
                             ? " (an override changes what the template has; add objects as "
                               "\"children\" of the placed template)"
                             : ""));
            }
        }
    }

    // A component of a copy changed by an override: its enabled flag and the fields given.
    void Patch(int32_t object, const JNode& n, std::vector<const host::TypeInfo*>& seen) {
        Ctx c;
        c.object = object;
        if (n.kind != Kind::Object) {
            WrongType(c, n, "a component {\"type\": ..., FIELD: VALUE}");
            return;
        }
        const JNode* typeNode = j_.Member(n, "type");
        if (!typeNode || typeNode->kind != Kind::String) {
            Err(c, typeNode ? typeNode->line : n.line, "a component needs \"type\": NAME");
            return;
        }
        std::string_view typeName = j_.Str(*typeNode);
        const host::TypeInfo* type = host::Registry::Find(typeName);
        CObject& o = Mut(object);
        if (!type) {
            std::vector<std::string> names;
            for (const CComponent& k : o.components) names.push_back(k.type->name);
            Err(c, typeNode->line,
                "unknown component type " + Quote(typeName) + Suggest(typeName, names));
            return;
        }
        const size_t nth = size_t(std::count(seen.begin(), seen.end(), type));
        seen.push_back(type);
        CComponent* comp = nullptr;
        for (size_t k = 0, found = 0; k < o.components.size() && !comp; ++k)
            if (o.components[k].type == type && found++ == nth) comp = &o.components[k];
        c.comp = type;
        if (!comp) {
            Err(c, typeNode->line,
                std::string("the copy has ") + (nth == 0 ? "no " : "no other ") + type->name +
                    " here to override (components to add go under \"components\" of the "
                    "placed template)");
            return;
        }
        for (const JNode* m = j_.begin(n); m != j_.end(n); ++m) {
            std::string_view key = j_.Key(*m);
            if (key == "type") continue;
            if (key == "enabled") {
                c.field = "enabled";
                if (m->kind == Kind::Bool)
                    comp->enabled = m->b;
                else
                    WrongType(c, *m, "true or false");
                continue;
            }
            const host::FieldInfo* f = type->FindField(key);
            c.field = std::string(key);
            if (!f) {
                std::vector<std::string_view> names{"type", "enabled"};
                for (const auto& fi : type->fields) names.push_back(fi.name);
                Err(c, m->line, "no field " + Quote(key) + Suggest(key, names));
                continue;
            }
            CValue v;
            if (!Value(*f->type, *m, c, v)) continue;
            auto same = [f](const CField& x) { return x.field == f; };
            if (auto it = std::find_if(comp->fields.begin(), comp->fields.end(), same);
                it != comp->fields.end())
                it->value = std::move(v);
            else
                comp->fields.push_back({f, std::move(v)});
        }
    }

    // The keys an object and an override of a copy's object share: tag, layer, active and
    // transform. False for any other key.
    bool PlacementKey(Ctx& c, std::string_view key, const JNode& v, CObject& o) {
        if (key == "tag") {
            if (v.kind == Kind::String)
                o.tag = std::string(j_.Str(v));
            else
                WrongType(c, v, "a text for \"tag\"");
        } else if (key == "layer") {
            Layer(c, v, o.layer);
        } else if (key == "active") {
            if (v.kind == Kind::Bool)
                o.active = v.b;
            else
                WrongType(c, v, "true or false for \"active\"");
        } else if (key == "transform") {
            Transform(c, v);
        } else {
            return false;
        }
        return true;
    }

    void Layer(const Ctx& c, const JNode& n, int32_t& out) {
        if (n.kind == Kind::String) {
            int l = host::Layers::NameToLayer(j_.Str(n));
            if (l < 0)
                Err(c, n.line, "no layer named " + Quote(j_.Str(n)));
            else
                out = l;
        } else if (n.kind == Kind::Int) {
            if (n.i < 0 || n.i >= host::Layers::kCount)
                Err(c, n.line, "a layer is 0 to " + std::to_string(host::Layers::kCount - 1));
            else
                out = int32_t(n.i);
        } else {
            WrongType(c, n, "a layer name or number");
        }
    }

    void Transform(Ctx& c, const JNode& n) {
        if (n.kind != Kind::Object) {
            WrongType(c, n, "{\"position\": ..., \"rotation\": ..., \"scale\": ...}");
            return;
        }
        CObject& o = Mut(c.object);
        for (const JNode* m = j_.begin(n); m != j_.end(n); ++m) {
            std::string_view key = j_.Key(*m);
            float v[4];
            if (key == "position") {
                if (Numbers(c, *m, v, 3, 3, "[x, y, z] for the position"))
                    o.position = {v[0], v[1], v[2]};
            } else if (key == "rotation") {
                if (Rotation(c, *m, v)) o.rotation = {v[0], v[1], v[2], v[3]};
            } else if (key == "scale") {
                if (IsNumber(*m)) {
                    float s;
                    if (Float(c, *m, s)) o.scale = {s, s, s};
                } else if (Numbers(c, *m, v, 3, 3, "[x, y, z] or a number for the scale")) {
                    o.scale = {v[0], v[1], v[2]};
                }
            } else {
                static constexpr std::string_view kKeys[] = {"position", "rotation", "scale"};
                Err(c, m->line,
                    "unknown key " + Quote(key) + " in the transform" + Suggest(key, kKeys));
            }
        }
    }

    // ---- components and values

    void Second() {
        // Overrides first: they change only what the templates gave, not components added.
        for (const auto& [object, list] : patches_) {
            std::vector<const host::TypeInfo*> seen;
            for (const JNode* n = j_.begin(*list); n != j_.end(*list); ++n) Patch(object, *n, seen);
        }
        for (const auto& [object, list] : comps_)
            for (const JNode* n = j_.begin(*list); n != j_.end(*list); ++n) Component(object, *n);
    }

    void Component(int32_t object, const JNode& n) {
        Ctx c;
        c.object = object;
        CObject& o = Own(object);
        if (n.kind != Kind::Object) {
            o.incomplete = true;
            WrongType(c, n, "a component {\"type\": ...}");
            return;
        }
        const JNode* typeNode = j_.Member(n, "type");
        if (!typeNode || typeNode->kind != Kind::String) {
            o.incomplete = true;
            Err(c, typeNode ? typeNode->line : n.line, "a component needs \"type\": NAME");
            return;
        }
        std::string_view typeName = j_.Str(*typeNode);
        const host::TypeInfo* type = host::Registry::Find(typeName);
        if (!type) {
            o.incomplete = true;
            std::vector<std::string> names;
            for (const host::TypeInfo* t : host::Registry::All()) names.push_back(t->name);
            Err(c, typeNode->line,
                "unknown component type " + Quote(typeName) + Suggest(typeName, names));
            return;
        }
        c.comp = type;
        if (!type->add) {
            o.incomplete = true;
            Err(c, typeNode->line, "cannot be added to an object (no default constructor)");
            return;
        }
        CComponent comp;
        comp.type = type;
        comp.line = n.line;
        for (const JNode* m = j_.begin(n); m != j_.end(n); ++m) {
            std::string_view key = j_.Key(*m);
            if (key == "type") continue;
            if (key == "enabled") {
                // Named in its own message, not after the field before it.
                c.field = "enabled";
                if (m->kind == Kind::Bool)
                    comp.enabled = m->b;
                else
                    WrongType(c, *m, "true or false");
                continue;
            }
            const host::FieldInfo* f = type->FindField(key);
            c.field = std::string(key);
            if (!f) {
                std::vector<std::string_view> names{"type", "enabled"};
                for (const auto& fi : type->fields) names.push_back(fi.name);
                Err(c, m->line, "no field " + Quote(key) + Suggest(key, names));
                continue;
            }
            CField cf;
            cf.field = f;
            if (Value(*f->type, *m, c, cf.value)) comp.fields.push_back(std::move(cf));
        }
        // A component whose fields had errors is still added: references to it stay valid.
        Own(object).components.push_back(std::move(comp));
    }

    bool Value(const host::FieldType& t, const JNode& n, Ctx& c, CValue& out) {
        using FK = host::FieldKind;
        switch (t.kind) {
            case FK::Int:
                out.kind = VK::Int;
                return Int(c, n, out.i);
            case FK::Float:
                out.kind = VK::Float;
                return Float(c, n, out.f[0]);
            case FK::Bool:
                if (n.kind != Kind::Bool) return WrongType(c, n, Expected(t));
                out.kind = VK::Bool;
                out.i = n.b;
                return true;
            case FK::String:
                if (n.kind != Kind::String) return WrongType(c, n, Expected(t));
                out.kind = VK::String;
                out.s = std::string(j_.Str(n));
                return true;
            case FK::Vector2:
                out.kind = VK::Vector;
                return Numbers(c, n, out.f, 2, 2, Expected(t));
            case FK::Vector3:
                out.kind = VK::Vector;
                return Numbers(c, n, out.f, 3, 3, Expected(t));
            case FK::Quaternion:
                out.kind = VK::Vector;
                return Rotation(c, n, out.f);
            case FK::Color:
                out.kind = VK::Vector;
                return Colour(c, n, t, out.f);
            case FK::Object:
                return Ref(c, n, false, out);
            case FK::Component:
                return Ref(c, n, true, out);
            case FK::Array:
                return Array(t, n, c, out);
            case FK::Record:
                if (&t == &host::FieldTypeOf<host::ButtonBinding>()) return Binding(n, c, out);
                return Record(t, n, c, out);
            case FK::Enum: {
                if (n.kind != Kind::String) return WrongType(c, n, Expected(t));
                std::string_view name = j_.Str(n);
                for (size_t i = 0; i < t.enumNames.size(); ++i) {
                    if (t.enumNames[i] == name) {
                        out.kind = VK::Enum;
                        out.i = int32_t(i);
                        return true;
                    }
                }
                return Err(c, n.line, Quote(name) + " is not " + Expected(t));
            }
            case FK::Template:
                return TemplateRef(c, n, out);
            case FK::AudioClip:
                return Clip(c, n, out);
            case FK::Curve:
                return Curve(c, n, out);
            case FK::LayerMask:
                return Mask(c, n, out);
        }
        return Err(c, n.line, "unsupported field kind");
    }

    bool Int(const Ctx& c, const JNode& n, int32_t& out) {
        if (!IsNumber(n)) return WrongType(c, n, "an integer");
        double d = NumberOf(n);
        if (n.kind == Kind::Float && d != std::floor(d)) return WrongType(c, n, "an integer");
        if (n.kind == Kind::Int ? (n.i < INT32_MIN || n.i > INT32_MAX)
                                : !(d >= double(INT32_MIN) && d <= double(INT32_MAX)))
            return Err(c, n.line, "integer out of range");
        out = n.kind == Kind::Int ? int32_t(n.i) : int32_t(d);
        return true;
    }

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
                 const std::string& expected) {
        if (n.kind != Kind::Array || n.count < min || n.count > max) {
            if (n.kind == Kind::Array)
                return Err(c, n.line,
                           "expected " + expected + ", found a list of " + std::to_string(n.count));
            return WrongType(c, n, expected);
        }
        uint32_t i = 0;
        for (const JNode* e = j_.begin(n); e != j_.end(n); ++e, ++i)
            if (!Float(c, *e, out[i])) return false;
        return true;
    }

    bool Rotation(const Ctx& c, const JNode& n, float* out) {
        const std::string expected = "[x, y, z] in degrees or [x, y, z, w]";
        if (!Numbers(c, n, out, 3, 4, expected)) return false;
        host::Quaternion q;
        if (n.count == 3) {
            q = host::Quaternion::Euler(out[0], out[1], out[2]);
        } else {
            const float len2 =
                out[0] * out[0] + out[1] * out[1] + out[2] * out[2] + out[3] * out[3];
            if (!(len2 > 1e-12f) || !std::isfinite(len2))
                return Err(c, n.line, "a quaternion needs a length other than 0");
            q = host::Quaternion(out[0], out[1], out[2], out[3]).normalized();
        }
        out[0] = q.x;
        out[1] = q.y;
        out[2] = q.z;
        out[3] = q.w;
        return true;
    }

    bool Colour(const Ctx& c, const JNode& n, const host::FieldType& t, float* out) {
        if (n.kind == Kind::String) {
            std::string_view s = j_.Str(n);
            auto hex = [](char ch) -> int {
                if (ch >= '0' && ch <= '9') return ch - '0';
                if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
                if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
                return -1;
            };
            if ((s.size() != 7 && s.size() != 9) || s[0] != '#')
                return Err(c, n.line, Quote(s) + " is not a colour \"#rrggbb\" or \"#rrggbbaa\"");
            out[3] = 1;
            for (size_t i = 1, k = 0; i < s.size(); i += 2, ++k) {
                int hi = hex(s[i]), lo = hex(s[i + 1]);
                if (hi < 0 || lo < 0)
                    return Err(c, n.line, Quote(s) + " has a digit that is not hexadecimal");
                out[k] = float(hi * 16 + lo) / 255.0f;
            }
            return true;
        }
        out[3] = 1;
        return Numbers(c, n, out, 3, 4, Expected(t));
    }

    // {"ref": PATH} or {"ref": PATH, "component": TYPE}, or null.
    bool Ref(const Ctx& c, const JNode& n, bool component, CValue& out) {
        out.kind = component ? VK::Component : VK::Object;
        out.i = -1;
        if (n.kind == Kind::Null) return true;
        const std::string expected =
            component ? "{\"ref\": PATH, \"component\": TYPE} or null" : "{\"ref\": PATH} or null";
        if (n.kind != Kind::Object) return WrongType(c, n, expected);
        const JNode* ref = nullptr;
        const JNode* type = nullptr;
        for (const JNode* m = j_.begin(n); m != j_.end(n); ++m) {
            std::string_view key = j_.Key(*m);
            if (key == "ref")
                ref = m;
            else if (key == "component" && component)
                type = m;
            else
                return Err(c, m->line, "unknown key " + Quote(key) + " in a reference " + expected);
        }
        if (!ref || ref->kind != Kind::String) return WrongType(c, ref ? *ref : n, expected);
        std::string why;
        out.i = Resolve(j_.Str(*ref), c.object, why);
        if (out.i < 0) return Err(c, ref->line, why);
        if (type) {
            if (type->kind != Kind::String) return WrongType(c, *type, "a component type name");
            out.type = host::Registry::Find(j_.Str(*type));
            if (!out.type)
                return Err(c, type->line, "unknown component type " + Quote(j_.Str(*type)));
        }
        if (component) out.site = AddSite(n.line, c);
        return true;
    }

    uint32_t AddSite(uint32_t line, const Ctx& c) {
        Site s;
        s.line = line;
        s.object = c.object;
        s.where = c.comp ? c.comp->name + (c.field.empty() ? "" : "." + c.field) : std::string();
        doc_.sites.push_back(std::move(s));
        doc_.siteAt.push_back(doc_.siteCount);
        return doc_.siteCount++;
    }

    // An object of this file by path: "/Root/Child" from the top, "#id" or "#id/Child" from an
    // object with that id, "." (the object itself), "./Child", "../Sibling" from the object.
    int32_t Resolve(std::string_view path, int32_t from, std::string& why) {
        int32_t at = -2;  // -2: nowhere yet; -1: above the top objects
        std::string_view rest;
        if (path.empty()) {
            why = "empty reference";
            return -1;
        }
        if (path[0] == '/') {
            at = -1;
            rest = path.substr(1);
        } else if (path[0] == '#') {
            size_t slash = path.find('/');
            std::string_view id =
                path.substr(1, slash == std::string_view::npos ? path.npos : slash - 1);
            auto it = ids_.find(id);
            if (it == ids_.end()) {
                why = "no object has the id " + Quote(id);
                return -1;
            }
            at = it->second;
            rest = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        } else if (path[0] == '.') {
            at = from;
            rest = path;
        } else {
            why = "a reference starts with \"/\", \"#\" or \".\": " + Quote(path);
            return -1;
        }
        while (!rest.empty()) {
            size_t slash = rest.find('/');
            std::string_view seg = rest.substr(0, slash);
            rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
            if (seg.empty() || seg == ".") continue;
            if (seg == "..") {
                if (at < 0) {
                    why = Quote(path) + " goes above the top of the file";
                    return -1;
                }
                at = doc_.Get(at).parent;
                continue;
            }
            const int32_t found = Child(at, seg);
            if (found < 0) {
                why = "no object at " + Quote(path) + " (" +
                      (at < 0 ? std::string("the file") : doc_.PathOf(at)) + " has no child " +
                      Quote(seg) + ")";
                return -1;
            }
            at = found;
        }
        if (at < 0) {
            why = Quote(path) + " names no object";
            return -1;
        }
        return at;
    }

    bool Array(const host::FieldType& t, const JNode& n, Ctx& c, CValue& out) {
        if (n.kind != Kind::Array) return WrongType(c, n, "a list");
        out.kind = VK::Array;
        out.items.resize(n.count);
        const size_t base = c.field.size();
        bool ok = true;
        uint32_t i = 0;
        for (const JNode* e = j_.begin(n); e != j_.end(n); ++e, ++i) {
            c.field.resize(base);
            c.field += '[';
            c.field += std::to_string(i);
            c.field += ']';
            ok = Value(*t.element, *e, c, out.items[i]) && ok;
        }
        c.field.resize(base);
        return ok;
    }

    bool Record(const host::FieldType& t, const JNode& n, Ctx& c, CValue& out) {
        if (n.kind != Kind::Object) return WrongType(c, n, "an object of fields");
        out.kind = VK::Record;
        const size_t base = c.field.size();
        bool ok = true;
        for (const JNode* m = j_.begin(n); m != j_.end(n); ++m) {
            std::string_view key = j_.Key(*m);
            const host::FieldInfo* f = t.record->Find(key);
            c.field.resize(base);
            c.field += '.';
            c.field += key;
            if (!f) {
                std::vector<std::string_view> names;
                for (const auto& fi : t.record->fields) names.push_back(fi.name);
                c.field.resize(base);
                ok = Err(c, m->line,
                         "no field " + Quote(key) + " in " + Demangle(t.cppName) +
                             Suggest(key, names)) &&
                     ok;
                continue;
            }
            CValue v;
            if (Value(*f->type, *m, c, v)) {
                out.fields.push_back(f);
                out.items.push_back(std::move(v));
            } else {
                ok = false;
            }
        }
        c.field.resize(base);
        for (const auto& fi : t.record->fields) {
            if (!fi.required ||
                std::find(out.fields.begin(), out.fields.end(), &fi) != out.fields.end())
                continue;
            if (j_.Member(n, fi.name)) continue;  // given, with an error already reported
            c.field += '.' + fi.name;
            ok = Err(c, n.line, "missing, and it is required") && ok;
            c.field.resize(base);
        }
        return ok;
    }

    // A button's click listener: {"target": REF, "handler": NAME, "arg": VALUE}.
    bool Binding(const JNode& n, Ctx& c, CValue& out) {
        const char* expected = "{\"target\": {\"ref\": PATH}, \"handler\": NAME, \"arg\": VALUE}";
        if (n.kind != Kind::Object) return WrongType(c, n, expected);
        out.kind = VK::Binding;
        out.items.resize(2);
        out.items[1].kind = VK::None;
        const size_t base = c.field.size();
        bool ok = true, target = false, handler = false;
        for (const JNode* m = j_.begin(n); m != j_.end(n); ++m) {
            std::string_view key = j_.Key(*m);
            c.field.resize(base);
            c.field += '.';
            c.field += key;
            if (key == "target") {
                target = true;
                ok = Ref(c, *m, true, out.items[0]) && ok;
                if (ok && out.items[0].i < 0)
                    ok = Err(c, m->line, "a click listener needs a target");
            } else if (key == "handler") {
                handler = true;
                if (m->kind == Kind::String && m->count > 0)
                    out.s = std::string(j_.Str(*m));
                else
                    ok = WrongType(c, *m, "a handler name") && ok;
            } else if (key == "arg") {
                ok = Argument(c, *m, out.items[1]) && ok;
            } else {
                static constexpr std::string_view kKeys[] = {"target", "handler", "arg"};
                ok = Err(c, m->line,
                         "unknown key " + Quote(key) + " in a click listener" +
                             Suggest(key, kKeys)) &&
                     ok;
            }
        }
        c.field.resize(base);
        if (!target || !handler)
            return Err(c, n.line,
                       std::string("a click listener needs ") +
                           (!target ? "\"target\"" : "\"handler\"") + ": " + expected);
        if (ok) out.site = AddSite(n.line, c);
        return ok;
    }

    bool Argument(const Ctx& c, const JNode& n, CValue& out) {
        switch (n.kind) {
            case Kind::Null:
                out.kind = VK::None;
                return true;
            case Kind::Int:
                out.kind = VK::Int;
                return Int(c, n, out.i);
            case Kind::Float:
                out.kind = VK::Float;
                return Float(c, n, out.f[0]);
            case Kind::Bool:
                out.kind = VK::Bool;
                out.i = n.b;
                return true;
            case Kind::String:
                out.kind = VK::String;
                out.s = std::string(j_.Str(n));
                return true;
            case Kind::Object:
                return Ref(c, n, false, out);
            case Kind::Array:
                break;
        }
        return WrongType(c, n, "an integer, a number, a text, true or false, or {\"ref\": PATH}");
    }

    bool TemplateRef(const Ctx& c, const JNode& n, CValue& out) {
        out.kind = VK::Template;
        if (n.kind == Kind::Null) return true;
        const JNode* name =
            n.kind == Kind::Object && n.count == 1 ? j_.Member(n, "template") : nullptr;
        if (!name || name->kind != Kind::String)
            return WrongType(c, name ? *name : n, "{\"template\": NAME} or null");
        std::string_view s = j_.Str(*name);
        if (s.empty() || s.find('/') != s.npos || s.find('\\') != s.npos || s[0] == '.' ||
            !env_.templateExists || !env_.templateExists(s))
            return Err(c, name->line,
                       "no template " + Quote(s) + " (templates/" + std::string(s.substr(0, 80)) +
                           ".json)");
        out.s = std::string(s);
        AddTemplate(s);
        return true;
    }

    bool Clip(const Ctx& c, const JNode& n, CValue& out) {
        out.kind = VK::Clip;
        if (n.kind == Kind::Null) return true;
        if (n.kind == Kind::String) {
            out.s = std::string(j_.Str(n));
            return true;
        }
        const char* expected = "a clip name or {\"clip\": NAME, \"length\": SECONDS}";
        if (n.kind != Kind::Object) return WrongType(c, n, expected);
        bool named = false;
        for (const JNode* m = j_.begin(n); m != j_.end(n); ++m) {
            std::string_view key = j_.Key(*m);
            if (key == "clip" && m->kind == Kind::String) {
                out.s = std::string(j_.Str(*m));
                named = true;
            } else if (key == "length") {
                if (!Float(c, *m, out.f[0])) return false;
                if (out.f[0] < 0) return Err(c, m->line, "a clip's length is 0 or more");
            } else {
                return Err(c, m->line, "unexpected " + Quote(key) + ": " + expected);
            }
        }
        if (!named) return Err(c, n.line, std::string("a clip needs \"clip\": NAME: ") + expected);
        return true;
    }

    // A list of keys, each [time, value], [time, value, in, out] or {"time", "value", "in",
    // "out"}; or {"linear": [t0, v0, t1, v1]}, {"easeInOut": [t0, v0, t1, v1]},
    // {"constant": [t0, t1, v]}. A tangent "inf" or "-inf" makes a step.
    bool Curve(const Ctx& c, const JNode& n, CValue& out) {
        out.kind = VK::Curve;
        if (n.kind == Kind::Object && n.count == 1) {
            const JNode& m = *j_.begin(n);
            std::string_view key = j_.Key(m);
            float v[4];
            if (key == "linear" || key == "easeInOut") {
                if (!Numbers(c, m, v, 4, 4, "[t0, v0, t1, v1]")) return false;
                if (!(v[2] > v[0])) return Err(c, m.line, "the curve must end after it starts");
                host::AnimationCurve curve =
                    key == "linear" ? host::AnimationCurve::Linear(v[0], v[1], v[2], v[3])
                                    : host::AnimationCurve::EaseInOut(v[0], v[1], v[2], v[3]);
                for (const host::Keyframe& k : curve.keys()) out.items.push_back(Key(k));
                return true;
            }
            if (key == "constant") {
                if (!Numbers(c, m, v, 3, 3, "[t0, t1, v]")) return false;
                if (!(v[1] > v[0])) return Err(c, m.line, "the curve must end after it starts");
                const host::AnimationCurve curve = host::AnimationCurve::Constant(v[0], v[1], v[2]);
                for (const host::Keyframe& k : curve.keys()) out.items.push_back(Key(k));
                return true;
            }
        }
        const char* expected = "a list of keys [time, value] or {\"linear\": [t0, v0, t1, v1]}";
        if (n.kind != Kind::Array) return WrongType(c, n, expected);
        for (const JNode* k = j_.begin(n); k != j_.end(n); ++k) {
            CValue key;
            key.kind = VK::Vector;
            const JNode* parts[4] = {nullptr, nullptr, nullptr, nullptr};
            if (k->kind == Kind::Array && (k->count == 2 || k->count == 4)) {
                for (uint32_t i = 0; i < k->count; ++i) parts[i] = j_.begin(*k) + i;
            } else if (k->kind == Kind::Object) {
                for (const JNode* m = j_.begin(*k); m != j_.end(*k); ++m) {
                    std::string_view name = j_.Key(*m);
                    int at = name == "time"    ? 0
                             : name == "value" ? 1
                             : name == "in"    ? 2
                             : name == "out"   ? 3
                                               : -1;
                    if (at < 0)
                        return Err(c, m->line, "unknown key " + Quote(name) + " in a curve key");
                    parts[at] = m;
                }
                if (!parts[0] || !parts[1])
                    return Err(c, k->line, "a curve key needs \"time\" and \"value\"");
            } else {
                return WrongType(c, *k, "a key [time, value] or [time, value, in, out]");
            }
            for (int i = 0; i < 4; ++i) {
                if (!parts[i]) continue;
                if (i >= 2 && parts[i]->kind == Kind::String &&
                    (j_.Str(*parts[i]) == "inf" || j_.Str(*parts[i]) == "-inf")) {
                    key.f[i] = j_.Str(*parts[i]) == "inf" ? HUGE_VALF : -HUGE_VALF;
                } else if (!Float(c, *parts[i], key.f[i])) {
                    return false;
                }
                if (i >= 2) key.flags |= uint8_t(i == 2 ? 1 : 2);
            }
            out.items.push_back(std::move(key));
        }
        return true;
    }

    static CValue Key(const host::Keyframe& k) {
        CValue v;
        v.kind = VK::Vector;
        v.f[0] = k.time;
        v.f[1] = k.value;
        if (k.inTangent) {
            v.f[2] = *k.inTangent;
            v.flags |= 1;
        }
        if (k.outTangent) {
            v.f[3] = *k.outTangent;
            v.flags |= 2;
        }
        return v;
    }

    bool Mask(const Ctx& c, const JNode& n, CValue& out) {
        out.kind = VK::Mask;
        if (n.kind == Kind::Int) {
            if (n.i < INT32_MIN || n.i > int64_t(UINT32_MAX))
                return Err(c, n.line, "layer mask out of range");
            out.i = int32_t(uint32_t(n.i & 0xffffffff));
            return true;
        }
        if (n.kind != Kind::Array) return WrongType(c, n, "a list of layer names or a number");
        uint32_t bits = 0;
        for (const JNode* e = j_.begin(n); e != j_.end(n); ++e) {
            int32_t layer = -1;
            if (e->kind == Kind::String) {
                layer = host::Layers::NameToLayer(j_.Str(*e));
                if (layer < 0) return Err(c, e->line, "no layer named " + Quote(j_.Str(*e)));
            } else if (e->kind == Kind::Int && e->i >= 0 && e->i < host::Layers::kCount) {
                layer = int32_t(e->i);
            } else {
                return WrongType(c, *e, "a layer name or number");
            }
            bits |= uint32_t(1) << layer;
        }
        out.i = int32_t(bits);
        return true;
    }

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

}  // namespace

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
    const size_t before = problems.size();
    Compiler c(file, j, env, doc, problems);
    if (isTemplate) {
        std::string_view stem = file;
        if (auto slash = stem.find_last_of('/'); slash != stem.npos) stem.remove_prefix(slash + 1);
        if (stem.size() > 5 && stem.substr(stem.size() - 5) == ".json") stem.remove_suffix(5);
        c.Template(stem);
    } else {
        c.Scene();
    }
    // Parents come before their children; those of the objects held are held.
    std::vector<int> depths(doc.objects.size());
    auto held = [&](int32_t i) {
        return size_t(std::lower_bound(doc.at.begin(), doc.at.end(), i) - doc.at.begin());
    };
    for (size_t k = 0; k < doc.objects.size(); ++k) {
        const int32_t p = doc.objects[k].parent;
        depths[k] = p >= 0 ? depths[held(p)] + 1 : 1;
        doc.height = std::max(doc.height, depths[k]);
    }
    for (const CCopy& copy : doc.copies)
        doc.height = std::max(doc.height, depths[held(copy.base)] - 1 + copy.t->height);
    if (isTemplate) c.Children();
    // The objects are checked before their components: the file's problems in line order.
    std::stable_sort(problems.begin() + std::ptrdiff_t(before), problems.end(),
                     [](const Problem& a, const Problem& b) { return a.line < b.line; });
}

}  // namespace runtime::scene
