#include "runtime/services/browser.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;
#endif

#include <cctype>
#include <csignal>
#include <cstring>

#ifdef __EMSCRIPTEN__
// In a page: a new tab, which cannot reach back into the game's page. 0 without a window (Node).
// clang-format off
EM_JS(int, vyk_open_in_tab, (const char* url), {
    if (typeof window == 'undefined' || !window.open) return 0;
    window.open(UTF8ToString(url), '_blank', 'noopener,noreferrer');
    return 1;
});
// clang-format on
#endif

namespace runtime {

bool IsOpenableUrl(std::string_view url) {
    size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    // The scheme starts with a letter: an address can never be read as an option ("-x").
    if (!std::isalpha(static_cast<unsigned char>(url[0]))) return false;
    for (size_t i = 0; i < colon; ++i) {
        unsigned char c = static_cast<unsigned char>(url[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
    }
    if (colon + 1 >= url.size()) return false;
    for (char ch : url) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (c <= ' ' || c == 0x7f) return false;
    }
    return true;
}

std::string OpenInBrowser(std::string_view url) {
    if (!IsOpenableUrl(url)) return "not an address to open: " + std::string(url);
    std::string arg(url);
#ifdef __EMSCRIPTEN__
    // A page would run a script address in its own name: only the web and the stores.
    std::string scheme = arg.substr(0, arg.find(':'));
    for (char& c : scheme) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (scheme != "http" && scheme != "https" && scheme != "market" && scheme != "itms-apps")
        return "not an address a page opens: " + arg;
    if (!vyk_open_in_tab(arg.c_str())) return "no browser window to open " + arg + " in";
    return {};
#else
    char program[] = "xdg-open";
    char* argv[] = {program, arg.data(), nullptr};
    // The opener is not waited for; the children are reaped by the system.
    std::signal(SIGCHLD, SIG_IGN);
    pid_t pid = 0;
    int err = posix_spawnp(&pid, program, nullptr, nullptr, argv, environ);
    if (err != 0) return std::string("could not start xdg-open: ") + std::strerror(err);
    return {};
#endif
}

}  // namespace runtime
