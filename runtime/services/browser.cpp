#include "runtime/services/browser.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <csignal>
#include <cstring>

extern char** environ;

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
    char program[] = "xdg-open";
    char* argv[] = {program, arg.data(), nullptr};
    // The opener is not waited for; the children are reaped by the system.
    std::signal(SIGCHLD, SIG_IGN);
    pid_t pid = 0;
    int err = posix_spawnp(&pid, program, nullptr, nullptr, argv, environ);
    if (err != 0) return std::string("could not start xdg-open: ") + std::strerror(err);
    return {};
}

}  // namespace runtime
