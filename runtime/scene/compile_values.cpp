// The scene compile's second pass: the components and the values of their fields, checked
// against the registered types, and references resolved.
#include "host/animation.h"
#include "host/audio.h"
#include "host/layers.h"
#include "host/ui.h"
#include "runtime/scene/compiler.h"

namespace runtime::scene::compiler {

// Needs the first pass to be finished: patches_ and comps_ are filled by then, and Resolve can
// find objects that stand later in the file than the reference to them.
void Compiler::Second() {
    // Overrides first: they change only what the templates gave, not components added.
    for (const auto& [object, list] : patches_) {
        // Shared by the entries of one override list, so that a second entry of a type can mean
        // the object's second component of that type. The next list starts counting afresh.
        std::vector<const host::TypeInfo*> seen;
        for (const JNode* n = j_.begin(*list); n != j_.end(*list); ++n) Patch(object, *n, seen);
    }
    for (const auto& [object, list] : comps_)
        for (const JNode* n = j_.begin(*list); n != j_.end(*list); ++n) Component(object, *n);
}

// Each early return leaves the component out, so it first marks the object incomplete. Errors
// inside the fields do not set that mark here, as the component is still added.
void Compiler::Component(int32_t object, const JNode& n) {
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
    // From here on Where adds the type's name to messages; the errors above could name the object
    // alone, as no type was known yet.
    c.comp = type;
    if (!type->add) {
        o.incomplete = true;
        Err(c, typeNode->line, "cannot be added to an object (no default constructor)");
        return;
    }
    CComponent comp;
    comp.type = type;
    comp.line = n.line;
    Fields(n, *type, c, comp.enabled, comp.fields);
    // A component whose fields had errors is still added: references to it stay valid.
    Own(object).components.push_back(std::move(comp));
}

// Reads the fields in the order of the JSON. A bad field is reported and left out of the result,
// and the loop goes on, so one compile shows the errors of all the fields.
void Compiler::Fields(const JNode& n, const host::TypeInfo& type, Ctx& c, bool& enabled,
                      std::vector<CField>& out) {
    for (const JNode* m = j_.begin(n); m != j_.end(n); ++m) {
        std::string_view key = j_.Key(*m);
        if (key == "type") continue;
        if (key == "enabled") {
            // Named in its own message, not after the field before it.
            c.field = "enabled";
            if (m->kind == Kind::Bool)
                enabled = m->b;
            else
                WrongType(c, *m, "true or false");
            continue;
        }
        const host::FieldInfo* f = type.FindField(key);
        // The start of the path that messages show. Array and Record append to it while they go
        // down and cut it back afterwards, giving for example "points[2].x".
        c.field = std::string(key);
        if (!f) {
            std::vector<std::string_view> names{"type", "enabled"};
            for (const auto& fi : type.fields) names.push_back(fi.name);
            Err(c, m->line, "no field " + Quote(key) + Suggest(key, names));
            continue;
        }
        CField cf;
        cf.field = f;
        if (Value(*f->type, *m, c, cf.value)) out.push_back(std::move(cf));
    }
}

// Chooses the reader by the field's declared type. False means that a problem has already been
// reported and that out may be half filled, so a caller must not keep it. Integers, flags, enum
// indexes, object numbers and masks go to out.i, and numbers with a fraction or several parts to
// out.f.
bool Compiler::Value(const host::FieldType& t, const JNode& n, Ctx& c, CValue& out) {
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
            // A click listener is a record type too, but its JSON has its own keys, so it must be
            // caught before the general Record. The comparison is by address and relies on
            // FieldTypeOf returning the same object on each call.
            if (&t == &host::FieldTypeOf<host::ButtonBinding>()) return Binding(n, c, out);
            return Record(t, n, c, out);
        case FK::Enum: {
            if (n.kind != Kind::String) return WrongType(c, n, Expected(t));
            std::string_view name = j_.Str(n);
            for (size_t i = 0; i < t.enumNames.size(); ++i) {
                if (t.enumNames[i] == name) {
                    out.kind = VK::Enum;
                    // The value kept is the position in enumNames, not the name: with the names A,
                    // B and C, the text "C" gives 2. Changing the order of the names changes what
                    // a number in a compiled doc means.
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
    // Reached for a kind that has no case above; each case returns by itself.
    return Err(c, n.line, "unsupported field kind");
}

// Takes a number written with a fraction part if that part is zero: 3.0 gives 3, while 3.5 is
// refused.
bool Compiler::Int(const Ctx& c, const JNode& n, int32_t& out) {
    if (!IsNumber(n)) return WrongType(c, n, "an integer");
    double d = NumberOf(n);
    if (n.kind == Kind::Float && d != std::floor(d)) return WrongType(c, n, "an integer");
    // The range is tested before the cast, because converting a double outside the range of
    // int32_t is undefined. An infinity passes the floor test above and is stopped here; a NaN
    // already failed there, as it is unequal to itself.
    if (n.kind == Kind::Int ? (n.i < INT32_MIN || n.i > INT32_MAX)
                            : !(d >= double(INT32_MIN) && d <= double(INT32_MAX)))
        return Err(c, n.line, "integer out of range");
    out = n.kind == Kind::Int ? int32_t(n.i) : int32_t(d);
    return true;
}

// The caller's out must have room for max floats. Entries beyond the list's length are left as
// they were, which Colour uses for its default alpha, and a failure may leave the first entries
// written.
bool Compiler::Numbers(const Ctx& c, const JNode& n, float* out, uint32_t min, uint32_t max,
                       const std::string& expected) {
    if (n.kind != Kind::Array || n.count < min || n.count > max) {
        // A list of the wrong length is told its length, since its kind alone would not show the
        // mistake: two numbers for a Vector3 end in "found a list of 2".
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

// Both spellings end as the same four floats x, y, z, w, so what reads the value need not know
// which one the file used. Until the end, out serves as scratch space for the numbers as written.
bool Compiler::Rotation(const Ctx& c, const JNode& n, float* out) {
    const std::string expected = "[x, y, z] in degrees or [x, y, z, w]";
    if (!Numbers(c, n, out, 3, 4, expected)) return false;
    host::Quaternion q;
    if (n.count == 3) {
        q = host::Quaternion::Euler(out[0], out[1], out[2]);
    } else {
        const float len2 = out[0] * out[0] + out[1] * out[1] + out[2] * out[2] + out[3] * out[3];
        // The limit is on the squared length, so a length up to about 1e-6 counts as 0. Each part
        // fits a float, but its square may not: 1e20 squared overflows to infinity, which the
        // second test refuses. A valid [0, 0, 0, 2] has the squared length 4 and becomes [0, 0, 0,
        // 1].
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

bool Compiler::Colour(const Ctx& c, const JNode& n, const host::FieldType& t, float* out) {
    if (n.kind == Kind::String) {
        std::string_view s = j_.Str(n);
        auto hex = [](char ch) -> int {
            if (ch >= '0' && ch <= '9') return ch - '0';
            if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
            if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
            return -1;
        };
        // The length test comes first: it makes s[0] readable and leaves 6 or 8 digits after the
        // "#", so the loop below can read them in whole pairs.
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#')
            return Err(c, n.line, Quote(s) + " is not a colour \"#rrggbb\" or \"#rrggbbaa\"");
        out[3] = 1;
        // i steps over pairs of digits and k over the channels. In "#ff8000", ff gives 255 / 255 =
        // 1, 80 gives 128 / 255, about 0.502, and 00 gives 0; alpha keeps the 1 set above. With 9
        // characters, the fourth pair replaces it.
        for (size_t i = 1, k = 0; i < s.size(); i += 2, ++k) {
            int hi = hex(s[i]), lo = hex(s[i + 1]);
            if (hi < 0 || lo < 0)
                return Err(c, n.line, Quote(s) + " has a digit that is not hexadecimal");
            out[k] = float(hi * 16 + lo) / 255.0f;
        }
        return true;
    }
    // Must come before Numbers, which does not touch out[3] when the list has three entries. The
    // numbers of a list are not limited to 0..1.
    out[3] = 1;
    return Numbers(c, n, out, 3, 4, Expected(t));
}

// Null is a valid reference to nothing: it returns true with out.i at -1 and adds no site. A
// caller that needs a target must test for that itself, as Binding does.
bool Compiler::Ref(const Ctx& c, const JNode& n, bool component, CValue& out) {
    out.kind = component ? VK::Component : VK::Object;
    out.i = -1;
    if (n.kind == Kind::Null) return true;
    const std::string expected =
        component ? "{\"ref\": PATH, \"component\": TYPE} or null" : "{\"ref\": PATH} or null";
    if (n.kind != Kind::Object) return WrongType(c, n, expected);
    const JNode* ref = nullptr;
    const JNode* type = nullptr;
    // "component" is accepted just where the field wants a component; in a reference to an object
    // it counts as an unknown key.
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
    // The type is checked to be registered, not to be present on the object found. Without
    // "component", out.type stays as it was.
    if (type) {
        if (type->kind != Kind::String) return WrongType(c, *type, "a component type name");
        out.type = host::Registry::Find(j_.Str(*type));
        if (!out.type) return Err(c, type->line, "unknown component type " + Quote(j_.Str(*type)));
    }
    if (component) out.site = AddSite(n.line, c);
    return true;
}

// Records the line, the object and the "TYPE.FIELD" text of a value and returns its number. That
// number comes from siteCount, not from the length of sites; siteAt keeps it beside each stored
// site, as doc_.at does for objects in NewObject.
uint32_t Compiler::AddSite(uint32_t line, const Ctx& c) {
    Site s;
    s.line = line;
    s.object = c.object;
    s.where = c.comp ? c.comp->name + (c.field.empty() ? "" : "." + c.field) : std::string();
    doc_.sites.push_back(std::move(s));
    doc_.siteAt.push_back(doc_.siteCount);
    return doc_.siteCount++;
}

// Picks a starting object from the first character, then walks the rest segment by segment.
// Returns the object's number, or -1 with the reason in why; reporting it is left to the caller.
int32_t Compiler::Resolve(std::string_view path, int32_t from, std::string& why) {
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
        // The id ends at the first slash: "#door/Hinge" looks up the id "door" and leaves "Hinge"
        // to walk. Without a slash the object with the id is itself the result.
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
        // The dots stay in rest, because the loop gives "." and ".." their meaning. From object 7
        // with parent 3, "../Lamp" steps to 3 and then looks for its child "Lamp".
        rest = path;
    } else {
        why = "a reference starts with \"/\", \"#\" or \".\": " + Quote(path);
        return -1;
    }
    while (!rest.empty()) {
        size_t slash = rest.find('/');
        std::string_view seg = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        // Empty segments are skipped like ".", so "/A//B/" finds the same object as "/A/B".
        if (seg.empty() || seg == ".") continue;
        if (seg == "..") {
            // One step up from a top object is allowed and gives -1, from where "../Other" can
            // reach another top object. A further ".." has nowhere to go.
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
    // The walk can end above the top objects, with "/" alone or with ".." from a top object. That
    // is a place to search from but not an object to refer to.
    if (at < 0) {
        why = Quote(path) + " names no object";
        return -1;
    }
    return at;
}

bool Compiler::Array(const host::FieldType& t, const JNode& n, Ctx& c, CValue& out) {
    if (n.kind != Kind::Array) return WrongType(c, n, "a list");
    out.kind = VK::Array;
    out.items.resize(n.count);
    const size_t base = c.field.size();
    bool ok = true;
    uint32_t i = 0;
    for (const JNode* e = j_.begin(n); e != j_.end(n); ++e, ++i) {
        // Cuts off the index of the element before, so that messages read "points[1]" and not
        // "points[0][1]".
        c.field.resize(base);
        c.field += '[';
        c.field += std::to_string(i);
        c.field += ']';
        // Value stands before ok on purpose: the other way round, && would skip the elements after
        // the first bad one and their errors would go unreported. The same order is used in Record
        // and Binding.
        ok = Value(*t.element, *e, c, out.items[i]) && ok;
    }
    c.field.resize(base);
    return ok;
}

// Fills two lists in step: out.items[k] is the value of out.fields[k]. Fields that the JSON does
// not give are not listed, and a missing one is an error just when it is required.
bool Compiler::Record(const host::FieldType& t, const JNode& n, Ctx& c, CValue& out) {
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
            // Cut back before the message, so that the path names the record that was searched;
            // the unknown key is in the text itself.
            c.field.resize(base);
            ok = Err(c, m->line,
                     "no field " + Quote(key) + " in " + Demangle(t.cppName) +
                         Suggest(key, names)) &&
                 ok;
            continue;
        }
        // Read into a local first, so that a failed value does not enter one list without the
        // other.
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

// Packs the listener into one value: items[0] is the target, items[1] the argument and s the
// handler's name. Nothing here checks that the target has such a handler.
bool Compiler::Binding(const JNode& n, Ctx& c, CValue& out) {
    const char* expected = "{\"target\": {\"ref\": PATH}, \"handler\": NAME, \"arg\": VALUE}";
    if (n.kind != Kind::Object) return WrongType(c, n, expected);
    out.kind = VK::Binding;
    out.items.resize(2);
    // Stands for "no argument" when the "arg" key is absent; an explicit null gives the same.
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
            // Ref accepts null, but a listener cannot do without a target. The test of ok avoids a
            // second message when Ref has failed, as out.items[0].i can be -1 then too.
            if (ok && out.items[0].i < 0) ok = Err(c, m->line, "a click listener needs a target");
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
                     "unknown key " + Quote(key) + " in a click listener" + Suggest(key, kKeys)) &&
                 ok;
        }
    }
    c.field.resize(base);
    // Tests whether the keys were there, not whether their values were good: a bad value has
    // already had its own message.
    if (!target || !handler)
        return Err(c, n.line,
                   std::string("a click listener needs ") +
                       (!target ? "\"target\"" : "\"handler\"") + ": " + expected);
    // A site for the listener as a whole, besides the one Ref added for its target. The field path
    // was cut back above, so it names the listener and not its last key.
    if (ok) out.site = AddSite(n.line, c);
    return ok;
}

// There is no declared type to check against, so the kind of the JSON value decides the kind of
// the argument. A reference here is to an object; one with "component" is refused.
bool Compiler::Argument(const Ctx& c, const JNode& n, CValue& out) {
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

bool Compiler::TemplateRef(const Ctx& c, const JNode& n, CValue& out) {
    out.kind = VK::Template;
    if (n.kind == Kind::Null) return true;
    // Exactly one key is allowed, so a reference with further keys, such as the overrides of a
    // placed template, is refused and not half read.
    const JNode* name = n.kind == Kind::Object && n.count == 1 ? j_.Member(n, "template") : nullptr;
    if (!name || name->kind != Kind::String)
        return WrongType(c, name ? *name : n, "{\"template\": NAME} or null");
    std::string_view s = j_.Str(*name);
    // The name must be a plain one directly under templates/, so separators and a leading dot are
    // refused before the environment is asked. The empty test must stay first, as s[0] is read
    // later in the condition. Without a templateExists function no name is accepted.
    if (s.empty() || s.find('/') != s.npos || s.find('\\') != s.npos || s[0] == '.' ||
        !env_.templateExists || !env_.templateExists(s))
        return Err(
            c, name->line,
            "no template " + Quote(s) + " (templates/" + std::string(s.substr(0, 80)) + ".json)");
    out.s = std::string(s);
    // Just the name is noted, once per doc however many fields use it; the template itself is not
    // compiled here.
    AddTemplate(s);
    return true;
}

// The clip's name is kept as written, without a check that such a clip exists. A length goes to
// out.f[0]; null and the plain text form leave that as it was.
bool Compiler::Clip(const Ctx& c, const JNode& n, CValue& out) {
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

// Every spelling ends as a list of keys in out.items, each with time, value, in tangent and out
// tangent in f[0] to f[3]. Bit 1 of flags says that the in tangent was given and bit 2 the out
// tangent.
bool Compiler::Curve(const Ctx& c, const JNode& n, CValue& out) {
    out.kind = VK::Curve;
    if (n.kind == Kind::Object && n.count == 1) {
        const JNode& m = *j_.begin(n);
        std::string_view key = j_.Key(m);
        float v[4];
        if (key == "linear" || key == "easeInOut") {
            if (!Numbers(c, m, v, 4, 4, "[t0, v0, t1, v1]")) return false;
            // The order here is t0, v0, t1, v1, so the times are entries 0 and 2; "constant" below
            // has its times in 0 and 1. Equal times are refused as well.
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
    // Keys keep the order of the list, and their times are not compared here. An empty list is
    // accepted and gives a curve without keys.
    for (const JNode* k = j_.begin(n); k != j_.end(n); ++k) {
        CValue key;
        key.kind = VK::Vector;
        // Brings both spellings of a key to the same four places, so that one loop below can read
        // them. A list must have 2 or 4 entries, while the object form may give one tangent
        // without the other.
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
            // Float refuses infinite numbers, so an infinite tangent has to be written as text.
            // Time and value, at 0 and 1, do not get this exception.
            if (i >= 2 && parts[i]->kind == Kind::String &&
                (j_.Str(*parts[i]) == "inf" || j_.Str(*parts[i]) == "-inf")) {
                key.f[i] = j_.Str(*parts[i]) == "inf" ? HUGE_VALF : -HUGE_VALF;
            } else if (!Float(c, *parts[i], key.f[i])) {
                return false;
            }
            // The flag tells a tangent given as 0 from one not given. A key with all four parts
            // ends with flags 3.
            if (i >= 2) key.flags |= uint8_t(i == 2 ? 1 : 2);
        }
        out.items.push_back(std::move(key));
    }
    return true;
}

// Must write the same places and flag bits as Curve does for keys listed in the file, since both
// kinds end up in the same items.
CValue Compiler::Key(const host::Keyframe& k) {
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

bool Compiler::Mask(const Ctx& c, const JNode& n, CValue& out) {
    out.kind = VK::Mask;
    if (n.kind == Kind::Int) {
        // Takes the signed and the unsigned spelling of 32 bits: -1 and 4294967295 both end as a
        // mask with all bits set.
        if (n.i < INT32_MIN || n.i > int64_t(UINT32_MAX))
            return Err(c, n.line, "layer mask out of range");
        out.i = int32_t(uint32_t(n.i & 0xffffffff));
        return true;
    }
    if (n.kind != Kind::Array) return WrongType(c, n, "a list of layer names or a number");
    // Names become bits at compile time, so the doc does not follow a later change of the layers'
    // names. The list [0, 3] gives 1 | 8 = 9, a repeated layer changes nothing, and an empty list
    // gives 0.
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
        // Shifted as unsigned, so that the top bit, 31, is an ordinary bit and not the sign. Both
        // branches above have made sure that layer is not negative.
        bits |= uint32_t(1) << layer;
    }
    out.i = int32_t(bits);
    return true;
}

}  // namespace runtime::scene::compiler
