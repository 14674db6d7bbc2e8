// `include FILE [ARG...]`: a script's shared steps (the way through the menus to a level, a
// level's win) kept in one file and brought into each script that needs them, read before the
// script runs so that its command names are checked with the rest.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/scenario/language/parse.h"

namespace app::scenario {

namespace {

namespace fs = std::filesystem;

constexpr int kDeepest = 8;  // includes within includes; deeper is taken for a loop

std::string Where(const Line& line, const std::string& file) {
    return line.file.empty() ? file : line.file;
}

// `$k` replaced by argument k (from 1); `$$` is a `$`. A `$k` without its argument is an error.
std::optional<std::string> Substitute(const std::string& text, const std::vector<std::string>& args,
                                      std::string& out) {
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '$' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char next = text[i + 1];
        if (next == '$') {
            out += '$';
            ++i;
        } else if (next >= '1' && next <= '9') {
            const size_t k = size_t(next - '1');
            if (k >= args.size())
                return std::string("$") + next + " names no argument (the include gave " +
                       std::to_string(args.size()) + ")";
            out += args[k];
            ++i;
        } else {
            out += text[i];
        }
    }
    return std::nullopt;
}

std::optional<IncludeError> Expand(const std::vector<Line>& lines, const std::string& file,
                                   int depth, std::vector<Line>& out) {
    for (const Line& line : lines) {
        if (line.words[0].quoted || line.words[0].text != "include") {
            out.push_back(line);
            continue;
        }
        const std::string here = Where(line, file);
        auto fail = [&](std::string message) {
            return IncludeError{here, line.number, "include: " + std::move(message)};
        };
        if (line.words.size() < 2) return fail("the file to include is missing");
        if (depth >= kDeepest)
            return fail("includes nested more than " + std::to_string(kDeepest) +
                        " deep (a file that includes itself?)");
        fs::path path(line.words[1].text);
        if (path.is_relative()) path = fs::path(here).parent_path() / path;
        const std::string name = path.lexically_normal().string();
        std::error_code ec;
        if (fs::is_directory(name, ec)) return fail(name + " is a folder, not a file");
        std::ifstream in(name, std::ios::binary);
        std::stringstream text;
        if (in) text << in.rdbuf();
        if (!in || in.bad()) return fail("cannot read " + name);
        Script part;
        if (auto e = ParseScript(text.str(), name, part))
            return IncludeError{name, e->line, e->message};
        std::vector<std::string> args;
        for (size_t k = 2; k < line.words.size(); ++k) args.push_back(line.words[k].text);
        for (Line& inner : part.lines) {
            inner.file = name;
            for (Word& w : inner.words) {
                std::string replaced;
                if (auto e = Substitute(w.text, args, replaced))
                    return IncludeError{name, inner.number, Printable(*e)};
                w.text = std::move(replaced);
            }
        }
        if (auto e = Expand(part.lines, name, depth + 1, out)) return e;
    }
    return std::nullopt;
}

}  // namespace

std::optional<IncludeError> ExpandIncludes(Script& script) {
    std::vector<Line> out;
    if (auto e = Expand(script.lines, script.file, 0, out)) return e;
    script.lines = std::move(out);
    return std::nullopt;
}

}  // namespace app::scenario
