// The scene library: finds the files of a folder, compiles each once, and builds copies.
#include "runtime/scene/files.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "runtime/files.h"
#include "runtime/scene/loader.h"

namespace runtime {

namespace fs = std::filesystem;
using scene::CDoc;
using scene::Problem;

namespace {

// A file name the library may open: a plain name, never a path out of the folder.
bool PlainName(std::string_view name) {
    return !name.empty() && name.size() <= 200 && name.find('/') == name.npos &&
           name.find('\\') == name.npos && name.find('\0') == name.npos && name[0] != '.';
}

std::string Join(const std::vector<Problem>& problems) {
    std::string out;
    for (const Problem& p : problems) {
        if (!out.empty()) out += '\n';
        out += p.Text();
    }
    return out;
}

// Files larger than this are refused: no scene comes near it.
constexpr std::uintmax_t kMaxFileSize = 256u << 20;

class FileTemplate;

}  // namespace

namespace scene {

// The state shared by a library, the scene sources it gave out and its templates.
struct Library : std::enable_shared_from_this<Library> {
    struct Entry {
        bool done = false;
        bool compiling = false;
        bool closed = false;
        std::shared_ptr<const CDoc> doc;
        // The doc with its copies of templates written out, for building: made at the first
        // build, not at the check.
        std::shared_ptr<const CDoc> flat;
        std::vector<Problem> problems;
        // Its problems and those of every template it names, directly or not.
        std::vector<Problem> closure;
    };

    std::string dir;
    std::map<std::string, std::string, std::less<>> texts;
    std::map<std::string, Entry, std::less<>> scenes, templates;
    std::map<std::string, std::weak_ptr<const host::TemplateSource>, std::less<>> sources;
    // The templates being compiled, outermost first: one that places a template on this list
    // places itself.
    std::vector<std::string> compiling;
    // Set when a chain of templates being compiled grew past kMaxTemplateDepth, with the error
    // the outermost of them gets; the others are compiled afresh when next asked for, each on
    // its own, since how deep their own chains go was not found out.
    bool cut = false;
    std::string cutWhy;
    // How deep the templates being compiled are placed, added up: where the objects of the
    // innermost one begin.
    int nesting = 0;

    static std::string Chain(const std::vector<std::string>& names) {
        std::string out;
        for (const std::string& n : names) out += (out.empty() ? "" : " -> ") + n;
        return "templates placed more than " + std::to_string(scene::kMaxTemplateDepth) +
               " deep: " + out;
    }
    std::string Nested(const std::string& name) const {
        std::string out;
        for (const std::string& n : compiling) out += n + " -> ";
        return "objects nested more than " + std::to_string(scene::kMaxObjectDepth) +
               " deep with the templates placed: " + out + name;
    }
    void Cut(std::string why) {
        if (compiling.empty()) return;  // from a scene: the error is the scene's own
        cut = true;
        cutWhy = std::move(why);
    }

    std::string Display(const std::string& rel) const {
        return dir.empty() ? rel : dir + "/" + rel;
    }

    // Anything but a folder under the name counts as there: a pipe or a device is then refused
    // by Read with what it is, rather than reported missing.
    bool Exists(const std::string& rel) const {
        if (texts.count(rel)) return true;
        std::error_code ec;
        const auto st = fs::status(Display(rel), ec);
        return !ec && fs::exists(st) && !fs::is_directory(st);
    }

    std::optional<std::string> Read(const std::string& rel, std::string& why) const {
        if (auto it = texts.find(rel); it != texts.end()) return it->second;
        std::string text;
        if (auto bad = ReadCappedFile(Display(rel), kMaxFileSize, text)) {
            why = "the file " + *bad + "; give a JSON file";
            return std::nullopt;
        }
        return text;
    }

