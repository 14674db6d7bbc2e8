#pragma once
// The text of scenario scripts: lines of blank-separated words, quoted texts, targets and
// numbers. Nothing here touches a World; app/scenario/language/scenario.h plays what this reads.
//
// A line is a command and its arguments. `#` at the start of a word begins a comment, except
// `#` followed by a digit, which is a word of its own (`expect scene #2`); inside a word
// (`Type#2.field`) or a quoted text it is an ordinary character. A quoted text is a whole
// argument: `"..."` with `\"` and `\\` as its only escapes.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app::scenario {

struct Word {
    std::string text;
    bool quoted = false;
};

struct Line {
    int number = 0;    // from 1
    std::string file;  // the file it was read from, when `include` brought it in; else empty
    std::vector<Word> words;
};

struct Script {
    std::string file;
    std::vector<Line> lines;  // blank and comment-only lines left out
};

struct ParseError {
    int line = 0;
    std::string message;
};

// Splits one line into words. Returns the error instead when the line cannot be read.
std::optional<std::string> SplitLine(std::string_view text, std::vector<Word>& out);
// Reads a whole script; the first error stops it.
std::optional<ParseError> ParseScript(std::string_view text, std::string file, Script& out);

// Puts the lines of every `include FILE [ARG...]` in its place (app/scenario/language/include.cpp):
// FILE from the folder of the file that names it, `$1`..`$9` in its words replaced by the ARGs. The
// error names the file and line of the `include` that cannot be followed.
struct IncludeError {
    std::string file;
    int line = 0;
    std::string message;
};
std::optional<IncludeError> ExpandIncludes(Script& script);

// ---- targets ------------------------------------------------------------------------------

// One step of a target after its start: `.name` (a field, a static instance or a handler),
// `[i]` (an array element) or `/Name` (a child object by name).
struct Step {
    enum class Kind { Field, Index, Child };
    Kind kind = Kind::Field;
    std::string name;  // Field, Child
    size_t index = 0;  // Index

    friend bool operator==(const Step&, const Step&) = default;
};

// `Type[#k]{.name|[i]}...{/Name}...` or `/Root{/Name}...`.
struct TargetSyntax {
    std::string type;  // empty: a path from a root object, whose first step names the root
    int ordinal = 0;   // k of `Type#k`, from 1; 0 when not given (the first)
    std::vector<Step> steps;

    friend bool operator==(const TargetSyntax&, const TargetSyntax&) = default;
};

// Reads a target; the error says what is wrong with it.
std::optional<std::string> ParseTarget(std::string_view text, TargetSyntax& out);
// Whether a bare word is meant as a target (starts with '/' or holds a '.' after a name).
bool LooksLikeTarget(std::string_view text);

// ---- numbers and texts --------------------------------------------------------------------

// A decimal integer that fits 32 bits, with an optional sign.
bool ParseInt(std::string_view text, int32_t& out);
// A finite decimal number ("3", "-0.25", "1e-3").
bool ParseNumber(std::string_view text, double& out);
// Floats compare within 0.0001, plus the rounding of a 32-bit float at that size (a float
// cannot tell 1000 from 1000.0001).
bool FloatsEqual(double a, double b);
// A text as a script writes it: in quotes, with its escapes.
std::string Quote(std::string_view text);
// The parts joined (appending, which also keeps GCC's -Wrestrict quiet at -O3).
std::string Cat(std::initializer_list<std::string_view> parts);
// The text with its control bytes escaped, for messages: a NUL as \0, a line break as \n,
// others as \xNN. A script's words may hold any byte; a message must not carry them raw.
std::string Printable(std::string_view text);
// A number as messages show it: the shortest form that reads back to the same float.
std::string FormatFloat(double v);

}  // namespace app::scenario
