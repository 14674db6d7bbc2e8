// The preference store: an in-memory image of every key, written to SQLite on Commit().
//
// Durability: the database runs in WAL mode with synchronous=NORMAL. A commit appends its pages
// to the write-ahead log without an fsync, so it is cheap enough for the end of every frame. What
// was written is in the kernel's cache the moment write() returns, so a killed process loses
// nothing that committed, and a commit cut short is ignored when the log is next read (its
// closing frame is missing): every key has its old or its new value. A power cut may lose the
// last commits since a checkpoint, but never breaks the file.
//
// Folding the log back into the file (a checkpoint) costs two fsyncs, milliseconds; it runs on a
// thread of the store with its own connection so that no commit waits for it.
//
// A new store is built under a temporary name and linked into place complete, so the path
// holds either nothing or a full store, even when the first run is killed half-way; the
// temporary files of a run killed half-way are cleared by the next one. Anything already at the
// path is only read until it is known to be ours; it is never modified.
//
// One process writes a store at a time: it holds a POSIX lock on "<store>.lock" for as long as
// the store is open, and a second process is refused with the first one's name. Failures of the
// disk or the system (full, read-only, locked) are told apart from a file that is not a store,
// and only the latter is called damaged.
#include "runtime/services/store.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <pwd.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <bit>
#include <cctype>
#include <cerrno>
#include <cfloat>
#include <charconv>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "runtime/files.h"

