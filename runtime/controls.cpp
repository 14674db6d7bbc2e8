// The refusals of the control list, for scene checks and script errors.
#include "host/controls.h"

#include <cctype>

namespace host::Controls {

namespace {

const char* KindName(ControlKind kind) {
    switch (kind) {
        case ControlKind::Hold:
            return "held";
        case ControlKind::Tap:
            return "tapped";
        case ControlKind::Axis:
            return "an axis";
    }
    return "?";
}

}  // namespace

// An empty result means the name exists with the kind asked for. A known name of another kind gets
// its own message, such as "'X' is an axis, not tapped".
std::string Refusal(std::string_view name, ControlKind kind) {
    const ControlName* c = Find(name);
    if (c && c->kind == kind) return {};
    if (c) return "'" + std::string(name) + "' is " + KindName(c->kind) + ", not " + KindName(kind);
    // For an unknown name, the message lists the controls of the wanted kind only.
    std::string known;
    for (const ControlName& k : kAll)
        if (k.kind == kind) known += (known.empty() ? "" : ", ") + std::string(k.name);
    return "no control named '" + std::string(name) + "' (" +
           (kind == ControlKind::Axis ? "the axes"
                                      : std::string("the ") + KindName(kind) + " ones") +
           ": " + known + ")";
}

bool IsPadSprite(std::string_view sprite) {
    const auto letter = [&](size_t i) {
        return std::isalpha(static_cast<unsigned char>(sprite[i]));
    };
    // Looks for "pad" in any case as a word of its own. Only letters join words, so "Pad_2"
    // matches and "Padding" does not. Writing the bound as at + 3 keeps names shorter than three
    // characters from wrapping below zero.
    for (size_t at = 0; at + 3 <= sprite.size(); ++at) {
        bool same = true;
        for (size_t k = 0; k < 3 && same; ++k)
            same = std::tolower(static_cast<unsigned char>(sprite[at + k])) == "pad"[k];
        if (same && (at == 0 || !letter(at - 1)) && (at + 3 == sprite.size() || !letter(at + 3)))
            return true;
    }
    return false;
}

}  // namespace host::Controls
