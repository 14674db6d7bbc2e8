// A compiled scene as text, one line per object and per field: what two versions of a file
// build, compared with diff (a file rewritten with templates must build what it built before).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "runtime/scene/loader.h"

namespace runtime::scene {

namespace {

// Tries more and more significant digits until strtof returns the same value. 0.1f stops at once
// with "0.1", while one third fails at 6 and 7 digits and ends as "0.33333334".
std::string Number(float f) {
    // Shortest text that reads back as the same float.
    char buf[32];
    // Nine significant digits are enough to restore any finite float, so the last pass needs no
    // fallback. A NaN never compares equal, so it runs through all the passes and keeps the text
    // of the last.
    for (int digits = 6; digits <= 9; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, double(f));
        if (std::strtof(buf, nullptr) == f) break;
    }
    return buf;
}

std::string Quoted(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        if (static_cast<unsigned char>(c) < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", unsigned(static_cast<unsigned char>(c)));
            out += buf;
        } else {
            out += c;
        }
    }
    return out + '"';
}

// Walks the doc once and collects the text in out_. It keeps only a reference to the doc, which
// must outlive it, and is good for one Run.
class Describer {
  public:
    explicit Describer(const CDoc& doc) : doc_(doc) {}

    std::string Run() {
        for (int32_t i = 0; i < doc_.count; ++i) Object(i);
        // out_ is a member, so a plain return would copy it; the move leaves the describer spent.
        return std::move(out_);
    }

  private:
    // An object by its index (its path alone may be shared by siblings of one name).
    std::string Target(int32_t i) const {
        // A negative index stands for no object. Any other index is written just as the object's
        // own heading is, so a reference can be searched for in the output.
        return i < 0 ? "none" : "@" + std::to_string(i) + " " + doc_.PathOf(i);
    }

    void Object(int32_t i) {
        const CObject& o = *doc_.Get(i).o;
        out_ += "@" + std::to_string(i) + " " + doc_.PathOf(i) + "\n";
        out_ += "  parent " + Target(o.parent) + "\n";
        out_ += "  tag " + Quoted(o.tag) + " layer " + std::to_string(o.layer) +
                (o.active ? " active" : " inactive") + (o.incomplete ? " incomplete" : "") + "\n";
        out_ += "  position " + Number(o.position.x) + " " + Number(o.position.y) + " " +
                Number(o.position.z) + "\n";
        out_ += "  rotation " + Number(o.rotation.x) + " " + Number(o.rotation.y) + " " +
                Number(o.rotation.z) + " " + Number(o.rotation.w) + "\n";
        out_ += "  scale " + Number(o.scale.x) + " " + Number(o.scale.y) + " " + Number(o.scale.z) +
                "\n";
        for (const CComponent& c : o.components) {
            out_ += "  " + (c.type ? c.type->name : std::string("?")) +
                    (c.enabled ? "" : " disabled") + "\n";
            // In the order the type registers its fields (any it does not list after them): the
            // order a file gives them in does not change what is built.
            const size_t listed = c.type ? c.type->fields.size() : 0;
            // Pairs each field with its sort key. If the type registers a, b, c and the file gives
            // c, a, the keys are 2 and 0, so a is written first.
            std::vector<std::pair<size_t, const CField*>> order;
            for (size_t k = 0; k < c.fields.size(); ++k) {
                // The key of a field the type does not list: past every registered position, with
                // k keeping such fields in the order given.
                size_t at = listed + k;
                // Fields are matched by address, not by name: the compiled field points at the
                // entry in the type's own table.
                for (size_t r = 0; r < listed; ++r)
                    if (c.fields[k].field == &c.type->fields[r]) at = r;
                order.emplace_back(at, &c.fields[k]);
            }
            std::sort(order.begin(), order.end());
            for (const auto& [at, f] : order)
                out_ += "    " + (f->field ? f->field->name : std::string("?")) + " = " +
                        Value(f->value) + "\n";
        }
    }

    std::string Value(const CValue& v) const {
        switch (v.kind) {
            case VK::None:
                return "null";
            case VK::Int:
                return std::to_string(v.i);
            case VK::Float:
                return Number(v.f[0]);
            case VK::Bool:
                // A bool has no member of its own here; it is read from the integer, where
                // anything but 0 is true.
                return v.i ? "true" : "false";
            case VK::String:
                return Quoted(v.s);
            case VK::Vector:
                return "(" + Number(v.f[0]) + " " + Number(v.f[1]) + " " + Number(v.f[2]) + " " +
                       Number(v.f[3]) + ")";
            case VK::Object:
                return Target(v.i);
            case VK::Component:
                // The object's index comes first, then the component type wanted on it; without a
                // type the text ends in "(fits)".
                return Target(v.i) + (v.type ? " " + v.type->name : std::string(" (fits)"));
            case VK::Array: {
                std::string out = "[";
                for (size_t k = 0; k < v.items.size(); ++k)
                    out += (k ? ", " : "") + Value(v.items[k]);
                return out + "]";
            }
            case VK::Record: {
                std::string out = "{";
                // Values and field descriptions are parallel lists, so the walk ends with the
                // shorter one.
                for (size_t k = 0; k < v.items.size() && k < v.fields.size(); ++k)
                    out += (k ? ", " : "") + v.fields[k]->name + ": " + Value(v.items[k]);
                return out + "}";
            }
            case VK::Enum:
                return "enum " + std::to_string(v.i);
            case VK::Template:
                return "template " + Quoted(v.s);
            case VK::Clip:
                return "clip " + Quoted(v.s) + " " + Number(v.f[0]);
            case VK::Curve: {
                std::string out = "curve[";
                // Each key is followed by its flags after a slash, so two curves with equal values
                // but different flags still differ in the text.
                for (size_t k = 0; k < v.items.size(); ++k)
                    out += (k ? ", " : "") + Value(v.items[k]) + "/" +
                           std::to_string(v.items[k].flags);
                return out + "]";
            }
            case VK::Mask:
                // Shown unsigned, so a mask with all 32 bits set reads 4294967295 rather than -1.
                return "mask " + std::to_string(uint32_t(v.i));
            case VK::Binding: {
                // The first item is what the call is made on and the second, if there is one, its
                // argument; with no items the target is written as "?".
                std::string out = "call " + Quoted(v.s) + " on ";
                out += v.items.empty() ? "?" : Value(v.items[0]);
                if (v.items.size() > 1) out += " with " + Value(v.items[1]);
                return out;
            }
        }
        // Reached only by a kind outside the cases above. With no default in the switch, compilers
        // can warn when a new kind is left out.
        return "?";
    }

    const CDoc& doc_;
    std::string out_;
};

}  // namespace

std::string Describe(const CDoc& flat) {
    return Describer(flat).Run();
}

}  // namespace runtime::scene