namespace runtime {
namespace {

// Marks the database header as ours ("vyk1"), so a foreign SQLite file is told apart at once.
constexpr int32_t kApplicationId = 0x76796b31;
constexpr const char* kFormatName = "vyk-prefs";
constexpr int64_t kFormatVersion = 1;
// Opening may wait for another process recovering the log; a commit should not stall a frame
// for long, so it waits less and reports the lock instead. Locks are tried again every 100 us
// (SQLite's own timeout sleeps in steps of up to 100 ms).
constexpr int kOpenBusyMs = 2000;
constexpr int kCommitBusyMs = 100;
// Log size (in pages) that wakes the checkpoint thread. The log only starts over once a
// checkpoint caught up with the last commit; when commits come faster than checkpoints and the
// log passed kRestartPages, the thread holds the writers off for the last few pages.
constexpr int kCheckpointPages = 500;
constexpr int kRestartPages = 1000;

// How a value is tagged in the prefs table.
enum Kind : int64_t { kInt = 0, kFloat = 1, kString = 2 };

// The two tables exactly as a store is made with them: a stored definition that differs in
// anything (a collation, a type) would change what the store does with our keys.
constexpr const char* kMetaTable =
    "CREATE TABLE vyk_meta(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID";
constexpr const char* kPrefsTable =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)"
    " WITHOUT ROWID";
std::string Schema() {
    return std::string(kMetaTable) +
           ";INSERT INTO vyk_meta(key, value) VALUES('format', 'vyk-prefs'), ('version', 1);" +
           kPrefsTable + ";PRAGMA application_id = 1987668785;";
}
static_assert(kApplicationId == 1987668785);

constexpr const char* kRemedy = "move it away or delete it to start with an empty store";

using Fault = StoreError::Kind;

struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StmtFinalizer {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Db = std::unique_ptr<sqlite3, DbCloser>;
using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

// Waits for a lock for about Ms milliseconds in all.
template <int Ms>
int RetryBusy(void*, int attempt) {
    if (attempt >= Ms * 10) return 0;
    std::this_thread::sleep_for(std::chrono::microseconds(100));
    return 1;
}

std::string Quoted(const std::string& path) {
    return "\"" + path + "\"";
}

[[noreturn]] void NotAStore(const std::string& path, const std::string& why) {
    throw StoreError(Fault::NotAStore, "",
                     "preference store " + Quoted(path) + " " + why +
                         ". The file was left untouched; " + kRemedy + ".");
}

std::string SqliteError(sqlite3* db) {
    std::string msg = db ? sqlite3_errmsg(db) : "out of memory";
    if (db) {
        if (int err = sqlite3_system_errno(db); err != 0) {
            msg += " (";
            msg += std::strerror(err);
            msg += ")";
        }
    }
    return msg;
}

bool IsBusy(int rc) {
    return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
}

std::string FolderOf(const std::string& path) {
    const std::string dir = std::filesystem::path(path).parent_path().string();
    return dir.empty() ? "." : dir;
}

// A failure of the disk or the system, in the words the player reads.
struct Cause {
    Fault kind;
    std::string text;
};

// A folder on a file system of the kernel (sysfs, procfs...), which holds no files of
// programs: what fails there fails for that reason, whatever its errno.
std::optional<Cause> KernelFileSystem(const std::string& dir) {
    // The folder may not exist yet: its nearest existing parent tells.
    struct statfs fs {};
    std::filesystem::path at(dir);
    for (int up = 0; ::statfs(at.c_str(), &fs) != 0; ++up) {
        if (up > 64 || !at.has_relative_path() || at == ".") return std::nullopt;
        at = at.parent_path();
        if (at.empty()) at = ".";
    }
    const char* name = nullptr;
    switch (static_cast<unsigned long>(fs.f_type)) {
        case SYSFS_MAGIC:
            name = "sysfs";
            break;
        case PROC_SUPER_MAGIC:
            name = "procfs";
            break;
        case CGROUP_SUPER_MAGIC:
        case CGROUP2_SUPER_MAGIC:
            name = "cgroupfs";
            break;
        case DEBUGFS_MAGIC:
            name = "debugfs";
            break;
        case SECURITYFS_MAGIC:
            name = "securityfs";
            break;
        case DEVPTS_SUPER_MAGIC:
            name = "devpts";
            break;
        default:
            return std::nullopt;
    }
    return Cause{Fault::ReadOnly, std::string("the folder is in the kernel's ") + name +
                                      ", which holds no files of programs"};
}

// What stops writing the store at path, when something does: a read-only file system, folder or
// file (looked at before the room on the disk: a read-only store on a nearly full disk is
// read-only, not full).
std::optional<Cause> ReadOnlyCause(const std::string& path) {
    const std::string dir = FolderOf(path);
    if (auto kernel = KernelFileSystem(dir)) return kernel;
    struct statvfs vs {};
    if (::statvfs(dir.c_str(), &vs) == 0 && (vs.f_flag & ST_RDONLY)) {
        return Cause{Fault::ReadOnly, "the file system is read-only"};
    }
    if (::access(dir.c_str(), W_OK | X_OK) != 0) {
        if (errno == EROFS) return Cause{Fault::ReadOnly, "the file system is read-only"};
        if (errno == EACCES || errno == EPERM) {
            return Cause{Fault::ReadOnly, "the folder is read-only"};
        }
    }
    for (const char* suffix : {"", "-wal", "-shm"}) {
        const std::string file = path + suffix;
        if (::access(file.c_str(), W_OK) != 0 && (errno == EACCES || errno == EPERM)) {
            return Cause{Fault::ReadOnly, "the file is read-only"};
        }
    }
    return std::nullopt;
}

// What an errno from working on the store at path means.
Cause SystemCause(int err, const std::string& path) {
    switch (err) {
        case ENOSPC:
            return {Fault::NoSpace, "the disk is full"};
        case EDQUOT:
            return {Fault::NoSpace, "the disk quota is used up"};
        case EFBIG:
            return {Fault::NoSpace, "the file size limit is reached"};
        case EROFS:
            return {Fault::ReadOnly, "the file system is read-only"};
        case EACCES:
        case EPERM:
            if (auto kernel = KernelFileSystem(FolderOf(path))) return *kernel;
            if (::access(FolderOf(path).c_str(), W_OK | X_OK) != 0) {
                return {Fault::ReadOnly, "the folder is read-only"};
            }
            if (::access(path.c_str(), W_OK) != 0 && errno != ENOENT) {
                return {Fault::ReadOnly, "the file is read-only"};
            }
            return {Fault::ReadOnly, "permission is denied"};
        case ENOTDIR:
            return {Fault::InputOutput, "a part of its path is a file, not a folder"};
        case EIO:
            return {Fault::InputOutput, "the disk reports an input/output error"};
        case EMFILE:
        case ENFILE:
            return {Fault::InputOutput, "too many files are open"};
        case ENOMEM:
            return {Fault::InputOutput, "the system is out of memory"};
        default:
            return {Fault::InputOutput, std::strerror(err)};
    }
}

// SQLite reports the errno of a failed call only now and then (it reads errno later, after
// other calls), so the causes that leave a trace are looked for: a folder that cannot be
// written, a disk without room, a file size limit that the store's files reach.
std::optional<Cause> ProbeCause(const std::string& path) {
    if (auto readOnly = ReadOnlyCause(path)) return readOnly;
    const std::string dir = FolderOf(path);
    // A disk that is full has blocks of its own: a file system without any is not a disk.
    struct statvfs vs {};
    if (::statvfs(dir.c_str(), &vs) == 0 && vs.f_blocks > 0 &&
        vs.f_bavail * vs.f_frsize < (1u << 20)) {
        return Cause{Fault::NoSpace, "the disk is full"};
    }
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        for (const char* suffix : {"", "-wal", "-shm"}) {
            struct stat st {};
            const std::string file = path + suffix;
            const rlim_t size = ::stat(file.c_str(), &st) == 0 ? rlim_t(st.st_size) : 0;
            if (size + (1u << 20) > limit.rlim_cur) {
                return Cause{Fault::NoSpace, "the file size limit is reached"};
            }
        }
    }
    return std::nullopt;
}

// What a failed SQLite call on the store at path means (never "not a store").
Cause SqliteCause(sqlite3* db, int rc, const std::string& path) {
    for (const char* suffix : {"-wal", "-shm"}) {
        struct stat st {};
        const std::string side = path + suffix;
        if (::stat(side.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
            return {Fault::InputOutput,
                    Quoted(side) + ", where the store keeps its log, is not a file"};
        }
    }
    const int primary = rc & 0xff;
    const int err = db ? sqlite3_system_errno(db) : 0;
    if (IsBusy(rc)) return {Fault::Locked, "another program holds the file locked"};
    if (primary == SQLITE_READONLY) {
        if (auto readOnly = ReadOnlyCause(path)) return *readOnly;
    }
    switch (err) {
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
        case EROFS:
        case EACCES:
        case EPERM:
            return SystemCause(err, path);
        default:
            break;
    }
    if (auto probed = ProbeCause(path)) return *probed;
    if (primary == SQLITE_FULL) return {Fault::NoSpace, "the disk is full"};
    if (err != 0) return SystemCause(err, path);
    switch (primary) {
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_AUTH:
            return SystemCause(EACCES, path);
        case SQLITE_NOMEM:
            return {Fault::InputOutput, "the system is out of memory"};
        case SQLITE_IOERR:
            return {Fault::InputOutput, "the disk reports an input/output error"};
        default:
            return {Fault::InputOutput, db ? sqlite3_errstr(rc) : "out of memory"};
    }
}

std::string Remedy(const Cause& cause) {
    if (cause.text.find("not a file") != std::string::npos) return "move it away and try again";
    if (cause.text == "the file size limit is reached") {
        return "raise the limit (ulimit -f) and try again";
    }
    switch (cause.kind) {
        case Fault::NoSpace:
            return "free some space and try again";
        case Fault::ReadOnly:
            if (cause.text.find("kernel") != std::string::npos) {
                return "choose a place on a disk with --prefs";
            }
            return "make the folder and the file writable, or choose another place with --prefs";
        case Fault::Locked:
            return "close the other program and try again";
        default:
            return "check the path and the disk, and try again";
    }
}

// SQLite's own words for a failure, without the errno it may have read too late.
std::string SqliteWords(sqlite3* db) {
    return db ? sqlite3_errmsg(db) : "out of memory";
}

// A failure while opening or creating the store: the file is left as it is.
[[noreturn]] void CannotUse(const std::string& path, const std::string& what, const Cause& cause,
                            const std::string& detail) {
    std::string remedy = Remedy(cause);
    if (what == "cannot be created") {
        remedy[0] = char(std::toupper(static_cast<unsigned char>(remedy[0])));
    } else {
        remedy = "The file was left as it is; " + remedy;
    }
    throw StoreError(cause.kind, cause.text,
                     "preference store " + Quoted(path) + " " + what + ": " + cause.text +
                         (detail.empty() ? "" : " (" + detail + ")") + ". " + remedy + ".");
}

[[noreturn]] void CannotUseDb(const std::string& path, const std::string& what, sqlite3* db,
                              int rc) {
    CannotUse(path, what, SqliteCause(db, rc, path), SqliteWords(db));
}

Stmt Prepare(sqlite3* db, const char* sql, unsigned flags, int* rc) {
    sqlite3_stmt* raw = nullptr;
    *rc = sqlite3_prepare_v3(db, sql, -1, flags, &raw, nullptr);
    return Stmt(raw);
}

// A folder, a device or a pipe at the store's path: nothing there is touched, and nothing
// advises deleting it (it may be "/" or "/dev/null").
[[noreturn]] void NotAFile(const std::string& path, const struct stat& st) {
    const std::string kind = KindOfFile(st.st_mode);
    std::string instead = "give the path of a store file (one is made when absent)";
    if (S_ISDIR(st.st_mode)) {
        instead = "give the path of a store file in it, such as " +
                  Quoted((std::filesystem::path(path) / "prefs.db").lexically_normal().string());
    }
    throw StoreError(
        Fault::NotAFile, "the path names " + kind + ", not a file",
        "preference store " + Quoted(path) + " is " + kind + ", not a file; " + instead + ".");
}

// Whether a store being made at path (linked into place, not yet unlinked from its temporary
// name "<name>.new-PID") is the file st describes.
bool BeingMade(const std::string& path, const struct stat& st) {
    const std::string dir = FolderOf(path);
    const std::string prefix = std::filesystem::path(path).filename().string() + ".new-";
    DIR* d = ::opendir(dir.c_str());
    if (!d) return false;
    bool found = false;
    while (const dirent* e = ::readdir(d)) {
        if (std::string_view(e->d_name).rfind(prefix, 0) != 0) continue;
        struct stat other {};
        const std::string file = dir + "/" + e->d_name;
        if (::lstat(file.c_str(), &other) == 0 && other.st_dev == st.st_dev &&
            other.st_ino == st.st_ino) {
            found = true;
            break;
        }
    }
    ::closedir(d);
    return found;
}

// SQLite keeps a store's log and its index next to the name the store was opened by: a file
// with two names would have a log for each, and what was saved under one name would be missing
// (or be undone) under the other. Such a file is refused, whichever name is given.
void RefuseSeveralNames(const std::string& path) {
    for (int attempt = 0;; ++attempt) {
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0 || st.st_nlink <= 1) return;
        // Another vyk making the store right now holds a second name for a moment.
        if (attempt < 2000 && BeingMade(path, st)) {
            std::this_thread::sleep_for(std::chrono::microseconds(500));
            continue;
        }
        const std::string names = std::to_string(st.st_nlink);
        throw StoreError(Fault::Linked, "the store file has " + names + " names",
                         "preference store " + Quoted(path) + " is one file with " + names +
                             " names (hard links). The store keeps its log next to the name it "
                             "is opened by, so what one name saves the other would not see. "
                             "Keep one name: remove the other links, or give a copy of the file "
                             "with --prefs. The file was left as it is.");
    }
}

// Reads an existing file. A failure is "not a valid store" only when SQLite says the content is
// wrong; a lock, the disk or the system failing leave the store valid and are reported as such.
class Validator {
  public:
    Validator(const std::string& path, sqlite3* db) : path_(path), db_(db) {}

