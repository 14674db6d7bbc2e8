// The scene compile's first pass: the objects of a file, their hierarchy, names, ids, tags,
// layers and transforms, so that the references of the second pass can look ahead.
#include <span>

#include "host/layers.h"
#include "runtime/scene/compiler.h"

namespace runtime::scene::compiler {

// Reads one object and everything below it; parent -1 means the top level. A value that is no JSON
// object is reported and takes no index. One with "template" goes to Instance, which does all the
// steps below in its own way.
void Compiler::Object(const JNode& n, int32_t parent, std::string_view defaultName) {
    if (n.kind != Kind::Object) {
        Err(n.line, (parent >= 0 ? doc_.PathOf(parent) + ": " : std::string()) +
                        "an object is a JSON object {\"name\": ...}, found " + KindName(n.kind));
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
        // The reference is kept to this block, since further objects can make the vector move its
        // elements.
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
    // The name must be set before Keys runs, as messages about the object and its children show it
    // in their path.
    Own(self).name = std::string(objectName);
    // The first child of that name is the one a path finds.
    byName_.emplace(ChildKey{parent, objectName}, self);
    Keys(n, self, false);
}

// Reads the keys that plain objects and placed templates share. "children" and "overrides" are
// just remembered in the loop and handled after it, so their place among the keys does not matter.
void Compiler::Keys(const JNode& n, int32_t self, bool instance) {
    Ctx c;
    c.object = self;
    const JNode* children = nullptr;
    const JNode* overrides = nullptr;
    for (const JNode* m = j_.begin(n); m != j_.end(n); ++m) {
        std::string_view key = j_.Key(*m);
        CObject& o = Own(self);
        // Object and Instance have already read these two.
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
            // The first object keeps the id: emplace changes nothing for a second one, and `it`
            // then leads to the first for the message.
            auto [it, fresh] = ids_.emplace(id, self);
            if (!fresh)
                Err(c, m->line, "id " + Quote(id) + " is also given to " + doc_.PathOf(it->second));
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
            // The order counts: the first 8 keys fit any object, and the last two are offered just
            // for placed templates.
            static constexpr std::string_view kKeys[] = {
                "name",      "id",         "tag",      "layer",    "active",
                "transform", "components", "children", "template", "overrides"};
            Err(c, m->line,
                "unknown key " + Quote(key) + Suggest(key, std::span(kKeys, instance ? 10 : 8)));
        }
    }
    // Children get their indexes after self, so a parent comes before its children in
    // doc_.objects, as the depth count in Compile needs.
    if (children)
        for (const JNode* ch = j_.begin(*children); ch != j_.end(*children); ++ch)
            Object(*ch, self, {});
    // Overrides of a template that could not be placed would only repeat its error.
    if (overrides && !(instance && CopyEnd(self) == self + 1 && Own(self).incomplete))
        for (const JNode* m = j_.begin(*overrides); m != j_.end(*overrides); ++m)
            Override(self, *m);
}

// Gives an object that may be changed. One held here, or changed before, is returned as it is; an
// untouched object of a copy is first duplicated into `changed`, because the template's doc is
// shared with its other users. The index must belong to the doc.
CObject& Compiler::Mut(int32_t i) {
    if (auto it = std::lower_bound(doc_.at.begin(), doc_.at.end(), i);
        it != doc_.at.end() && *it == i)
        return doc_.objects[size_t(it - doc_.at.begin())];
    CCopy& c = *const_cast<CCopy*>(doc_.CopyAt(i));
    if (auto ch = c.changed.find(i); ch != c.changed.end()) return ch->second;
    // The duplicate leaves the template's numbering for good: references and sites are shifted,
    // the parent comes from the view, already shifted, and the file number is looked up again by
    // name, as numbers differ from doc to doc.
    const CView v = doc_.Get(i);
    CObject o = *v.o;
    MoveObject(o, v.shift, v.siteShift);
    o.parent = v.parent;
    o.file = FileIndex(v.owner->FileOf(v.o->file));
    return c.changed.emplace(i, std::move(o)).first->second;
}

// Searches as CDoc::Child does, but asks byName_, which is filled while the objects are read, for
// children that belong to this file.
int32_t Compiler::Child(int32_t parent, std::string_view name) const {
    if (const CCopy* c = parent >= 0 ? doc_.CopyAt(parent) : nullptr) {
        const int32_t found = c->t->Child(parent - c->base, name);
        if (found >= 0) return found + c->base;
        if (parent != c->base) return -1;
    }
    auto it = byName_.find(ChildKey{parent, name});
    return it == byName_.end() ? -1 : it->second;
}

// Returns whether the key is one of the four, even if its value was wrong and has been reported,
// so callers do not call it unknown as well. The transform is reached through c.object, which must
// therefore be the index of `o`.
bool Compiler::PlacementKey(Ctx& c, std::string_view key, const JNode& v, CObject& o) {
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

// On an error `out` keeps its value, so an override with a bad layer leaves the template's layer
// in force.
void Compiler::Layer(const Ctx& c, const JNode& n, int32_t& out) {
    if (n.kind == Kind::String) {
        int l = host::Layers::NameToLayer(j_.Str(n));
        if (l < 0)
            Err(c, n.line, "no layer named " + Quote(j_.Str(n)));
        else
            out = l;
    } else if (n.kind == Kind::Int) {
        // Checked before the cast, so a huge number cannot be cut down to a valid layer.
        if (n.i < 0 || n.i >= host::Layers::kCount)
            Err(c, n.line, "a layer is 0 to " + std::to_string(host::Layers::kCount - 1));
        else
            out = int32_t(n.i);
    } else {
        WrongType(c, n, "a layer name or number");
    }
}

// Parts not given, or given wrongly, stay as they are: an override with just a "position" keeps
// the template's rotation and scale.
void Compiler::Transform(Ctx& c, const JNode& n) {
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
            // A single number scales all axes alike, 2 giving {2, 2, 2}. It is tested first
            // because Numbers would want a list.
            if (IsNumber(*m)) {
                float s = 0;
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

}  // namespace runtime::scene::compiler
