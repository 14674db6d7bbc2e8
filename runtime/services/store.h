#pragma once
// The runtime side of the preference store: a SQLite database file, or memory for unit tests.
//
// Reads and writes go to an in-memory image of the store; Commit() writes the changes since the
// last commit to the database in one transaction, so that a process killed at any moment leaves
// every key with its old or its new value. A file that is not a valid store is never replaced:
// Open() throws StoreError naming the file and what to do.
//
// One process at a time writes a store file: the image is read once, so a second writer would
// write its stale values back over the first one's. Open() refuses a file that another process
// has open, naming that process. Stores opened on one file inside one process share the hold.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace runtime {

class StoreError : public std::runtime_error {
  public:
    // What went wrong. Only NotAStore says that the file itself is wrong; the others leave a
    // valid store as it is, and the message never advises deleting it.
    enum class Kind {
        NotAStore,    // not a store, or a damaged one
        NotAFile,     // the path names a folder, a device or a pipe, not a file
        Linked,       // the file has more than one name (hard links)
        NewerFormat,  // a store of a newer vyk
        InUse,        // another process has the store open
        Locked,       // another program holds the database locked
        NoSpace,      // the disk is full, the quota or the file size limit is reached
        ReadOnly,     // a read-only folder, file or file system, or no permission
        InputOutput,  // the disk or the system failed otherwise
    };
    StoreError(Kind kind, std::string cause, const std::string& message)
        : std::runtime_error(message), kind_(kind), cause_(std::move(cause)) {}
    Kind kind() const { return kind_; }
    // The cause in a few words for the player ("the disk is full"); empty for NotAStore.
    const std::string& cause() const { return cause_; }

  private:
    Kind kind_;
    std::string cause_;
};

using StoreValue = std::variant<int32_t, float, std::string>;

class PrefStore {
  public:
    // In memory only: nothing is ever written to disk.
    static std::unique_ptr<PrefStore> InMemory();
    // Opens (creating when absent) the store file at path. Throws StoreError.
    static std::unique_ptr<PrefStore> Open(const std::string& path);

    ~PrefStore();
    PrefStore(const PrefStore&) = delete;
    PrefStore& operator=(const PrefStore&) = delete;

    // A typed read: the default when the key is absent or holds another type.
    int32_t GetInt(std::string_view key, int32_t def) const;
    float GetFloat(std::string_view key, float def) const;
    std::string GetString(std::string_view key, std::string_view def) const;
    std::optional<StoreValue> Get(std::string_view key) const;
    void SetInt(std::string_view key, int32_t v);
    void SetFloat(std::string_view key, float v);
    void SetString(std::string_view key, std::string_view v);
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // True when something changed since the last commit.
    bool Dirty() const;
    // Writes the changes since the last commit atomically. Throws StoreError when the disk
    // refuses; the changes are then kept and written by the next commit.
    void Commit();
    // Why the last commit failed; empty once a commit wrote everything.
    const std::optional<StoreError>& SaveFailure() const;
    // The file behind the store; empty in memory.
    const std::string& Path() const;
    // Every key and value, in key order (for tests and tools).
    const std::map<std::string, StoreValue, std::less<>>& Entries() const;

  private:
    PrefStore();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Where the store lives when no --prefs is given: $VYK_PREFS, else
// $XDG_DATA_HOME/vyk/prefs.db, else ~/.local/share/vyk/prefs.db.
std::string DefaultStorePath();

}  // namespace runtime