    [[noreturn]] void Fail(int rc) const {
        if ((rc & 0xff) == SQLITE_NOTADB) NotAStore(path_, "is not a SQLite database");
        if ((rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_FORMAT) {
            NotAStore(path_, "is damaged (" + SqliteError(db_) + ")");
        }
        if (IsBusy(rc)) {
            throw StoreError(Fault::Locked, "another program holds the file locked",
                             "preference store " + Quoted(path_) +
                                 " is locked by another program (" + SqliteError(db_) +
                                 "); close the other vyk and try again.");
        }
        CannotUseDb(path_, "cannot be read", db_, rc);
    }

    // Runs a query and hands every row to fn.
    template <typename Fn>
    void Query(const char* sql, Fn&& fn) const {
        int rc = SQLITE_OK;
        Stmt s = Prepare(db_, sql, 0, &rc);
        if (rc != SQLITE_OK) Fail(rc);
        while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) fn(s.get());
        if (rc != SQLITE_DONE) Fail(rc);
    }

  private:
    const std::string& path_;
    sqlite3* db_;
};

std::string ColumnText(sqlite3_stmt* s, int col) {
    const auto* p = static_cast<const char*>(sqlite3_column_blob(s, col));
    const int n = sqlite3_column_bytes(s, col);
    return p ? std::string(p, static_cast<size_t>(n)) : std::string();
}

using EntryMap = std::map<std::string, StoreValue, std::less<>>;

// Checks that the open database is one of our stores.
void Validate(const std::string& path, sqlite3* db) {
    Validator v(path, db);

    // Every object of the schema. Besides our two tables only the statistics tables that
    // SQLite itself makes (sqlite_stat1 after an ANALYZE) may be there: a trigger would run on
    // our writes and a view or an index changes what they do, whatever their names; another
    // table means another program's file.
    std::set<std::string> tables;
    std::map<std::string, std::string> definitions;
    std::vector<std::string> foreign;
    v.Query("SELECT type, name, sql FROM sqlite_schema", [&](sqlite3_stmt* s) {
        const std::string type = ColumnText(s, 0), name = ColumnText(s, 1);
        if (type == "table") tables.insert(name);
        const bool ours = type == "table" && (name == "vyk_meta" || name == "prefs");
        const bool statistics = type == "table" && name.rfind("sqlite_stat", 0) == 0 &&
                                name.size() == 12 && name[11] >= '1' && name[11] <= '4';
        if (ours) definitions[name] = ColumnText(s, 2);
        if (!ours && !statistics) foreign.push_back(type + " " + Quoted(name));
    });

    int64_t appId = 0;
    v.Query("PRAGMA application_id", [&](sqlite3_stmt* s) { appId = sqlite3_column_int64(s, 0); });
    if (appId != kApplicationId || !tables.count("vyk_meta")) {
        NotAStore(path, "is a SQLite database of another program, not a vyk preference store");
    }

    std::string format;
    std::optional<int64_t> version;
    v.Query("SELECT key, value FROM vyk_meta", [&](sqlite3_stmt* s) {
        const std::string key = ColumnText(s, 0);
        if (key == "format") format = ColumnText(s, 1);
        if (key == "version" && sqlite3_column_type(s, 1) == SQLITE_INTEGER) {
            version = sqlite3_column_int64(s, 1);
        }
    });
    if (format != kFormatName) NotAStore(path, "is not a vyk preference store (unknown format)");
    if (!version || *version < 1) NotAStore(path, "is damaged (no valid format version)");
    if (*version > kFormatVersion) {
        throw StoreError(Fault::NewerFormat, "",
                         "preference store " + Quoted(path) +
                             " was written by a newer vyk (format version " +
                             std::to_string(*version) + ", this build reads up to " +
                             std::to_string(kFormatVersion) +
                             "). The file was left untouched; run a newer vyk, or move it away "
                             "to start with an empty store here.");
    }
    if (definitions["vyk_meta"] != kMetaTable) {
        NotAStore(path, "is damaged (the vyk_meta table has a wrong schema)");
    }
    if (definitions["prefs"] != kPrefsTable) {
        NotAStore(path, "is damaged (the prefs table has a wrong schema)");
    }

    if (!foreign.empty()) {
        std::string list;
        for (const std::string& f : foreign) list += (list.empty() ? "" : ", ") + f;
        NotAStore(path, "holds objects a vyk preference store does not have (" + list + ")");
    }

    std::string check;
    v.Query("PRAGMA quick_check", [&](sqlite3_stmt* s) {
        if (check.empty()) check = ColumnText(s, 0);
    });
    if (check != "ok") NotAStore(path, "is damaged (" + check + ")");
}

// Reads every entry of a validated store.
EntryMap LoadEntries(const std::string& path, sqlite3* db) {
    Validator v(path, db);
    EntryMap entries;
    v.Query("SELECT key, kind, value FROM prefs", [&](sqlite3_stmt* s) {
        std::string key = ColumnText(s, 0);
        const int64_t kind = sqlite3_column_int64(s, 1);
        const int type = sqlite3_column_type(s, 2);
        const auto bad = [&] { NotAStore(path, "is damaged (an entry has an invalid value)"); };
        if (sqlite3_column_type(s, 0) != SQLITE_TEXT) bad();
        switch (kind) {
            case kInt: {
                const int64_t x = sqlite3_column_int64(s, 2);
                if (type != SQLITE_INTEGER || x < std::numeric_limits<int32_t>::min() ||
                    x > std::numeric_limits<int32_t>::max()) {
                    bad();
                }
                entries.emplace(std::move(key), static_cast<int32_t>(x));
                break;
            }
            case kFloat: {
                // SQLite cannot hold a NaN, so a NaN is written as NULL.
                if (type == SQLITE_NULL) {
                    entries.emplace(std::move(key), std::numeric_limits<float>::quiet_NaN());
                    break;
                }
                const double x = sqlite3_column_double(s, 2);
                if (type != SQLITE_FLOAT || (std::isfinite(x) && std::fabs(x) > FLT_MAX)) bad();
                entries.emplace(std::move(key), static_cast<float>(x));
                break;
            }
            case kString:
                if (type != SQLITE_TEXT) bad();
                entries.emplace(std::move(key), ColumnText(s, 2));
                break;
            default:
                bad();
        }
    });
    return entries;
}

void RemoveQuietly(const std::string& file) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        ::unlink((file + suffix).c_str());
    }
}