    Entry& Get(bool isTemplate, const std::string& name) {
        auto& table = isTemplate ? templates : scenes;
        Entry& e = table[name];
        if (e.done) return e;
        e.done = true;
        const std::string rel = (isTemplate ? "templates/" : "") + name + ".json";
        std::string why;
        auto text = Read(rel, why);
        auto doc = std::make_shared<CDoc>();
        if (!text) {
            e.problems.push_back({Display(rel), 0, why});
        } else {
            scene::CompileEnv env;
            env.templateExists = [this](std::string_view t) {
                return PlainName(t) && Exists("templates/" + std::string(t) + ".json");
            };
            env.templateDoc = [this](std::string_view t, std::string& why, int depth) {
                return Placed(std::string(t), why, depth);
            };
            env.templateNames = [this] { return TemplateNames(); };
            if (isTemplate) compiling.push_back(name);
            e.compiling = isTemplate;
            try {
                scene::Compile(Display(rel), *text, isTemplate, env, *doc, e.problems);
            } catch (...) {
                e.compiling = false;
                if (isTemplate) compiling.pop_back();
                if (compiling.empty()) cut = false;
                throw;
            }
            e.compiling = false;
            if (isTemplate) compiling.pop_back();
            if (cut && !compiling.empty()) {
                e = Entry{};
                return e;
            }
            cut = false;
        }
        e.doc = std::move(doc);
        return e;
    }

    // A template's checked form for a copy placed in another file.
    std::shared_ptr<const CDoc> Placed(const std::string& name, std::string& why, int depth) {
        if (auto it = templates.find(name); it != templates.end() && it->second.compiling) {
            std::string chain;
            for (auto c = std::find(compiling.begin(), compiling.end(), name); c != compiling.end();
                 ++c)
                chain += *c + " -> ";
            why = "templates place each other: " + chain + name;
            return nullptr;
        }
        if (cut) {
            why = cutWhy;
            return nullptr;
        }
        if (compiling.size() >= scene::kMaxTemplateDepth) {
            std::vector<std::string> names = compiling;
            names.push_back(name);
            cut = true;
            cutWhy = why = Chain(names);
            return nullptr;
        }
        if (nesting + depth + 1 > scene::kMaxObjectDepth) {
            why = Nested(name);
            Cut(why);
            return nullptr;
        }
        Entry* placed = nullptr;
        {
            struct Back {
                int& nesting;
                int depth;
                ~Back() { nesting -= depth; }
            } back{nesting += depth, depth};
            placed = &Get(true, name);
        }
        Entry& e = *placed;
        if (cut) {
            why = cutWhy;
            return nullptr;
        }
        if (!e.problems.empty()) return nullptr;
        // Compiled before: its chain is known. Longer than the limit with this file's own
        // templates: named from the outermost, along the template's longest chain.
        if (compiling.size() + 1 + size_t(e.doc->depth) > scene::kMaxTemplateDepth) {
            std::vector<std::string> names = compiling;
            std::string next = name;
            while (!next.empty() && names.size() <= scene::kMaxTemplateDepth) {
                names.push_back(next);
                auto it = templates.find(next);
                next = it != templates.end() && it->second.doc ? it->second.doc->deepest : "";
            }
            why = Chain(names);
            // Too long from the outermost template being compiled, not from this file: the
            // error is the outermost's, the others are compiled again on their own.
            Cut(why);
            return nullptr;
        }
        if (nesting + depth + e.doc->height > scene::kMaxObjectDepth) {
            why = Nested(name);
            Cut(why);
            return nullptr;
        }
        return e.doc;
    }

    std::vector<std::string> TemplateNames() const {
        std::vector<std::string> out;
        std::error_code ec;
        for (fs::directory_iterator it(Display("templates"), ec), end; !ec && it != end;
             it.increment(ec))
            if (it->path().extension() == ".json") out.push_back(it->path().stem().string());
        for (const auto& [rel, text] : texts)
            if (rel.rfind("templates/", 0) == 0 && rel.size() > 15)
                out.push_back(rel.substr(10, rel.size() - 15));
        return out;
    }

