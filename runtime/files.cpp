/*
 * Creates, replaces, appends to and reads files through POSIX calls. ReplaceFile writes to a name
 * from CreateTemporaryBeside, which opens it through CreateNewFile, and then renames the finished
 * copy over the target. ReadCappedFile opens first, judges the open descriptor and only then
 * reads. The writing side reports through errno, while the checks and the reader return a phrase
 * that follows the path in a message, with nothing meaning success. The only state kept between
 * calls is the atomic counter for temporary names.
 */
#include "runtime/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace runtime {

int CreateNewFile(const std::string& path, unsigned mode) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode_t(mode));
}

int CreateTemporaryBeside(const std::string& path, std::string& tmp) {
    // The process id keeps two processes apart, and the atomic counter keeps two threads of one
    // process apart.
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        tmp =
            path + ".tmp" + std::to_string(::getpid()) + "." + std::to_string(counter.fetch_add(1));
        const int fd = CreateNewFile(tmp, 0644);
        // Only a taken name is worth another try; any other error, such as a missing folder, would
        // come back for each name.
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
        // A signal before any byte was written is no failure. A short write is none either: the
        // loop goes on from done.
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += size_t(n);
    }
    // The bytes must reach the disk before the rename, or a crash could leave the final name on an
    // incomplete file.
    ok = ok && ::fsync(fd) == 0;
    // The first error is saved here, since close and unlink may overwrite errno.
    int err = ok ? 0 : errno;
    // The descriptor is closed whether or not the writing worked. A failing close can report a
    // late write error, so it stops the rename too.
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

namespace {

std::string Missing(int err) {
    if (err == ENOENT) return "does not exist";
    if (err == ENOTDIR) return "does not exist (a part of its path is not a folder)";
    return std::string("cannot be examined: ") + std::strerror(err);
}

}  // namespace

std::string KindOfFile(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a named pipe (FIFO)";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISLNK(mode)) return "a symbolic link";
    return "a file";
}

std::optional<std::string> NotARegularFile(const std::string& path) {
    struct stat st {};
    // stat follows links, so a link to a regular file passes, and a dangling link reads as "does
    // not exist".
    if (::stat(path.c_str(), &st) != 0) return Missing(errno);
    if (S_ISREG(st.st_mode)) return std::nullopt;
    return "is " + KindOfFile(st.st_mode) + ", not a file";
}

std::optional<std::string> NotAFolder(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return Missing(errno);
    if (S_ISDIR(st.st_mode)) return std::nullopt;
    return "is " + KindOfFile(st.st_mode) + ", not a folder";
}

std::optional<std::string> ReadCappedFile(const std::string& path, uint64_t maxBytes,
                                          std::string& out, Links links) {
    out.clear();
    // Non-blocking, so that opening a named pipe with no writer returns at once; what was
    // opened is then looked at before a byte is read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY |
                                            (links == Links::Refuse ? O_NOFOLLOW : 0));
    if (fd < 0) {
        const int err = errno;
        // With O_NOFOLLOW, open reports a link at the end of the path as ELOOP.
        if (err == ELOOP && links == Links::Refuse) return "is a symbolic link, not a file";
        if (err == ENOENT || err == ENOTDIR) return Missing(err);
        return std::string("cannot be opened: ") + std::strerror(err);
    }
    // Closes the descriptor on every return below.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    // Asks the descriptor, not the path, so the file examined is the file read even if the path is
    // replaced in between.
    if (::fstat(fd, &st) != 0) return std::string("cannot be examined: ") + std::strerror(errno);
    if (!S_ISREG(st.st_mode)) return "is " + KindOfFile(st.st_mode) + ", not a file";
    const auto tooLarge = [&] {
        return "grew past the limit of " + SizeText(maxBytes) + " while it was read";
    };
    if (uint64_t(st.st_size) > maxBytes) {
        // With a cap of 16777216 bytes, a file of 16777217 would otherwise be "16 MiB, over the
        // limit of 16 MiB".
        const uint64_t size = uint64_t(st.st_size);
        // In bytes where the rounded sizes would read the same.
        const bool close = SizeText(size) == SizeText(maxBytes);
        return "is " + (close ? std::to_string(size) + " bytes" : SizeText(size)) +
               ", over the limit of " +
               (close ? std::to_string(maxBytes) + " bytes" : SizeText(maxBytes));
    }
    // The size may change while it is read: read to the end, but never past the cap.
    out.resize(size_t(st.st_size));
    size_t got = 0;
    for (;;) {
        // The buffer is full but the end is not yet seen. It may grow to one byte past the cap,
        // and that byte is the proof of excess: with a cap of 100 and a file of 100, the buffer
        // becomes 101 and the next read returns 0.
        if (got == out.size()) {
            if (out.size() > maxBytes) return tooLarge();
            out.resize(std::min<uint64_t>(maxBytes + 1, out.size() + 65536));
        }
        const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::string("cannot be read: ") + std::strerror(errno);
        if (n == 0) break;
        got += size_t(n);
    }
    // Drops the unused tail, also when the file shrank while it was read.
    out.resize(got);
    if (got > maxBytes) return tooLarge();
    return std::nullopt;
}

std::string SizeText(uint64_t bytes) {
    // A unit is kept until there are ten of the next, so rounding down loses less than a tenth:
    // 10239 stays in bytes, 10240 becomes "10 KiB".
    if (bytes < 1024 * 10) return std::to_string(bytes) + " bytes";
    if (bytes < (uint64_t(10) << 20)) return std::to_string(bytes >> 10) + " KiB";
    if (bytes < (uint64_t(10) << 30)) return std::to_string(bytes >> 20) + " MiB";
    return std::to_string(bytes >> 30) + " GiB";
}

}  // namespace runtime