void SyncDirectory(const std::string& dir) {
    const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Builds an empty store next to path and links it into place, unless a file appeared there in
// the meantime (another vyk starting at once), which is then opened like any existing file.
void CreateStore(const std::string& path, const std::string& dir) {
    const std::string tmp = path + ".new-" + std::to_string(::getpid());
    RemoveQuietly(tmp);
    const auto fail = [&](const Cause& cause, const std::string& detail) {
        RemoveQuietly(tmp);
        throw StoreError(cause.kind, cause.text,
                         "preference store " + Quoted(path) + " cannot be created: " + cause.text +
                             (detail.empty() ? "" : " (" + detail + ")") + "; " + Remedy(cause) +
                             ".");
    };
    const auto failErrno = [&](int err) { fail(SystemCause(err, tmp), std::strerror(err)); };
    // The new file is made here, exclusively and not through a link, before SQLite opens it:
    // whatever appears at the name after the removal above is never written through.
    if (const int fd = CreateNewFile(tmp, 0644); fd >= 0) {
        ::close(fd);
    } else {
        failErrno(errno);
    }
    {
        sqlite3* raw = nullptr;
        int rc = sqlite3_open_v2(tmp.c_str(), &raw,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX |
                                     SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_EXRESCODE,
                                 nullptr);
        Db db(raw);
        if (rc != SQLITE_OK) fail(SqliteCause(db.get(), rc, tmp), SqliteWords(db.get()));
        std::string sql = "BEGIN;";
        sql += Schema();
        sql += "COMMIT; PRAGMA journal_mode = WAL;";
        rc = sqlite3_exec(db.get(), sql.c_str(), nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) fail(SqliteCause(db.get(), rc, tmp), SqliteWords(db.get()));
        // Closing the last connection folds the log into the file and removes it.
        if (sqlite3_close(db.release()) != SQLITE_OK) {
            fail({Fault::InputOutput, "the new database cannot be closed"}, "");
        }
    }
    const int fd = ::open(tmp.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        const int err = errno;
        if (fd >= 0) ::close(fd);
        failErrno(err);
    }
    ::close(fd);

    if (::link(tmp.c_str(), path.c_str()) != 0) {
        const int err = errno;
        struct stat st {};
        // Without hard links (some file systems) a rename has to do, racing only with itself.
        if (err != EEXIST && ::stat(path.c_str(), &st) != 0 && errno == ENOENT) {
            if (::rename(tmp.c_str(), path.c_str()) != 0) failErrno(errno);
        } else if (err != EEXIST) {
            failErrno(err);
        }
    }
    RemoveQuietly(tmp);
    SyncDirectory(dir);
}

// Removes what a run killed while creating the store left behind: "<name>.new-PID" and its
// journal, log and index files, for every PID that is no longer a running process.
void ClearStaleTemporaries(const std::string& path) {
    namespace fs = std::filesystem;
    const std::string dir = FolderOf(path);
    const std::string prefix = fs::path(path).filename().string() + ".new-";
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    std::vector<std::string> stale;
    while (const dirent* e = ::readdir(d)) {
        const std::string_view name = e->d_name;
        if (name.substr(0, prefix.size()) != prefix) continue;
        std::string_view rest = name.substr(prefix.size());
        for (std::string_view suffix : {"-wal", "-shm", "-journal"}) {
            if (rest.size() > suffix.size() && rest.substr(rest.size() - suffix.size()) == suffix) {
                rest.remove_suffix(suffix.size());
                break;
            }
        }
        long pid = 0;
        const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
        if (ec != std::errc() || end != rest.data() + rest.size() || pid <= 0) continue;
        if (pid == ::getpid()) continue;  // this process's own, handled where it is made
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;  // still running
        stale.emplace_back(name);
    }
    ::closedir(d);
    for (const std::string& name : stale) {
        const std::string file = (fs::path(dir) / name).string();
        struct stat st {};
        if (::lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(file.c_str());
    }
}

// The process's hold on a store file: a POSIX write lock on "<store>.lock". Such locks belong
// to the process, and closing any descriptor of the file drops them, so the process keeps one
// descriptor per file and counts the stores that use it. The lock file is removed by the last
// one; whoever locks a file that was removed meanwhile sees it and tries again.
class FileHold {
  public:
    // Throws StoreError when another process holds the file.
    static std::unique_ptr<FileHold> Take(const std::string& path) {
        std::error_code ec;
        std::string lock = std::filesystem::weakly_canonical(path, ec).string();
        if (ec || lock.empty()) lock = path;
        lock += ".lock";
        const std::lock_guard guard(Mutex());
        auto& entries = Entries();
        auto it = entries.find(lock);
        if (it != entries.end() && it->second.pid != ::getpid()) {
            // Inherited through fork(): the lock stayed with the parent.
            ::close(it->second.fd);
            entries.erase(it);
            it = entries.end();
        }
        if (it == entries.end()) {
            Entry e{Lock(path, lock), 0, ::getpid(), ++Generation()};
            it = entries.emplace(lock, e).first;
        }
        ++it->second.count;
        return std::unique_ptr<FileHold>(new FileHold(lock, it->second.generation));
    }

    ~FileHold() {
        const std::lock_guard guard(Mutex());
        auto& entries = Entries();
        auto it = entries.find(lock_);
        if (it == entries.end() || it->second.generation != generation_) return;
        if (--it->second.count > 0) return;
        ::unlink(lock_.c_str());
        ::close(it->second.fd);
        entries.erase(it);
    }
    FileHold(const FileHold&) = delete;
    FileHold& operator=(const FileHold&) = delete;

  private:
    struct Entry {
        int fd;
        int count;
        pid_t pid;
        uint64_t generation;
    };
    FileHold(std::string lock, uint64_t generation)
        : lock_(std::move(lock)), generation_(generation) {}

    // Never destroyed: a store held by a static may close after every other static is gone.
    static std::mutex& Mutex() {
        static auto* m = new std::mutex;
        return *m;
    }
    static std::map<std::string, Entry>& Entries() {
        static auto* e = new std::map<std::string, Entry>;
        return *e;
    }
    static uint64_t& Generation() {
        static uint64_t g = 0;
        return g;
    }

    // The name of a running process, for the message that it holds the store.
    static std::string ProcessName(pid_t pid) {
        std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
        std::string name;
        std::getline(in, name);
        return name;
    }

    static int Lock(const std::string& path, const std::string& lock) {
        for (int attempt = 0; attempt < 100; ++attempt) {
            // Never through a link: a link left at the lock's name would have the file it
            // points to created or locked in its place.
            const int fd =
                ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
            if (fd < 0) {
                const int err = errno;
                if (err == ELOOP) {
                    CannotUse(path, "cannot be used",
                              {Fault::InputOutput, Quoted(lock) +
                                                       ", where the store keeps its lock, is a "
                                                       "symbolic link, not a file"},
                              "");
                }
                CannotUse(path, "cannot be used", SystemCause(err, lock),
                          Quoted(lock) + ": " + std::strerror(err));
            }
            if (struct stat opened{}; ::fstat(fd, &opened) == 0 && !S_ISREG(opened.st_mode)) {
                ::close(fd);
                CannotUse(
                    path, "cannot be used",
                    {Fault::InputOutput, Quoted(lock) + ", where the store keeps its lock, is " +
                                             KindOfFile(opened.st_mode) + ", not a file"},
                    "");
            }
            struct flock fl {};
            fl.l_type = F_WRLCK;
            fl.l_whence = SEEK_SET;
            if (::fcntl(fd, F_SETLK, &fl) == 0) {
                struct stat held {
                }, named{};
                if (::fstat(fd, &held) == 0 && ::stat(lock.c_str(), &named) == 0 &&
                    held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
                    return fd;
                }
                ::close(fd);  // removed by its last holder meanwhile
                continue;
            }
            const int err = errno;
            if (err != EACCES && err != EAGAIN) {
                ::close(fd);
                CannotUse(path, "cannot be used",
                          {Fault::InputOutput, "the file system cannot lock files"},
                          Quoted(lock) + ": " + std::strerror(err));
            }
            struct flock who {};
            who.l_type = F_WRLCK;
            who.l_whence = SEEK_SET;
            const bool known = ::fcntl(fd, F_GETLK, &who) == 0;
            ::close(fd);
            if (known && who.l_type == F_UNLCK) continue;  // let go meanwhile
            std::string holder = "another process";
            if (known && who.l_pid > 0) {
                const std::string name = ProcessName(who.l_pid);
                holder =
                    (name.empty() ? "process " : name + ", process ") + std::to_string(who.l_pid);
            }
            throw StoreError(Fault::InUse, "the store is in use by " + holder,
                             "preference store " + Quoted(path) + " is in use by " + holder +
                                 ". One game at a time may use it, so that neither writes "
                                 "back values the other has changed; close the other one and "
                                 "try again. The file was left as it is.");
        }
        CannotUse(path, "cannot be used",
                  {Fault::InputOutput, "its lock file keeps being replaced"}, Quoted(lock));
    }

    std::string lock_;
    uint64_t generation_;
};

// Runs checkpoints on its own connection whenever asked, until destroyed.
class Checkpointer {
  public:
    explicit Checkpointer(const std::string& path) {
        if (!sqlite3_threadsafe()) return;
        sqlite3* raw = nullptr;
        const int rc = sqlite3_open_v2(path.c_str(), &raw,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        db_.reset(raw);
        if (rc != SQLITE_OK) return;
        sqlite3_busy_handler(raw, &RetryBusy<kCommitBusyMs>, nullptr);
        // A connection only finds the log once it has read the database.
        if (sqlite3_exec(raw, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr) !=
            SQLITE_OK) {
            return;
        }
        thread_ = std::thread([this] { Loop(); });
    }
    ~Checkpointer() {
        if (!thread_.joinable()) return;
        {
            const std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }
    Checkpointer(const Checkpointer&) = delete;
    Checkpointer& operator=(const Checkpointer&) = delete;

    // False when the thread could not be started; the caller then checkpoints itself.
    bool Running() const { return thread_.joinable(); }

    void Request() {
        {
            const std::lock_guard lock(mutex_);
            wanted_ = true;
        }
        wake_.notify_one();
    }

  private:
    void Loop() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return wanted_ || stop_; });
            if (stop_) return;
            wanted_ = false;
            lock.unlock();
            // Passive: copies what it can without blocking the writer. A failure (busy, disk)
            // is left to the next request.
            int logged = 0, copied = 0;
            const int rc = sqlite3_wal_checkpoint_v2(db_.get(), nullptr, SQLITE_CHECKPOINT_PASSIVE,
                                                     &logged, &copied);
            if (rc == SQLITE_OK && copied < logged && logged >= kRestartPages) {
                sqlite3_wal_checkpoint_v2(db_.get(), nullptr, SQLITE_CHECKPOINT_RESTART, nullptr,
                                          nullptr);
            }
            lock.lock();
        }
    }

    Db db_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool wanted_ = false;
    bool stop_ = false;
    std::thread thread_;
};

