// The preference store: typed reads, the commit cycle, the file format and its failure modes.
#include "runtime/store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <set>
#include <sstream>
#include <vector>

namespace {

namespace fs = std::filesystem;
using runtime::PrefStore;
using runtime::StoreError;
using runtime::StoreValue;

// A fresh directory per test, removed afterwards.
class TempDir {
  public:
    TempDir() {
        static int counter = 0;
        path_ = fs::temp_directory_path() /
                ("vyk-store-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string File(const std::string& name) const { return (path_ / name).string(); }
    const fs::path& Path() const { return path_; }

  private:
    fs::path path_;
};

std::string ReadBytes(const std::string& path) {
    if (!fs::is_regular_file(path)) return "";
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::set<std::string> Listing(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

// Runs SQL on a database file with a connection of its own, as another program would.
void RawExec(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
    const std::string msg = err ? err : "";
    sqlite3_free(err);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << msg;
}

// Values compared bit for bit, so that NaN and -0.0 count.
bool Same(const StoreValue& a, const StoreValue& b) {
    if (a.index() != b.index()) return false;
    if (std::holds_alternative<float>(a)) {
        return std::bit_cast<uint32_t>(std::get<float>(a)) ==
               std::bit_cast<uint32_t>(std::get<float>(b));
    }
    return a == b;
}

void ExpectSameEntries(const PrefStore& actual, const PrefStore& expected) {
    ASSERT_EQ(actual.Entries().size(), expected.Entries().size());
    auto a = actual.Entries().begin();
    for (const auto& [key, value] : expected.Entries()) {
        EXPECT_EQ(a->first, key);
        EXPECT_TRUE(Same(a->second, value)) << "key " << key;
        ++a;
    }
}

// --- Typed reads -------------------------------------------------------------------------------

struct TypedCase {
    const char* name;
    std::function<void(PrefStore&)> store;  // what is written under "k"
    int32_t wantInt;
    float wantFloat;
    std::string wantString;
};

TEST(PrefStoreTyped, ReadsGiveTheDefaultUnlessTheKeyHoldsThatType) {
    const std::vector<TypedCase> cases = {
        {"absent", [](PrefStore&) {}, 7, 2.5f, "def"},
        {"int", [](PrefStore& s) { s.SetInt("k", -42); }, -42, 2.5f, "def"},
        {"float", [](PrefStore& s) { s.SetFloat("k", 0.25f); }, 7, 0.25f, "def"},
        {"string", [](PrefStore& s) { s.SetString("k", "12"); }, 7, 2.5f, "12"},
        {"empty string", [](PrefStore& s) { s.SetString("k", ""); }, 7, 2.5f, ""},
        {"zero int", [](PrefStore& s) { s.SetInt("k", 0); }, 0, 2.5f, "def"},
        {"int replaced by float",
         [](PrefStore& s) {
             s.SetInt("k", 3);
             s.SetFloat("k", 3.0f);
         },
         7, 3.0f, "def"},
        {"string replaced by int",
         [](PrefStore& s) {
             s.SetString("k", "x");
             s.SetInt("k", 5);
         },
         5, 2.5f, "def"},
        {"deleted",
         [](PrefStore& s) {
             s.SetInt("k", 1);
             s.DeleteKey("k");
         },
         7, 2.5f, "def"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = PrefStore::InMemory();
        c.store(*s);
        EXPECT_EQ(s->GetInt("k", 7), c.wantInt);
        EXPECT_EQ(s->GetFloat("k", 2.5f), c.wantFloat);
        EXPECT_EQ(s->GetString("k", "def"), c.wantString);
        const bool present = std::string(c.name) != "absent" && std::string(c.name) != "deleted";
        EXPECT_EQ(s->HasKey("k"), present);
        EXPECT_EQ(s->Get("k").has_value(), present);
        EXPECT_FALSE(s->HasKey("K"));  // keys are case-sensitive
    }
}

TEST(PrefStoreTyped, GetReturnsTheStoredAlternative) {
    auto s = PrefStore::InMemory();
    s->SetInt("i", 1);
    s->SetFloat("f", 1.0f);
    s->SetString("s", "1");
    EXPECT_TRUE(std::holds_alternative<int32_t>(*s->Get("i")));
    EXPECT_TRUE(std::holds_alternative<float>(*s->Get("f")));
    EXPECT_EQ(std::get<std::string>(*s->Get("s")), "1");
    EXPECT_FALSE(s->Get("absent").has_value());
}

// --- The commit cycle --------------------------------------------------------------------------

TEST(PrefStoreDirty, OnlyRealChangesMakeTheStoreDirty) {
    auto s = PrefStore::InMemory();
    EXPECT_TRUE(s->Path().empty());
    EXPECT_FALSE(s->Dirty());
    s->DeleteKey("absent");
    s->DeleteAll();
    EXPECT_FALSE(s->Dirty()) << "deleting nothing is no change";

    s->SetInt("a", 1);
    EXPECT_TRUE(s->Dirty());
    s->Commit();
    EXPECT_FALSE(s->Dirty());

    s->SetInt("a", 1);
    EXPECT_FALSE(s->Dirty()) << "writing the same value is no change";
    s->SetFloat("a", 1.0f);
    EXPECT_TRUE(s->Dirty()) << "a different type is a change";
    s->Commit();

    s->SetFloat("z", 0.0f);
    s->Commit();
    s->SetFloat("z", -0.0f);
    EXPECT_TRUE(s->Dirty()) << "-0.0 is kept apart from 0.0";
    s->Commit();

    s->DeleteKey("a");
    EXPECT_TRUE(s->Dirty());
    s->Commit();
    s->DeleteAll();
    EXPECT_TRUE(s->Dirty());
    EXPECT_TRUE(s->Entries().empty());
}

TEST(PrefStoreFile, RoundTripThroughAFileInAMissingDirectory) {
    TempDir dir;
    const std::string path = dir.File("a/b c/prefs.db");
    auto expected = PrefStore::InMemory();
    const auto fill = [](PrefStore& s) {
        s.SetInt("int.min", std::numeric_limits<int32_t>::min());
        s.SetInt("int.max", std::numeric_limits<int32_t>::max());
        s.SetInt("int.zero", 0);
        s.SetFloat("f.tenth", 0.1f);
        s.SetFloat("f.negzero", -0.0f);
        s.SetFloat("f.denorm", std::numeric_limits<float>::denorm_min());
        s.SetFloat("f.max", FLT_MAX);
        s.SetFloat("f.lowest", std::numeric_limits<float>::lowest());
        s.SetFloat("f.inf", std::numeric_limits<float>::infinity());
        s.SetFloat("f.ninf", -std::numeric_limits<float>::infinity());
        s.SetFloat("f.whole", 2.0f);
        s.SetString("s.empty", "");
        s.SetString("s.number", "123");
        s.SetString("s.long", std::string(100000, 'x'));
    };
    fill(*expected);
    {
        auto s = PrefStore::Open(path);
        EXPECT_EQ(s->Path(), path);
        EXPECT_TRUE(s->Entries().empty());
        fill(*s);
        s->Commit();
        EXPECT_FALSE(s->Dirty());
        s->SetInt("uncommitted", 1);  // dropped: closing does not commit
    }
    auto s = PrefStore::Open(path);
    ExpectSameEntries(*s, *expected);
    EXPECT_FALSE(s->Dirty());
    s.reset();
    EXPECT_EQ(Listing(fs::path(path).parent_path()), std::set<std::string>{"prefs.db"})
        << "no temporary files are left behind";
}

TEST(PrefStoreFile, NanIsKeptAsNan) {
    TempDir dir;
    const std::string path = dir.File("prefs.db");
    {
        auto s = PrefStore::Open(path);
        s->SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
        s->Commit();
    }
    auto s = PrefStore::Open(path);
    EXPECT_TRUE(std::isnan(s->GetFloat("nan", 1.0f)));
}

struct DeleteCase {
    const char* name;
    std::function<void(PrefStore&)> change;
    std::map<std::string, StoreValue, std::less<>> want;
};

TEST(PrefStoreFile, DeletionsReachTheFile) {
    const std::vector<DeleteCase> cases = {
        {"delete one key",
         [](PrefStore& s) { s.DeleteKey("b"); },
         {{"a", int32_t{1}}, {"c", std::string("three")}}},
        {"delete all", [](PrefStore& s) { s.DeleteAll(); }, {}},
        {"delete all then write",
         [](PrefStore& s) {
             s.DeleteAll();
             s.SetInt("a", 9);
             s.SetString("new", "n");
         },
         {{"a", int32_t{9}}, {"new", std::string("n")}}},
        {"write, delete all, write again",
         [](PrefStore& s) {
             s.SetInt("d", 4);
             s.DeleteAll();
             s.SetFloat("c", 3.0f);
         },
         {{"c", 3.0f}}},
        {"set then delete before committing",
         [](PrefStore& s) {
             s.SetInt("tmp", 1);
             s.DeleteKey("tmp");
             s.DeleteKey("a");
         },
         {{"b", 2.0f}, {"c", std::string("three")}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.File("prefs.db");
        {
            auto s = PrefStore::Open(path);
            s->SetInt("a", 1);
            s->SetFloat("b", 2.0f);
            s->SetString("c", "three");
            s->Commit();
            c.change(*s);
            EXPECT_EQ(s->Entries(), c.want);
            s->Commit();
        }
        EXPECT_EQ(PrefStore::Open(path)->Entries(), c.want);
    }
}

TEST(PrefStoreFile, KeysAndValuesAreStoredVerbatim) {
    const std::vector<std::string> weird = {
        "",
        " ",
        "  leading and trailing  ",
        "with space",
        "'",
        "it's",
        "\"double\"",
        "'; DROP TABLE prefs; --",
        "\" OR 1=1 --",
        "x' OR '1'='1",
        "?",
        "?1",
        ":name",
        "@p",
        "$v",
        "%_*[]",
        "back\\slash",
        "line\nbreak\ttab\r",
        std::string("nul\0inside", 10),
        "ключ",
        "鍵盤",
        "🎮 controller",
        std::string(5000, 'k'),
    };
    TempDir dir;
    const std::string path = dir.File("prefs.db");
    {
        auto s = PrefStore::Open(path);
        for (size_t i = 0; i < weird.size(); ++i) {
            s->SetString(weird[i], weird[weird.size() - 1 - i]);
            s->SetInt("int:" + weird[i], static_cast<int32_t>(i));
        }
        s->SetString("doomed", "'; DELETE FROM prefs; --");
        s->Commit();
        s->DeleteKey("int:'; DROP TABLE prefs; --");
        s->Commit();
    }
    auto s = PrefStore::Open(path);
    EXPECT_EQ(s->Entries().size(), 2 * weird.size());
    for (size_t i = 0; i < weird.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(s->GetString(weird[i], "absent"), weird[weird.size() - 1 - i]);
        if (weird[i] != "'; DROP TABLE prefs; --") {
            EXPECT_EQ(s->GetInt("int:" + weird[i], -1), static_cast<int32_t>(i));
        }
    }
    EXPECT_FALSE(s->HasKey("int:'; DROP TABLE prefs; --"));
    EXPECT_EQ(s->GetString("doomed", ""), "'; DELETE FROM prefs; --");
}

// Enough commits for the log to be folded into the file several times while writing goes on.
TEST(PrefStoreFile, ManyCommitsSurviveCheckpoints) {
    TempDir dir;
    const std::string path = dir.File("prefs.db");
    auto mirror = PrefStore::InMemory();
    {
        auto s = PrefStore::Open(path);
        for (int frame = 0; frame < 1500; ++frame) {
            for (PrefStore* p : {s.get(), mirror.get()}) {
                p->SetInt("frame", frame);
                p->SetString("slot" + std::to_string(frame % 40),
                             std::string(300, 'a' + frame % 26));
                if (frame % 97 == 0) p->DeleteKey("slot" + std::to_string(frame % 13));
            }
            s->Commit();
        }
    }
    ExpectSameEntries(*PrefStore::Open(path), *mirror);
}

TEST(PrefStoreFile, TwoProcessesShareAFile) {
    TempDir dir;
    const std::string path = dir.File("prefs.db");
    auto a = PrefStore::Open(path);
    auto b = PrefStore::Open(path);
    a->SetInt("from.a", 1);
    b->SetInt("from.b", 2);
    a->Commit();
    b->Commit();
    a->SetInt("shared", 10);
    a->Commit();
    b->SetInt("shared", 20);  // the last commit wins, key by key
    b->Commit();
    a.reset();
    b.reset();
    const auto s = PrefStore::Open(path);
    EXPECT_EQ(s->GetInt("from.a", 0), 1);
    EXPECT_EQ(s->GetInt("from.b", 0), 2);
    EXPECT_EQ(s->GetInt("shared", 0), 20);
}

TEST(PrefStoreFile, ParentThatIsAFileIsReported) {
    TempDir dir;
    WriteBytes(dir.File("notadir"), "x");
    const std::string path = dir.File("notadir/prefs.db");
    try {
        PrefStore::Open(path);
        FAIL() << "expected StoreError";
    } catch (const StoreError& e) {
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
    EXPECT_EQ(ReadBytes(dir.File("notadir")), "x");
}

// --- Files that are not a store ----------------------------------------------------------------

// A real store, then changed behind its back by another connection.
void StoreThen(const std::string& path, const std::string& sql) {
    {
        auto s = PrefStore::Open(path);
        for (int i = 0; i < 300; ++i)
            s->SetString("key" + std::to_string(i), std::string(100, 'v'));
        s->Commit();
    }
    if (!sql.empty()) RawExec(path, sql);
}

std::string Garbage(size_t n) {
    std::string bytes(n, '\0');
    uint32_t x = 12345;
    for (char& c : bytes) {
        x = x * 1664525u + 1013904223u;
        c = static_cast<char>(x >> 24);
    }
    return bytes;
}

struct NotAStoreCase {
    const char* name;
    std::function<void(const std::string& path)> make;
    const char* reason;  // part of the message
};

TEST(PrefStoreRejects, FilesThatAreNotAStoreAreLeftUntouched) {
    const std::vector<NotAStoreCase> cases = {
        {"empty file", [](const std::string& p) { WriteBytes(p, ""); }, "is empty"},
        {"text file", [](const std::string& p) { WriteBytes(p, "volume=3\nname=me\n"); },
         "not a SQLite database"},
        {"binary garbage", [](const std::string& p) { WriteBytes(p, Garbage(8192)); },
         "not a SQLite database"},
        {"SQLite header then garbage",
         [](const std::string& p) {
             WriteBytes(p, std::string("SQLite format 3\0", 16) + Garbage(4080));
         },
         ""},
        {"truncated store",
         [](const std::string& p) {
             StoreThen(p, "");
             const std::string bytes = ReadBytes(p);
             ASSERT_GT(bytes.size(), 8192u);
             WriteBytes(p, bytes.substr(0, bytes.size() / 2));
         },
         "damaged"},
        {"store with a page overwritten",
         [](const std::string& p) {
             StoreThen(p, "");
             std::string bytes = ReadBytes(p);
             ASSERT_GT(bytes.size(), 8192u);
             bytes.replace(4096, 4096, Garbage(4096));
             WriteBytes(p, bytes);
         },
         "damaged"},
        {"SQLite database of another program",
         [](const std::string& p) {
             RawExec(p,
                     "CREATE TABLE scores(name TEXT, points INTEGER);"
                     "INSERT INTO scores VALUES('me', 10);");
         },
         "another program"},
        {"WAL database of another program",
         [](const std::string& p) {
             RawExec(p,
                     "PRAGMA journal_mode=WAL; CREATE TABLE prefs(key, kind, value);"
                     "INSERT INTO prefs VALUES('a', 0, 1);");
         },
         "another program"},
        {"empty SQLite database",
         [](const std::string& p) { RawExec(p, "PRAGMA user_version = 1;"); }, "another program"},
        {"prefs table with a wrong schema",
         [](const std::string& p) {
             StoreThen(p, "DROP TABLE prefs; CREATE TABLE prefs(key TEXT PRIMARY KEY, v);");
         },
         "wrong schema"},
        {"prefs table missing", [](const std::string& p) { StoreThen(p, "DROP TABLE prefs;"); },
         "wrong schema"},
        {"unknown format name",
         [](const std::string& p) {
             StoreThen(p, "UPDATE vyk_meta SET value = 'other' WHERE key = 'format';");
         },
         "unknown format"},
        {"newer format version",
         [](const std::string& p) {
             StoreThen(p, "UPDATE vyk_meta SET value = 99 WHERE key = 'version';");
         },
         "newer vyk"},
        {"entry of an unknown kind",
         [](const std::string& p) { StoreThen(p, "INSERT INTO prefs VALUES('x', 7, 1);"); },
         "invalid value"},
        {"int entry out of range",
         [](const std::string& p) {
             StoreThen(p, "INSERT INTO prefs VALUES('x', 0, 1099511627776);");
         },
         "invalid value"},
        {"float entry out of range",
         [](const std::string& p) { StoreThen(p, "INSERT INTO prefs VALUES('x', 1, 1e300);"); },
         "invalid value"},
        {"string entry holding a number",
         [](const std::string& p) { StoreThen(p, "INSERT INTO prefs VALUES('x', 2, 5);"); },
         "invalid value"},
        {"directory", [](const std::string& p) { fs::create_directory(p); }, "directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.File("prefs.db");
        c.make(path);
        if (::testing::Test::HasFatalFailure()) return;
        const std::string before = ReadBytes(path);
        const auto listing = Listing(dir.Path());
        try {
            PrefStore::Open(path);
            ADD_FAILURE() << "expected StoreError";
        } catch (const StoreError& e) {
            const std::string msg = e.what();
            EXPECT_NE(msg.find("\"" + path + "\""), std::string::npos) << msg;
            EXPECT_NE(msg.find(c.reason), std::string::npos) << msg;
            EXPECT_NE(msg.find("move it away or delete it"), std::string::npos) << msg;
        }
        EXPECT_EQ(ReadBytes(path), before) << "the file must not be modified";
        EXPECT_EQ(Listing(dir.Path()), listing) << "nothing may be created next to it";
        EXPECT_EQ(fs::is_directory(path), std::string(c.name) == "directory");
    }
}

// --- Commit failures ---------------------------------------------------------------------------

struct Blocker {
    virtual ~Blocker() = default;
};

// No file of this process may grow: writes fail as on a full disk.
struct FileSizeLimit : Blocker {
    FileSizeLimit() {
        getrlimit(RLIMIT_FSIZE, &saved);
        oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit zero = saved;
        zero.rlim_cur = 0;
        setrlimit(RLIMIT_FSIZE, &zero);
    }
    ~FileSizeLimit() override {
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);
    }
    rlimit saved{};
    void (*oldHandler)(int) = nullptr;
};

// Another program in the middle of a write transaction on the same file.
struct WriteLock : Blocker {
    explicit WriteLock(const std::string& path) {
        sqlite3_open(path.c_str(), &db);
        ok = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~WriteLock() override {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    sqlite3* db = nullptr;
    bool ok = false;
};

struct FailureCase {
    const char* name;
    std::function<std::unique_ptr<Blocker>(const std::string& path)> block;
};

TEST(PrefStoreCommitFailure, ChangesStayInMemoryAndALaterCommitWritesThem) {
    const std::vector<FailureCase> cases = {
        {"disk refuses writes",
         [](const std::string&) { return std::make_unique<FileSizeLimit>(); }},
        {"another program holds the write lock",
         [](const std::string& p) {
             auto lock = std::make_unique<WriteLock>(p);
             EXPECT_TRUE(lock->ok);
             return lock;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.File("prefs.db");
        auto s = PrefStore::Open(path);
        for (int i = 0; i < 50; ++i) s->SetInt("old" + std::to_string(i), i);
        s->Commit();

        s->DeleteAll();
        s->SetInt("a", 1);
        s->SetFloat("b", 0.5f);
        s->SetString("c", std::string(20000, 'c'));  // spans several pages
        const auto want = s->Entries();
        {
            const auto blocker = c.block(path);
            for (int attempt = 0; attempt < 2; ++attempt) {
                try {
                    s->Commit();
                    ADD_FAILURE() << "expected StoreError";
                } catch (const StoreError& e) {
                    const std::string msg = e.what();
                    EXPECT_NE(msg.find(path), std::string::npos) << msg;
                    EXPECT_NE(msg.find("kept in memory"), std::string::npos) << msg;
                }
                EXPECT_TRUE(s->Dirty());
                EXPECT_EQ(s->Entries(), want);
            }
        }
        EXPECT_EQ(PrefStore::Open(path)->Entries().size(), 50u) << "the old values are intact";
        s->Commit();
        EXPECT_FALSE(s->Dirty());
        s.reset();
        EXPECT_EQ(PrefStore::Open(path)->Entries(), want);
    }
}

// --- Where the store lives ---------------------------------------------------------------------

class EnvGuard {
  public:
    explicit EnvGuard(std::vector<std::string> names) : names_(std::move(names)) {
        for (const auto& n : names_) {
            const char* v = std::getenv(n.c_str());
            saved_.emplace_back(v ? std::optional<std::string>(v) : std::nullopt);
        }
    }
    ~EnvGuard() {
        for (size_t i = 0; i < names_.size(); ++i) Set(names_[i], saved_[i]);
    }
    static void Set(const std::string& name, const std::optional<std::string>& v) {
        if (v) {
            setenv(name.c_str(), v->c_str(), 1);
        } else {
            unsetenv(name.c_str());
        }
    }

  private:
    std::vector<std::string> names_;
    std::vector<std::optional<std::string>> saved_;
};

struct PathCase {
    std::optional<std::string> prefs, xdg, home;
    std::string want;
};

TEST(PrefStorePath, DefaultPathFollowsTheEnvironment) {
    const EnvGuard guard({"VYK_PREFS", "XDG_DATA_HOME", "HOME"});
    const std::vector<PathCase> cases = {
        {"/p/mine.db", "/xdg", "/home/me", "/p/mine.db"},
        {"rel/mine.db", "/xdg", "/home/me", "rel/mine.db"},
        {std::nullopt, "/xdg", "/home/me", "/xdg/vyk/prefs.db"},
        {"", "/xdg/", "/home/me", "/xdg/vyk/prefs.db"},
        {std::nullopt, std::nullopt, "/home/me", "/home/me/.local/share/vyk/prefs.db"},
        {std::nullopt, "", "/home/me", "/home/me/.local/share/vyk/prefs.db"},
        {std::nullopt, "relative/xdg", "/home/me", "/home/me/.local/share/vyk/prefs.db"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want);
        EnvGuard::Set("VYK_PREFS", c.prefs);
        EnvGuard::Set("XDG_DATA_HOME", c.xdg);
        EnvGuard::Set("HOME", c.home);
        EXPECT_EQ(runtime::DefaultStorePath(), c.want);
    }
}

}  // namespace
