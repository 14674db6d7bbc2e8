#include "runtime/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace runtime {

int CreateNewFile(const std::string& path, unsigned mode) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode_t(mode));
}

int CreateTemporaryBeside(const std::string& path, std::string& tmp) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        tmp =
            path + ".tmp" + std::to_string(::getpid()) + "." + std::to_string(counter.fetch_add(1));
        const int fd = CreateNewFile(tmp, 0644);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

bool ReplaceFile(const std::string& path, const void* data, size_t size) {
    std::string tmp;
    const int fd = CreateTemporaryBeside(path, tmp);
    if (fd < 0) return false;
    const auto* p = static_cast<const unsigned char*>(data);
    bool ok = true;
    for (size_t done = 0; ok && done < size;) {
        const ssize_t n = ::write(fd, p + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += size_t(n);
    }
    ok = ok && ::fsync(fd) == 0;
    int err = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) ok = false, err = errno;
    if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) ok = false, err = errno;
    if (!ok) {
        ::unlink(tmp.c_str());
        errno = err;
    }
    return ok;
}

int OpenForAppend(const std::string& path, unsigned mode) {
    return ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC,
                  mode_t(mode));
}

bool ReadRegularFile(const std::string& path, size_t most, std::vector<unsigned char>& out,
                     std::string& why, size_t* size) {
    out.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        why = errno == ELOOP ? "a symbolic link" : std::strerror(errno);
        return false;
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        why = std::strerror(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        why = "not a regular file";
        return false;
    }
    if (size) *size = size_t(st.st_size);
    if (st.st_size < 0 || uint64_t(st.st_size) > most) {
        why = "too large";
        return false;
    }
    out.resize(size_t(st.st_size));
    size_t done = 0;
    while (done < out.size()) {
        const ssize_t n = ::read(fd, out.data() + done, out.size() - done);
        if (n < 0 && (errno == EINTR)) continue;
        if (n <= 0) break;
        done += size_t(n);
    }
    if (done != out.size()) {
        why = "the file changed while it was read";
        out.clear();
        return false;
    }
    return true;
}

}  // namespace runtime