bool SameValue(const StoreValue& a, const StoreValue& b) {
    if (a.index() != b.index()) return false;
    if (const float* fa = std::get_if<float>(&a)) {
        return std::bit_cast<uint32_t>(*fa) == std::bit_cast<uint32_t>(std::get<float>(b));
    }
    return a == b;
}

}  // namespace

struct PrefStore::Impl {
    std::string path;
    EntryMap entries;
    // Keys set or deleted since the last commit; their value (or absence) is read from entries.
    std::set<std::string, std::less<>> changed;
    // DeleteAll() since the last commit: the table is emptied before the changed keys are written.
    bool cleared = false;
    // Why the last commit failed, until one succeeds.
    std::optional<StoreError> saveFailure;

    std::unique_ptr<FileHold> hold;  // first, so that it is let go of after the file is closed
    Db db;                           // null in memory
    Stmt begin, commit, rollback, upsert, erase, eraseAll;
    std::unique_ptr<Checkpointer> checkpointer;

    ~Impl() {
        if (db) sqlite3_wal_hook(db.get(), nullptr, nullptr);
        checkpointer.reset();
    }

    // Called by SQLite after every commit with the size of the log.
    static int OnCommit(void* arg, sqlite3* db, const char*, int pages) {
        if (pages < kCheckpointPages) return SQLITE_OK;
        auto* self = static_cast<Impl*>(arg);
        if (self->checkpointer->Running()) {
            self->checkpointer->Request();
        } else {
            sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        }
        return SQLITE_OK;
    }

