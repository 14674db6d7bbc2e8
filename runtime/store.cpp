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
// holds either nothing or a full store, even when the first run is killed half-way. Anything
// already at the path is only read until it is known to be ours; it is never modified.
#include "runtime/store.h"

#include <fcntl.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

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

constexpr const char* kSchema =
    "CREATE TABLE vyk_meta(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;"
    "INSERT INTO vyk_meta(key, value) VALUES('format', 'vyk-prefs'), ('version', 1);"
    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)"
    " WITHOUT ROWID;"
    "PRAGMA application_id = 1987668785;";
static_assert(kApplicationId == 1987668785);

constexpr const char* kRemedy = "move it away or delete it to start with an empty store";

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
    throw StoreError("preference store " + Quoted(path) + " " + why +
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

Stmt Prepare(sqlite3* db, const char* sql, unsigned flags, int* rc) {
    sqlite3_stmt* raw = nullptr;
    *rc = sqlite3_prepare_v3(db, sql, -1, flags, &raw, nullptr);
    return Stmt(raw);
}

// Reads an existing file: every failure is reported as "not a valid store" unless it is a lock.
class Validator {
  public:
    Validator(const std::string& path, sqlite3* db) : path_(path), db_(db) {}

    [[noreturn]] void Fail(int rc, const std::string& what) const {
        if (IsBusy(rc)) {
            throw StoreError("preference store " + Quoted(path_) +
                             " is locked by another program (" + SqliteError(db_) +
                             "); close the other vyk and try again.");
        }
        if ((rc & 0xff) == SQLITE_NOTADB) NotAStore(path_, "is not a SQLite database");
        if ((rc & 0xff) == SQLITE_CORRUPT) {
            NotAStore(path_, "is damaged (" + SqliteError(db_) + ")");
        }
        NotAStore(path_, what + " (" + SqliteError(db_) + ")");
    }

    // Runs a query and hands every row to fn.
    template <typename Fn>
    void Query(const char* sql, Fn&& fn) const {
        int rc = SQLITE_OK;
        Stmt s = Prepare(db_, sql, 0, &rc);
        if (rc != SQLITE_OK) Fail(rc, "cannot be read");
        while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) fn(s.get());
        if (rc != SQLITE_DONE) Fail(rc, "cannot be read");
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

// Checks that the open database is one of our stores and reads every entry from it.
EntryMap ValidateAndLoad(const std::string& path, sqlite3* db) {
    Validator v(path, db);

    std::set<std::string> tables;
    v.Query("SELECT name FROM sqlite_schema WHERE type = 'table'",
            [&](sqlite3_stmt* s) { tables.insert(ColumnText(s, 0)); });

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
        throw StoreError("preference store " + Quoted(path) +
                         " was written by a newer vyk (format version " + std::to_string(*version) +
                         ", this build reads up to " + std::to_string(kFormatVersion) +
                         "). The file was left untouched; run a newer vyk, or " + kRemedy + ".");
    }

    std::vector<std::pair<std::string, bool>> columns;  // name, part of the primary key
    v.Query("PRAGMA table_info(prefs)", [&](sqlite3_stmt* s) {
        columns.emplace_back(ColumnText(s, 1), sqlite3_column_int(s, 5) != 0);
    });
    const std::vector<std::pair<std::string, bool>> expected = {
        {"key", true}, {"kind", false}, {"value", false}};
    if (columns != expected) NotAStore(path, "is damaged (the prefs table has a wrong schema)");

    std::string check;
    v.Query("PRAGMA quick_check", [&](sqlite3_stmt* s) {
        if (check.empty()) check = ColumnText(s, 0);
    });
    if (check != "ok") NotAStore(path, "is damaged (" + check + ")");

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
    const auto fail = [&](const std::string& why) {
        RemoveQuietly(tmp);
        throw StoreError("preference store " + Quoted(path) + " cannot be created: " + why);
    };
    {
        sqlite3* raw = nullptr;
        const int rc = sqlite3_open_v2(tmp.c_str(), &raw,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE |
                                           SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE,
                                       nullptr);
        Db db(raw);
        if (rc != SQLITE_OK) fail(SqliteError(db.get()));
        std::string sql = "BEGIN;";
        sql += kSchema;
        sql += "COMMIT; PRAGMA journal_mode = WAL;";
        if (sqlite3_exec(db.get(), sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
            fail(SqliteError(db.get()));
        }
        // Closing the last connection folds the log into the file and removes it.
        if (sqlite3_close(db.release()) != SQLITE_OK) fail("cannot close the new database");
    }
    const int fd = ::open(tmp.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        const int err = errno;
        if (fd >= 0) ::close(fd);
        fail(std::strerror(err));
    }
    ::close(fd);

    if (::link(tmp.c_str(), path.c_str()) != 0) {
        const int err = errno;
        struct stat st {};
        // Without hard links (some file systems) a rename has to do, racing only with itself.
        if (err != EEXIST && ::stat(path.c_str(), &st) != 0 && errno == ENOENT) {
            if (::rename(tmp.c_str(), path.c_str()) != 0) fail(std::strerror(errno));
        } else if (err != EEXIST) {
            fail(std::strerror(err));
        }
    }
    RemoveQuietly(tmp);
    SyncDirectory(dir);
}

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

    Db db;  // null in memory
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
            const std::string why = SqliteError(db.get());
            if (!sqlite3_get_autocommit(db.get())) Run(rollback.get());
            std::string msg = "preference store " + Quoted(path) +
                              " could not save changes: " + why +
                              ". They are kept in memory and the next commit retries";
            if (IsBusy(rc)) msg += " (another program holds the file locked)";
            throw StoreError(msg + ".");
        }
        changed.clear();
        cleared = false;
    }

    void Prepare(const char* sql, Stmt* out) {
        int rc = SQLITE_OK;
        *out = runtime::Prepare(db.get(), sql, SQLITE_PREPARE_PERSISTENT, &rc);
        if (rc != SQLITE_OK) {
            throw StoreError("preference store " + Quoted(path) +
                             " cannot be used: " + SqliteError(db.get()));
        }
    }
};

