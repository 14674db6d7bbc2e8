/*
 * Turns script text into lines, words, targets and numbers, and formats values for messages.
 * ParseScript cuts the text at line breaks and hands each line to SplitLine, which alone knows
 * quotes, escapes and comments. ParseTarget and the number readers later work on single words.
 * Readers that return an optional give back the error text, and an empty optional means success;
 * the bool readers write their result only when they return true. No state is kept between calls.
 */
#include "app/scenario/language/parse.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <limits>

namespace app::scenario {

namespace {
// The carriage return counts as a blank because ParseScript cuts only at '\n': the '\r' left at
// the end of a CRLF line then vanishes instead of joining the last word.
bool Blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}
bool Digit(char c) {
    return c >= '0' && c <= '9';
}
// The cast is needed because isalnum is undefined for negative values, which a plain char can hold
// for bytes from 0x80 up.
bool NameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}
}  // namespace

// On an error, `out` keeps the words finished before the bad one; ParseScript uses them to name
// the command in its message.
std::optional<std::string> SplitLine(std::string_view text, std::vector<Word>& out) {
    out.clear();
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        if (Blank(text[i])) {
            ++i;
            continue;
        }
        // `#2` goes on as a word, while `# 2`, `#x` and a lone `#` at the end of the line drop the
        // rest of the line. The test is reached only at the start of a word, so `Type#2` is not
        // cut.
        if (text[i] == '#' && !(i + 1 < n && Digit(text[i + 1]))) break;  // a comment
        Word w;
        if (text[i] == '"') {
            w.quoted = true;
            ++i;
            bool closed = false;
            while (i < n) {
                char c = text[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c == '\\') {
                    // A backslash as the last character leaves `closed` false, so the line is
                    // reported as an unclosed text.
                    if (i >= n) break;
                    char e = text[i++];
                    if (e != '"' && e != '\\')
                        return std::string("unknown escape \\") + e +
                               " in a quoted text (only \\\" and \\\\ are escapes)";
                    w.text += e;
                    continue;
                }
                w.text += c;
            }
            if (!closed) return std::string("a quoted text is not closed");
            // Without this check `"a"b` would be read as two arguments with no blank between them.
            if (i < n && !Blank(text[i]))
                return std::string("a quoted text must end its argument (put a blank after it)");
        } else {
            const size_t start = i;
            while (i < n && !Blank(text[i])) {
                // Quotes are refused in the middle of a bare word, so `ab"c d"` is an error and
                // not the two words `ab"c` and `d"`.
                if (text[i] == '"')
                    return "a quote inside the word " + std::string(text.substr(start, i - start)) +
                           "\"...: quote the whole argument";
                w.text += text[i++];
            }
        }
        out.push_back(std::move(w));
    }
    return std::nullopt;
}

std::optional<ParseError> ParseScript(std::string_view text, std::string file, Script& out) {
    out.file = std::move(file);
    out.lines.clear();
    // Editors on some systems start a UTF-8 file with a byte-order mark.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    int number = 0;
    // The test on `number` lets an empty text through once, as a single blank line. A final line
    // break adds no further line, since the text is then used up.
    while (!text.empty() || number == 0) {
        ++number;
        size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
        Line l;
        l.number = number;
        if (auto err = SplitLine(line, l.words)) {
            // Messages name the command, as those of a running script do: the words read
            // before the one that could not be read say which.
            std::string command;
            // For `expect played "Win` the words read so far are `expect` and `played`, so the
            // message starts with `expect played: `. A quoted word is never taken for a command
            // name.
            if (!l.words.empty() && !l.words[0].quoted) {
                command = l.words[0].text;
                if (command == "expect" && l.words.size() > 1 && !l.words[1].quoted)
                    command += " " + l.words[1].text;
            }
            return ParseError{number, Printable(command.empty() ? *err : command + ": " + *err)};
        }
        // Lines without words are dropped but still counted, so numbers match the file and later
        // code may read words[0] of each stored line unchecked.
        if (!l.words.empty()) out.lines.push_back(std::move(l));
        if (nl == std::string_view::npos) break;
    }
    return std::nullopt;
}

// ---- targets ------------------------------------------------------------------------------

namespace {
// Appends one Child step per name: `Root/Child` gives two. An empty name is refused, which covers
// `A//B`, a trailing slash and a lone `/`. Steps added before the error stay in `steps`.
std::optional<std::string> ChildSteps(std::string_view rest, std::vector<Step>& steps) {
    // rest starts after a '/'
    while (true) {
        size_t slash = rest.find('/');
        std::string_view name = rest.substr(0, slash);
        if (name.empty()) return std::string("an empty object name in the path");
        steps.push_back({Step::Kind::Child, std::string(name), 0});
        if (slash == std::string_view::npos) return std::nullopt;
        rest.remove_prefix(slash + 1);
    }
}
}  // namespace