    void Set(std::string_view key, StoreValue v) {
        auto it = entries.find(key);
        if (it != entries.end()) {
            if (SameValue(it->second, v)) return;
            it->second = std::move(v);
        } else {
            entries.emplace(std::string(key), std::move(v));
        }
        if (changed.find(key) == changed.end()) changed.emplace(key);
    }

    template <typename T>
    const T* Find(std::string_view key) const {
        auto it = entries.find(key);
        return it == entries.end() ? nullptr : std::get_if<T>(&it->second);
    }

    // Runs a prepared statement to its end; returns the SQLite code and leaves it reusable.
    static int Run(sqlite3_stmt* s) {
        int rc = sqlite3_step(s);
        if (rc == SQLITE_ROW || rc == SQLITE_DONE) rc = SQLITE_OK;
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        return rc;
    }

    int WriteChanges() {
        if (cleared) {
            if (int rc = Run(eraseAll.get()); rc != SQLITE_OK) return rc;
        }
        for (const std::string& key : changed) {
            auto it = entries.find(key);
            sqlite3_stmt* s = it == entries.end() ? erase.get() : upsert.get();
            sqlite3_bind_text64(s, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
            if (it != entries.end()) {
                const StoreValue& v = it->second;
                if (const auto* i = std::get_if<int32_t>(&v)) {
                    sqlite3_bind_int64(s, 2, kInt);
                    sqlite3_bind_int64(s, 3, *i);
                } else if (const auto* f = std::get_if<float>(&v)) {
                    sqlite3_bind_int64(s, 2, kFloat);
                    if (std::isnan(*f)) {
                        sqlite3_bind_null(s, 3);
                    } else {
                        sqlite3_bind_double(s, 3, static_cast<double>(*f));
                    }
                } else {
                    const auto& str = std::get<std::string>(v);
                    sqlite3_bind_int64(s, 2, kString);
                    sqlite3_bind_text64(s, 3, str.data(), str.size(), SQLITE_STATIC, SQLITE_UTF8);
                }
            }
            if (int rc = Run(s); rc != SQLITE_OK) return rc;
        }
        return Run(commit.get());
    }

    void Commit() {
        if (!db) {
            changed.clear();
            cleared = false;
            return;
        }
        int rc = Run(begin.get());
        if (rc == SQLITE_OK) rc = WriteChanges();
        if (rc != SQLITE_OK) {
            const Cause cause = SqliteCause(db.get(), rc, path);
            const std::string detail = SqliteWords(db.get());
            if (!sqlite3_get_autocommit(db.get())) Run(rollback.get());
            saveFailure.emplace(cause.kind, cause.text,
                                "preference store " + Quoted(path) +
                                    " could not save changes: " + cause.text + " (" + detail +
                                    "). They are kept in memory and the next commit retries.");
            throw *saveFailure;
        }
        changed.clear();
        cleared = false;
        saveFailure.reset();
    }

    void Prepare(const char* sql, Stmt* out) {
        int rc = SQLITE_OK;
        *out = runtime::Prepare(db.get(), sql, SQLITE_PREPARE_PERSISTENT, &rc);
        if (rc != SQLITE_OK) CannotUseDb(path, "cannot be used", db.get(), rc);
    }
};

PrefStore::PrefStore() : impl_(std::make_unique<Impl>()) {}
PrefStore::~PrefStore() = default;

std::unique_ptr<PrefStore> PrefStore::InMemory() {
    return std::unique_ptr<PrefStore>(new PrefStore());
}

std::unique_ptr<PrefStore> PrefStore::Open(const std::string& path) {
    namespace fs = std::filesystem;
    if (path.empty()) {
        throw StoreError(Fault::InputOutput, "the path is empty",
                         "preference store: the path is empty");
    }
    // A path that names a folder ("saves/", "saves/.") is refused before anything is made.
    const fs::path name = fs::path(path).filename();
    if (struct stat st{}; (name.empty() || name == "." || name == "..") &&
                          ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        NotAFile(path, st);
    }
    if (name.empty() || name == "." || name == "..") {
        const std::string example = (fs::path(path) / "prefs.db").lexically_normal().string();
        throw StoreError(Fault::NotAFile, "the path names a folder",
                         "preference store " + Quoted(path) +
                             ": the path names a folder, not a file; give the path of a store "
                             "file, such as " +
                             Quoted(example) + ".");
    }
    std::unique_ptr<PrefStore> store(new PrefStore());
    Impl& impl = *store->impl_;
    impl.path = path;

    const std::string dir = fs::path(path).parent_path().string();
    if (!dir.empty()) {
        std::error_code ec;
        fs::create_directories(dir, ec);
        if (ec) {
            const Cause cause =
                ec.category() == std::generic_category() || ec.category() == std::system_category()
                    ? SystemCause(ec.value(), dir + "/.")
                    : Cause{Fault::InputOutput, ec.message()};
            CannotUse(path, "cannot be created", cause,
                      "directory " + Quoted(dir) + ": " + ec.message());
        }
    }
    ClearStaleTemporaries(path);

    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        const int err = errno;
        if (err != ENOENT) {
            CannotUse(path, "cannot be examined", SystemCause(err, path), std::strerror(err));
        }
        CreateStore(path, dir);
    } else if (!S_ISREG(st.st_mode)) {
        NotAFile(path, st);
    } else if (st.st_size == 0) {
        NotAStore(path, "is empty");
    } else {
        RefuseSeveralNames(path);
    }

    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(
        path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE,
        nullptr);
    impl.db.reset(raw);
    if (rc != SQLITE_OK) CannotUseDb(path, "cannot be opened", raw, rc);
    sqlite3_busy_handler(raw, &RetryBusy<kOpenBusyMs>, nullptr);