    // The problems of the templates a doc names, and of those they name (a walk of its own,
    // however long the chains).
    void TemplateProblems(const CDoc& doc, std::set<std::string>& seen, std::vector<Problem>& out) {
        std::vector<std::string> next(doc.templates.rbegin(), doc.templates.rend());
        while (!next.empty()) {
            const std::string t = std::move(next.back());
            next.pop_back();
            if (!seen.insert(t).second) continue;
            Entry& e = Get(true, t);
            out.insert(out.end(), e.problems.begin(), e.problems.end());
            if (e.doc) next.insert(next.end(), e.doc->templates.rbegin(), e.doc->templates.rend());
        }
    }

    // What stops a file from loading; worked out once.
    Entry& Loadable(bool isTemplate, const std::string& name) {
        Entry& e = Get(isTemplate, name);
        if (!e.closed) {
            e.closed = true;
            e.closure = e.problems;
            std::set<std::string> seen;
            if (isTemplate) seen.insert(name);
            TemplateProblems(*e.doc, seen, e.closure);
        }
        return e;
    }

    std::vector<host::Ref<host::GameObject>> Build(const CDoc& doc, std::vector<Problem>& problems,
                                                   std::vector<Problem>* needs = nullptr) {
        scene::BuildEnv env;
        env.templateFor = [this](std::string_view name) { return TemplateFor(name); };
        env.needs = needs;
        return scene::Build(doc, env, problems);
    }

    const CDoc& Flat(Entry& e) {
        if (!e.flat) e.flat = scene::Flat(e.doc);
        return *e.flat;
    }

    host::Template TemplateFor(std::string_view name);
};

}  // namespace scene

struct SceneLibrary::Impl : scene::Library {};

namespace {

using scene::Library;

class FileTemplate final : public host::TemplateSource {
  public:
    FileTemplate(std::shared_ptr<Library> lib, std::string name)
        : lib_(std::move(lib)), name_(std::move(name)) {}

    host::Ref<host::GameObject> Build() const override {
        auto& e = lib_->Loadable(true, name_);
        if (!e.closure.empty()) throw SceneError(Join(e.closure));
        std::vector<Problem> problems;
        std::vector<host::Ref<host::GameObject>> roots;
        {
            Lifecycle::Hold hold;
            roots = lib_->Build(lib_->Flat(e), problems);
        }
        if (!problems.empty()) throw SceneError(Join(problems));
        return roots.empty() ? nullptr : roots.front();
    }
    std::string Name() const override { return name_; }