// `Door#2.panels[1]/Knob` becomes type `Door`, ordinal 2 and the steps Field `panels`, Index 1,
// Child `Knob`. `out` is cleared first, and after an error it may hold a partly read target.
std::optional<std::string> ParseTarget(std::string_view text, TargetSyntax& out) {
    out = {};
    if (text.empty()) return std::string("an empty target");
    if (text[0] == '/') return ChildSteps(text.substr(1), out.steps);

    size_t i = 0;
    const size_t n = text.size();
    while (i < n && (NameChar(text[i]) || text[i] == ':')) ++i;
    out.type = std::string(text.substr(0, i));
    if (out.type.empty()) return Cat({"'", text, "' is not a target (Type.field or /Root/Child)"});
    if (i < n && text[i] == '#') {
        size_t start = ++i;
        while (i < n && Digit(text[i])) ++i;
        int k = 0;
        auto [p, ec] = std::from_chars(text.data() + start, text.data() + i, k);
        // Only digits were collected, so from_chars fails here on an empty run or on a number too
        // big for int; `#0` is refused by the last test.
        if (start == i || ec != std::errc() || p != text.data() + i || k < 1)
            return Cat({"'", text, "': #k counts components from 1"});
        out.ordinal = k;
    }
    while (i < n) {
        char c = text[i];
        if (c == '.') {
            size_t start = ++i;
            while (i < n && NameChar(text[i])) ++i;
            if (start == i) return Cat({"'", text, "': a field name must follow '.'"});
            out.steps.push_back({Step::Kind::Field, std::string(text.substr(start, i - start)), 0});
        } else if (c == '[') {
            // An index may follow a field or another index, so `grid[1][2]` is accepted, but
            // `Type[0]` is not.
            if (out.steps.empty() || out.steps.back().kind == Step::Kind::Child)
                return Cat({"'", text, "': an index [i] follows an array field"});
            size_t start = ++i;
            while (i < n && Digit(text[i])) ++i;
            size_t index = 0;
            auto [p, ec] = std::from_chars(text.data() + start, text.data() + i, index);
            if (start == i || ec != std::errc() || p != text.data() + i || i >= n || text[i] != ']')
                return Cat({"'", text, "': an index is written [0], [1]..."});
            ++i;
            out.steps.push_back({Step::Kind::Index, {}, index});
        } else if (c == '/') {
            if (out.steps.empty())
                return Cat({"'", text, "': children follow a field (Type.field/Child)"});
            // ChildSteps takes everything after the first slash, so later dots and brackets belong
            // to object names; setting `i` to `n` then ends the loop.
            if (auto err = ChildSteps(text.substr(i + 1), out.steps))
                return Cat({"'", text, "': ", *err});
            i = n;
        } else {
            return Cat({"'", text, "': unexpected '", std::string_view(&c, 1), "'"});
        }
    }
    if (out.steps.empty()) return Cat({"'", text, "' names a type, not a target (Type.field)"});
    return std::nullopt;
}

// Only a rough test of the word's start: `Door.open` passes, `1.5` and `-0.5` do not. A malformed
// word such as `a..b` passes too and gets its error from ParseTarget.
bool LooksLikeTarget(std::string_view text) {
    if (text.empty()) return false;
    if (text[0] == '/') return true;
    if (!(std::isalpha(static_cast<unsigned char>(text[0])) || text[0] == '_')) return false;
    return text.find('.') != std::string_view::npos;
}

// ---- numbers and texts --------------------------------------------------------------------

bool ParseInt(std::string_view text, int32_t& out) {
    // from_chars accepts a leading minus but no plus, so the plus is removed first.
    if (!text.empty() && text[0] == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    int64_t v = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || p != text.data() + text.size()) return false;
    // The value is read as 64 bits and then checked, so 2147483648 is refused instead of wrapping
    // round.
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
        return false;
    out = int32_t(v);
    return true;
}

bool ParseNumber(std::string_view text, double& out) {
    if (!text.empty() && text[0] == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    // Plain decimal forms only: from_chars would also take "inf" and "nan".
    for (char c : text)
        if (!(Digit(c) || c == '.' || c == '-' || c == 'e' || c == 'E' || c == '+')) return false;
    double v = 0;
    auto [p, ec] =
        std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
    // The whole word must be used up: `1-2` passes the character test, but reading stops at the
    // minus. `1e999` fails through `ec`.
    if (ec != std::errc() || p != text.data() + text.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

bool FloatsEqual(double a, double b) {
    // The scale is at least 1, so near zero the fixed 0.0001 dominates. At 1000 the tolerance is
    // about 0.0001 + 0.00048, so 1000 equals 1000.0005 but not 1000.001. A NaN equals nothing.
    const double scale = std::max({1.0, std::fabs(a), std::fabs(b)});
    return std::fabs(a - b) <= 1e-4 + 4 * double(FLT_EPSILON) * scale;
}

// Escapes just the two characters that SplitLine unescapes, so a text without line breaks reads
// back unchanged.
std::string Quote(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

std::string Cat(std::initializer_list<std::string_view> parts) {
    size_t n = 0;
    for (auto p : parts) n += p.size();
    std::string s;
    s.reserve(n);
    for (auto p : parts) s.append(p);
    return s;
}

// Bytes from 0x80 up pass through, which keeps UTF-8 readable; a tab becomes `\x09`. Backslashes
// are not doubled, so the result is for reading and cannot be turned back reliably.
std::string Printable(std::string_view text) {
    static const char* hex = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        // As a signed char, a byte from 0x80 up would be negative and be taken for a control byte.
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 0x20 && c != 0x7F) {
            out += ch;
        } else if (c == 0) {
            out += "\\0";
        } else if (c == '\n') {
            out += "\\n";
        } else {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string FormatFloat(double v) {
    char buf[64];
    // Narrowing to float first gives `0.1` for a float 0.1 widened to double, where the double's
    // own shortest form would show the rounding digits.
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, float(v));
    if (ec != std::errc()) return std::to_string(v);
    return std::string(buf, p);
}

}  // namespace app::scenario