    // Nothing may write to the file until it is known to be ours.
    sqlite3_exec(raw, "PRAGMA query_only = 1", nullptr, nullptr, nullptr);
    // Checked and read in one snapshot, whose version tells whether another process committed
    // before the hold was taken; the image is then read again, so that nothing is missed.
    const auto dataVersion = [&] {
        int64_t v = -1;
        Validator(path, raw).Query("PRAGMA data_version",
                                   [&](sqlite3_stmt* s) { v = sqlite3_column_int64(s, 0); });
        return v;
    };
    if (const int brc = sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr); brc != SQLITE_OK) {
        CannotUseDb(path, "cannot be read", raw, brc);
    }
    Validate(path, raw);
    impl.entries = LoadEntries(path, raw);
    const int64_t seen = dataVersion();
    sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
    // Ours: from now on no other process writes it.
    impl.hold = FileHold::Take(path);
    RefuseSeveralNames(path);  // a name added before the hold was taken
    if (dataVersion() != seen) impl.entries = LoadEntries(path, raw);
    if (const int prc = sqlite3_exec(raw,
                                     "PRAGMA query_only = 0; PRAGMA journal_mode = WAL;"
                                     " PRAGMA synchronous = NORMAL;",
                                     nullptr, nullptr, nullptr);
        prc != SQLITE_OK) {
        CannotUseDb(path, "cannot be used", raw, prc);
    }
    sqlite3_busy_handler(raw, &RetryBusy<kCommitBusyMs>, nullptr);

    impl.Prepare("BEGIN IMMEDIATE", &impl.begin);
    impl.Prepare("COMMIT", &impl.commit);
    impl.Prepare("ROLLBACK", &impl.rollback);
    impl.Prepare(
        "INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3)"
        " ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
        &impl.upsert);
    impl.Prepare("DELETE FROM prefs WHERE key = ?1", &impl.erase);
    impl.Prepare("DELETE FROM prefs", &impl.eraseAll);

    impl.checkpointer = std::make_unique<Checkpointer>(path);
    sqlite3_wal_hook(raw, &Impl::OnCommit, &impl);
    return store;
}

