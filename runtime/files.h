#pragma once
// Files the game writes and reads for itself (caches, logs, screenshots): never through a
// symbolic link, never a file that is already there when a new one is meant, and never a FIFO
// or a device when a file is meant.
#include <cstddef>
#include <string>
#include <vector>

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

// Reads a regular file of at most `most` bytes from `offset` on: opened without following a link
// and without blocking (a FIFO or a device is refused before anything is read), its size asked
// of the open file before reading. `size` gets the file's whole size. False with `why` set when
// the file is missing, not a regular file, too large or unreadable.
bool ReadRegularFile(const std::string& path, size_t most, std::vector<unsigned char>& out,
                     std::string& why, size_t* size = nullptr);

}  // namespace runtime
