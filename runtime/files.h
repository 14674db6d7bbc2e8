#pragma once
// The game's own file access. What it writes (caches, logs, screenshots, a new store) never goes
// through a symbolic link and never takes over a file that is already there. What it reads
// (scripts, scene files, stores, caches: often handed over by a user) is looked at before it is
// read: only a regular file is read as a file, a folder where a folder is asked, a named pipe or
// a device is never opened for reading (it may never end), and a file is read only up to a cap.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace runtime {

// Creates a new file for writing (O_CREAT | O_EXCL | O_NOFOLLOW): fails on anything already at
// the path, a link included. The descriptor, or -1 with errno set.
int CreateNewFile(const std::string& path, unsigned mode = 0644);

// Creates a new temporary file beside `path` (a name of its own in this process, tried afresh
// when one is taken) and returns its descriptor, with its name in `tmp`; -1 with errno set.
int CreateTemporaryBeside(const std::string& path, std::string& tmp);

// Writes the bytes to a new temporary file beside `path`, flushes them to the disk and renames
// the file into place: a reader never sees half a file, and a link at `path` is replaced, not
// followed. False (with nothing left behind and errno set) when any of it fails.
bool ReplaceFile(const std::string& path, const void* data, size_t size);

// Opens a file for appending, created when missing, without following a link at the path;
// -1 with errno set.
int OpenForAppend(const std::string& path, unsigned mode = 0644);

// What a file of this mode is, for a message: "a folder", "a named pipe (FIFO)", "a character
// device", "a block device", "a socket", "a symbolic link" or "a file".
std::string KindOfFile(mode_t mode);

// Why path is not a regular file ("does not exist", "is a folder, not a file", "is a named pipe
// (FIFO), not a file"...), following links; nothing when it is one.
std::optional<std::string> NotARegularFile(const std::string& path);

// Why path is not a folder ("does not exist", "is a file, not a folder"...); nothing when it is.
std::optional<std::string> NotAFolder(const std::string& path);

// Reads the whole regular file at path, of at most maxBytes, into out. Returns why it cannot
// (as NotARegularFile says, "is 20 MiB, over the limit of 16 MiB", or the system's reason).
// Never blocks: a pipe or device is refused before anything is read.
// With Links::Refuse a symbolic link at path is refused ("is a symbolic link, not a file")
// instead of followed: for the game's own files, which nobody should point elsewhere.
enum class Links { Follow, Refuse };
std::optional<std::string> ReadCappedFile(const std::string& path, uint64_t maxBytes,
                                          std::string& out, Links links = Links::Follow);

// A size for a message: "512 bytes", "3 KiB", "16 MiB".
std::string SizeText(uint64_t bytes);

}  // namespace runtime