  private:
    std::shared_ptr<Library> lib_;
    std::string name_;
};

}  // namespace

host::Template scene::Library::TemplateFor(std::string_view name) {
    auto it = sources.find(name);
    if (it != sources.end())
        if (auto s = it->second.lock()) return host::Template(std::move(s));
    auto s = std::make_shared<const FileTemplate>(shared_from_this(), std::string(name));
    sources[std::string(name)] = s;
    return host::Template(std::move(s));
}

SceneLibrary::SceneLibrary(std::string dir) : impl_(std::make_shared<Impl>()) {
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    impl_->dir = std::move(dir);
}
SceneLibrary::~SceneLibrary() = default;

const std::string& SceneLibrary::dir() const {
    return impl_->dir;
}

void SceneLibrary::SetText(const std::string& relativePath, std::string text) {
    impl_->texts[relativePath] = std::move(text);
}

SceneSource SceneLibrary::Source() {
    return [impl = impl_](int, const std::string& name) -> bool {
        if (!PlainName(name) || !impl->Exists(name + ".json")) return false;
        auto& e = impl->Loadable(false, name);
        if (!e.closure.empty()) throw SceneError(Join(e.closure));
        std::vector<Problem> problems;
        // The World holds lifecycle calls back during a scene switch; holding here as well
        // keeps a direct call just as safe.
        {
            Lifecycle::Hold hold;
            impl->Build(impl->Flat(e), problems);
        }
        if (!problems.empty()) throw SceneError(Join(problems));
        return true;
    };
}

host::Template SceneLibrary::FindTemplate(std::string_view name) {
    std::string n(name);
    if (!PlainName(n) || !impl_->Exists("templates/" + n + ".json")) return {};
    auto& e = impl_->Loadable(true, n);
    if (!e.closure.empty()) throw SceneError(Join(e.closure));
    return impl_->TemplateFor(n);
}

std::string SceneLibrary::Describe(const std::string& name) {
    const bool isTemplate = name.rfind("templates/", 0) == 0;
    const std::string stem = isTemplate ? name.substr(10) : name;
    const std::string rel = name + ".json";
    if (!PlainName(stem) || !impl_->Exists(rel))
        throw SceneError(impl_->Display(rel) + ":0: no such file");
    auto& e = impl_->Loadable(isTemplate, stem);
    if (!e.closure.empty()) throw SceneError(Join(e.closure));
    return scene::Describe(impl_->Flat(e));
}

SceneLibrary::CheckReport SceneLibrary::Check() {
    // The files: those of the folder and those given as text, by name.
    std::set<std::string> sceneNames, templateNames;
    auto collect = [](const std::string& folder, std::set<std::string>& out) {
        std::error_code ec;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            // Every name but a folder's: a pipe or a device is reported, not passed over.
            std::error_code ec2;
            if (it->is_directory(ec2)) continue;
            const fs::path& p = it->path();
            if (p.extension() == ".json" && PlainName(p.stem().string()))
                out.insert(p.stem().string());
        }
    };
    collect(impl_->dir.empty() ? "." : impl_->dir, sceneNames);
    collect(impl_->Display("templates"), templateNames);
    for (const auto& [rel, text] : impl_->texts) {
        std::string_view r = rel;
        bool isTemplate = r.rfind("templates/", 0) == 0;
        if (isTemplate) r.remove_prefix(10);
        if (r.size() <= 5 || r.substr(r.size() - 5) != ".json") continue;
        std::string stem(r.substr(0, r.size() - 5));
        if (PlainName(stem)) (isTemplate ? templateNames : sceneNames).insert(stem);
    }

    CheckReport report;
    report.scenes = int(sceneNames.size());
    report.templates = int(templateNames.size());

    std::unique_ptr<World> scratch;
    if (!World::CurrentOrNull()) scratch = std::make_unique<World>();
    // Everything built is destroyed before the hold ends: nothing is left for the lifecycle to
    // start.
    Lifecycle::Hold hold;
    auto check = [&](bool isTemplate, const std::string& name) {
        auto& e = impl_->Get(isTemplate, name);
        std::vector<Problem> problems = e.problems, needs;
        try {
            for (auto& root : impl_->Build(*scene::Flat(e.doc), problems, &needs))
                host::GameObject::DestroyImmediate(root);
        } catch (const std::exception& ex) {
            problems.push_back({e.doc->file, 0, std::string("building failed: ") + ex.what()});
        }
        // A file that does not build has no needs worth naming yet.
        if (problems.size() == e.problems.size())
            problems.insert(problems.end(), needs.begin(), needs.end());
        for (const Problem& p : problems) report.errors.push_back(p.Text());
    };
    for (const auto& s : sceneNames) check(false, s);
    for (const auto& t : templateNames) check(true, t);
    return report;
}

std::vector<std::string> SceneLibrary::CheckAll() {
    return Check().errors;
}

std::string DefaultSceneDir() {
    if (const char* env = std::getenv("VYK_SCENES"); env && *env) return env;
    std::error_code ec;
    const std::string source = std::string(VYK_SOURCE_DIR) + "/scenes";
    if (fs::is_directory(source, ec)) return source;
    // An installed binary: bin/vyk with share/vyk/scenes, or scenes next to the executable.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        for (const fs::path& p : {exe.parent_path() / "scenes",
                                  exe.parent_path().parent_path() / "share" / "vyk" / "scenes"}) {
            if (fs::is_directory(p, ec)) return p.string();
        }
    }
    return source;
}

}  // namespace runtime
