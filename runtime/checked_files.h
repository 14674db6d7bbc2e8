#pragma once
// The files a user hands the game (scripts, scene files, stores, caches) are checked for what
// they are before they are read: only a regular file is read as a file, and a folder where a
// folder is asked. A named pipe or a device is never opened for reading (it may never end),
// and a file is read only up to a cap.
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

namespace runtime {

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
std::optional<std::string> ReadCappedFile(const std::string& path, uint64_t maxBytes,
                                          std::string& out);

// A size for a message: "512 bytes", "3 KiB", "16 MiB".
std::string SizeText(uint64_t bytes);

}  // namespace runtime
