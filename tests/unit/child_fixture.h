#pragma once
// Cases that need a process of their own: a private mount, a file size limit, another user.
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <fstream>
#include <functional>
#include <string>

namespace vyktest {

// What a child process reported, or why it could not set its case up.
struct ChildReport {
    bool skipped = false;
    std::string text;
};

// Runs fn in a child process, for limits, mounts and users that must not reach the test runner,
// and returns what fn returned; a report starting "skip: " says that this machine cannot make
// the case.
inline ChildReport InChild(const std::function<std::string()>& fn) {
    int fds[2];
    if (::pipe(fds) != 0) return {true, "no pipe"};
    const pid_t pid = ::fork();
    if (pid < 0) return {true, "no fork"};
    if (pid == 0) {
        ::close(fds[0]);
        std::string out;
        try {
            out = fn();
        } catch (const std::exception& e) {
            out = std::string("exception: ") + e.what();
        }
        for (size_t off = 0; off < out.size();) {
            const ssize_t n = ::write(fds[1], out.data() + off, out.size() - off);
            if (n <= 0) break;
            off += size_t(n);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        text.append(buf, size_t(n));
    }
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status)) return {false, "the child died: status " + std::to_string(status)};
    if (text.rfind("skip: ", 0) == 0) return {true, text.substr(6)};
    return {false, text};
}

// In a child: a tmpfs of `size` (mount's size= form) at dir, seen only by this process.
// Returns why not, or "".
inline std::string TinyDisk(const std::string& dir, const std::string& size = "64k") {
    if (::unshare(CLONE_NEWNS) != 0) {
        // Not root: a user namespace of its own may still mount.
        const uid_t uid = ::geteuid();
        const gid_t gid = ::getegid();
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return "no mount namespace";
        const auto put = [](const char* file, const std::string& text) {
            std::ofstream(file) << text;
        };
        put("/proc/self/setgroups", "deny");
        put("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1");
        put("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return "no private /";
    const std::string options = "size=" + size;
    if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, options.c_str()) != 0) return "no tmpfs";
    return "";
}

// Fills the disk that holds dir until it refuses (in dir/filler).
inline void FillDisk(const std::string& dir) {
    std::ofstream out(dir + "/filler", std::ios::binary);
    const std::string block(1024, 'f');
    for (int i = 0; i < 1 << 16 && out.write(block.data(), block.size()); ++i) out.flush();
}

}  // namespace vyktest
