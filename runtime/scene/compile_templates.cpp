// The scene compile's placed templates: {"template": NAME, ...} is a copy of the template's
// objects, shared with the template's doc until an override changes one of them.
#include "runtime/scene/compiler.h"

namespace runtime::scene::compiler {

// Places a copy of a template. Whatever goes wrong, an object is still made at `self`, so the
// file's added children have a parent and messages have a path.
void Compiler::Instance(const JNode& n, const JNode& t, int32_t parent,
                        std::string_view defaultName) {
    // The next free index: both Splice and NewObject below put their object there, so it can be
    // taken before either runs.
    const int32_t self = doc_.count;
    std::shared_ptr<const CDoc> tdoc;
    std::string problem;
    bool quiet = false;
    std::string_view tname;
    if (t.kind != Kind::String) {
        problem = std::string("\"template\" is a template's name, found ") + KindName(t.kind);
    } else {
        tname = j_.Str(t);
        // The name becomes part of templates/NAME.json, so slashes, backslashes and a leading dot
        // are refused before the environment is asked.
        const bool plain = !tname.empty() && tname.find('/') == tname.npos &&
                           tname.find('\\') == tname.npos && tname[0] != '.';
        if (!plain || !env_.templateExists || !env_.templateExists(tname)) {
            problem = "no template " + Quote(tname) + " (templates/" +
                      std::string(tname.substr(0, 80)) + ".json)";
            if (env_.templateNames) problem += Suggest(tname, env_.templateNames());
        } else {
            // Counts the objects above the new one: 0 at the top level, 1 below a top object.
            int depth = 0;
            for (int32_t p = parent; p >= 0; p = Own(p).parent) ++depth;
            if (env_.templateDoc) tdoc = env_.templateDoc(tname, problem, depth);
            quiet = !tdoc && problem.empty();
            // Its errors are its own, but the file cannot load without it.
            AddTemplate(tname);
        }
    }
    // A doc without objects has no top object to copy, and is treated like a template that could
    // not be had.
    if (tdoc && tdoc->count == 0) tdoc = nullptr;
    // Tested before Splice adds the template's count, and summed as size_t so that the sum cannot
    // overflow int32_t.
    if (tdoc && size_t(doc_.count) + size_t(tdoc->count) > kMaxObjects) {
        tdoc = nullptr;
        problem = "too many objects: more than " + std::to_string(kMaxObjects) +
                  " with the templates placed";
    }
    // The first that exists is taken: the "name" key, the default name, the template's top object,
    // the template's name, "GameObject". A "name" that is no text is passed over here and reported
    // further down, once the object has a path.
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
        // Counts templates nested in each other: placing one of depth 0 makes this doc at least 1
        // deep. `deepest` remembers which placed template led there.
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
    // From here both cases run alike. The top object now belongs to the placing file, so it gets
    // that file's line and number 0; the file number copied from the template would mean something
    // else here.
    CObject& root = Own(self);
    root.line = n.line;
    root.file = 0;
    root.name = std::string(objectName);
    byName_.emplace(ChildKey{parent, objectName}, self);
    // Must be noted before Keys adds children: they get indexes from this end on and so do not
    // count as part of the copy. For a template that was not placed the end is self + 1, which
    // Keys tests together with `incomplete`.
    copyEnd_.emplace_back(self, doc_.count);
    if (const JNode* name = j_.Member(n, "name"); name && name->kind != Kind::String)
        Err(name->line, doc_.PathOf(self) + ": \"name\" is a text, found " + KindName(name->kind));
    if (!problem.empty() && !quiet) Err(t.line, doc_.PathOf(self) + ": " + problem);
    Keys(n, self, true);
}

// Takes up the template's whole index range but holds just its top object; the others stay in the
// shared doc and are reached through Get. At count 10, a template of 4 puts its top at 10 and the
// next object at 14. As count just grows, `at` and copies stay sorted, which the binary searches
// need.
void Compiler::Splice(const std::shared_ptr<const CDoc>& t, int32_t parent) {
    const int32_t base = doc_.count;
    const uint32_t siteBase = doc_.siteCount;
    CObject root = *t->Get(0).o;
    // Index 0 is held by the template's doc itself, so its references need this one shift. Its
    // parent is -1 and is not moved, and the real parent is set after.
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

// 0 stands for this doc's own file and k + 1 for others[k]. When the list is full, a new file gets
// 0 as well.
uint16_t Compiler::FileIndex(const std::string& file) {
    if (file == doc_.file) return 0;
    if (auto it = fileIndex_.find(file); it != fileIndex_.end()) return it->second;
    if (doc_.others.size() >= 0xfffe) return 0;
    doc_.others.push_back(file);
    const auto index = uint16_t(doc_.others.size());
    fileIndex_.emplace(file, index);
    return index;
}

// Applies one entry of "overrides", whose key is a path from the copy's top object. Until the
// target is known, errors name the placed object; after that they name the target.
void Compiler::Override(int32_t self, const JNode& m) {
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
        // Makes the path relative to the copy: "Roof/Sign" becomes "./Roof/Sign", while one that
        // starts with '.' stays.
        const std::string rel = path[0] == '.' ? std::string(path) : "./" + std::string(path);
        target = Resolve(rel, self, why);
        // Named as written.
        const std::string quoted = Quote(rel);
        if (const size_t at = why.find(quoted); at != std::string::npos && rel != path)
            why.replace(at, quoted.size(), Quote(path));
        // A path may lead out of the copy. Children added by the placing file have indexes from
        // CopyEnd on, so they are refused here too.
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
        // Mut is called per key, so an empty override {} leaves the object shared with the
        // template.
        CObject& o = Mut(target);
        if (PlacementKey(c, key, *k, o)) {
        } else if (key == "components") {
            // Queued instead of applied, since fields may refer to objects that have not been read
            // yet.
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

// Changes one component that the copy already has. `seen` holds the types patched so far on this
// object, so the caller must pass the same vector for every entry that applies to it.
void Compiler::Patch(int32_t object, const JNode& n, std::vector<const host::TypeInfo*>& seen) {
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
        // Suggestions come from the components on this object, as no others can be overridden.
        std::vector<std::string> names;
        for (const CComponent& k : o.components) names.push_back(k.type->name);
        Err(c, typeNode->line,
            "unknown component type " + Quote(typeName) + Suggest(typeName, names));
        return;
    }
    // Entries of the same type go to the components of that type in turn: the first has nth = 0,
    // the second nth = 1. Counting must come before the push, or the entry would count itself.
    const size_t nth = size_t(std::count(seen.begin(), seen.end(), type));
    seen.push_back(type);
    CComponent* comp = nullptr;
    // found goes up just for components of this type, because && skips the right side for the
    // rest.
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
    std::vector<CField> given;
    Fields(n, *type, c, comp->enabled, given);
    // A field given replaces the copy's value.
    for (CField& g : given) {
        // Fields are matched by their FieldInfo. A given value replaces the old one whole, so a
        // list is not merged item by item; fields not given keep the template's value.
        const host::FieldInfo* f = g.field;
        auto same = [f](const CField& x) { return x.field == f; };
        if (auto it = std::find_if(comp->fields.begin(), comp->fields.end(), same);
            it != comp->fields.end())
            it->value = std::move(g.value);
        else
            comp->fields.push_back(std::move(g));
    }
}

}  // namespace runtime::scene::compiler