int32_t PrefStore::GetInt(std::string_view key, int32_t def) const {
    const int32_t* v = impl_->Find<int32_t>(key);
    return v ? *v : def;
}

float PrefStore::GetFloat(std::string_view key, float def) const {
    const float* v = impl_->Find<float>(key);
    return v ? *v : def;
}

std::string PrefStore::GetString(std::string_view key, std::string_view def) const {
    const std::string* v = impl_->Find<std::string>(key);
    return v ? *v : std::string(def);
}

std::optional<StoreValue> PrefStore::Get(std::string_view key) const {
    auto it = impl_->entries.find(key);
    if (it == impl_->entries.end()) return std::nullopt;
    return it->second;
}

void PrefStore::SetInt(std::string_view key, int32_t v) {
    impl_->Set(key, v);
}
void PrefStore::SetFloat(std::string_view key, float v) {
    impl_->Set(key, v);
}
void PrefStore::SetString(std::string_view key, std::string_view v) {
    impl_->Set(key, std::string(v));
}

bool PrefStore::HasKey(std::string_view key) const {
    return impl_->entries.find(key) != impl_->entries.end();
}

void PrefStore::DeleteKey(std::string_view key) {
    auto it = impl_->entries.find(key);
    if (it == impl_->entries.end()) return;
    impl_->entries.erase(it);
    if (impl_->changed.find(key) == impl_->changed.end()) impl_->changed.emplace(key);
}

void PrefStore::DeleteAll() {
    if (impl_->entries.empty()) return;
    impl_->entries.clear();
    impl_->changed.clear();
    impl_->cleared = true;
}

bool PrefStore::Dirty() const {
    return impl_->cleared || !impl_->changed.empty();
}

void PrefStore::Commit() {
    if (Dirty()) impl_->Commit();
}

const std::optional<StoreError>& PrefStore::SaveFailure() const {
    return impl_->saveFailure;
}

const std::string& PrefStore::Path() const {
    return impl_->path;
}

const std::map<std::string, StoreValue, std::less<>>& PrefStore::Entries() const {
    return impl_->entries;
}

std::string DefaultStorePath() {
    namespace fs = std::filesystem;
    if (const char* p = std::getenv("VYK_PREFS"); p && *p) return p;
    // Relative values of XDG_DATA_HOME are invalid and ignored.
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && x[0] == '/') {
        return (fs::path(x) / "vyk" / "prefs.db").string();
    }
    std::string home;
    if (const char* h = std::getenv("HOME"); h && *h) {
        home = h;
    } else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) {
        home = pw->pw_dir;
    }
    if (home.empty()) return "prefs.db";
    return (fs::path(home) / ".local" / "share" / "vyk" / "prefs.db").string();
}

}  // namespace runtime