PrefStore::PrefStore() : impl_(std::make_unique<Impl>()) {}
PrefStore::~PrefStore() = default;

std::unique_ptr<PrefStore> PrefStore::InMemory() {
    return std::unique_ptr<PrefStore>(new PrefStore());
}

std::unique_ptr<PrefStore> PrefStore::Open(const std::string& path) {
    namespace fs = std::filesystem;
    if (path.empty()) throw StoreError("preference store: the path is empty");
    std::unique_ptr<PrefStore> store(new PrefStore());
    Impl& impl = *store->impl_;
    impl.path = path;

    const std::string dir = fs::path(path).parent_path().string();
    if (!dir.empty()) {
        std::error_code ec;
        fs::create_directories(dir, ec);
        if (ec) {
            throw StoreError("preference store " + Quoted(path) + " cannot be created: directory " +
                             Quoted(dir) + ": " + ec.message());
        }
    }

    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno != ENOENT) {
            NotAStore(path, std::string("cannot be examined: ") + std::strerror(errno));
        }
        CreateStore(path, dir);
    } else if (S_ISDIR(st.st_mode)) {
        NotAStore(path, "is a directory");
    } else if (!S_ISREG(st.st_mode)) {
        NotAStore(path, "is not a regular file");
    } else if (st.st_size == 0) {
        NotAStore(path, "is empty");
    }

    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(
        path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE,
        nullptr);
    impl.db.reset(raw);
    if (rc != SQLITE_OK) NotAStore(path, "cannot be opened (" + SqliteError(raw) + ")");
    sqlite3_busy_handler(raw, &RetryBusy<kOpenBusyMs>, nullptr);

    // Nothing may write to the file until it is known to be ours.
    sqlite3_exec(raw, "PRAGMA query_only = 1", nullptr, nullptr, nullptr);
    impl.entries = ValidateAndLoad(path, raw);
    if (sqlite3_exec(raw,
                     "PRAGMA query_only = 0; PRAGMA journal_mode = WAL;"
                     " PRAGMA synchronous = NORMAL;",
                     nullptr, nullptr, nullptr) != SQLITE_OK) {
        throw StoreError("preference store " + Quoted(path) +
                         " cannot be used: " + SqliteError(raw));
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
