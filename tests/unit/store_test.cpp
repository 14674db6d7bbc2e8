// The preference store: typed reads, the commit cycle, the file format and its failure modes.
#include "runtime/services/store.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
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

#include "child_fixture.h"
#include "host/prefs.h"
#include "runtime/world.h"

namespace {

namespace fs = std::filesystem;
using runtime::PrefStore;
using runtime::StoreError;
using runtime::StoreValue;
using vyktest::ChildReport;
using vyktest::FillDisk;
using vyktest::InChild;
using vyktest::TinyDisk;

// A fresh directory per test, removed afterwards.
class TempDir {
  public:
    // The process id keeps parallel test runs apart and the counter keeps directories within one
    // run apart. A directory left by an earlier process with the same id is removed first, so each
    // test starts from an empty folder.
    TempDir() {
        static int counter = 0;
        path_ = fs::temp_directory_path() /
                ("vyk-store-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    // The error_code overload keeps a failed removal from throwing out of a destructor. The
    // children forked directly in this file leave by ::_exit or exec, which skip destructors, so
    // they do not remove the parent's folder.
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // Joins the name without creating anything. The name may contain folders that do not exist yet
    // or end in a slash; several tests depend on that.
    std::string File(const std::string& name) const { return (path_ / name).string(); }
    const fs::path& Path() const { return path_; }

  private:
    fs::path path_;
};

// Gives an empty string both for a missing file and for an empty one. Tests that must tell these
// apart also compare the folder's listing.
std::string ReadBytes(const std::string& path) {
    if (!fs::is_regular_file(path)) return "";
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Creates or truncates the file but does not create folders. The stream closes on return, so the
// bytes are in the file before the store opens it.
void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Names only, one level deep. The set sorts them, so two listings compare equal whatever order the
// file system returns them in.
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
    // The message is copied before sqlite3_free releases it, and the result is asserted after the
    // connection is closed: a failed ASSERT returns at once and would otherwise leave the database
    // open.
    const std::string msg = err ? err : "";
    sqlite3_free(err);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << msg;
}

// Values compared bit for bit, so that NaN and -0.0 count.
bool Same(const StoreValue& a, const StoreValue& b) {
    // The type is compared first, so int 1 and float 1.0 differ. Floats then go by their bits,
    // because == calls NaN unequal to itself and 0.0 equal to -0.0.
    if (a.index() != b.index()) return false;
    if (std::holds_alternative<float>(a)) {
        return std::bit_cast<uint32_t>(std::get<float>(a)) ==
               std::bit_cast<uint32_t>(std::get<float>(b));
    }
    return a == b;
}

// Walks two ordered maps side by side. The sizes are asserted first, since the iterator into
// actual has no end check of its own in the loop.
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
    // What each typed read must return when its default is 7, 2.5 or "def". A default in a column
    // means the key does not hold that type.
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
             // A key holds one value of one type: after the float is written, GetInt falls back to
             // 7 and does not convert 3.0 to 3.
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
        // A new store for each case, so no key carries over from the one before.
        auto s = PrefStore::InMemory();
        c.store(*s);
        EXPECT_EQ(s->GetInt("k", 7), c.wantInt);
        EXPECT_EQ(s->GetFloat("k", 2.5f), c.wantFloat);
        EXPECT_EQ(s->GetString("k", "def"), c.wantString);
        // Presence is derived from the case's name, so renaming "absent" or "deleted" changes what
        // the test expects.
        const bool present = std::string(c.name) != "absent" && std::string(c.name) != "deleted";
        EXPECT_EQ(s->HasKey("k"), present);
        EXPECT_EQ(s->Get("k").has_value(), present);
        EXPECT_FALSE(s->HasKey("K"));  // keys are case-sensitive
    }
}

// The same digit is stored as three types; what comes back must differ by the variant's
// alternative, not just by its value.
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
    // A store in memory has no path, yet it goes through the same cycle: a change makes it dirty
    // and Commit clears that.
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
    // 0.0f == -0.0f is true in C++, so a plain comparison would see no change here and the new
    // sign would not be saved.
    s->SetFloat("z", -0.0f);
    EXPECT_TRUE(s->Dirty()) << "-0.0 is kept apart from 0.0";
    s->Commit();

    s->DeleteKey("a");
    EXPECT_TRUE(s->Dirty());
    s->Commit();
    // Key "z" is still there after "a" was deleted, so this call has something to remove and
    // counts as a change.
    s->DeleteAll();
    EXPECT_TRUE(s->Dirty());
    EXPECT_TRUE(s->Entries().empty());
}

// Neither "a" nor "b c" exists beforehand, so opening the store has to create both folders.
TEST(PrefStoreFile, RoundTripThroughAFileInAMissingDirectory) {
    TempDir dir;
    const std::string path = dir.File("a/b c/prefs.db");
    // The same values go into a store in memory, which then serves as the expected content after
    // the file is read back.
    auto expected = PrefStore::InMemory();
    // Values at the edges of each type, and some that could come back as another one: the float
    // 2.0 must not turn into an int, nor the string "123" into a number.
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
    // The inner scope has closed the first store, so these entries can only come from the file.
    auto s = PrefStore::Open(path);
    ExpectSameEntries(*s, *expected);
    EXPECT_FALSE(s->Dirty());
    // Closed before the folder is listed, because the files that accompany an open store go away
    // with it.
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
    // isnan is needed because NaN equals nothing, itself included. The default of 1.0 makes a lost
    // value fail the check.
    EXPECT_TRUE(std::isnan(s->GetFloat("nan", 1.0f)));
}

struct DeleteCase {
    const char* name;
    // Runs on a store that already has a = 1, b = 2.0 and c = "three" committed, so it tests
    // changes to saved keys, not to a new store.
    std::function<void(PrefStore&)> change;
    // The comparator matches that of the map Entries() returns, which lets the two be compared
    // with ==.
    std::map<std::string, StoreValue, std::less<>> want;
};

// Each case is checked twice, first in memory before the commit and then from a reopened file,
// which separates a wrong change from one that is wrongly written.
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
             // The order has to survive until the commit: "d" is wiped although it was set in the
             // same round, and "c" comes back with a new type after the wipe.
             s.SetInt("d", 4);
             s.DeleteAll();
             s.SetFloat("c", 3.0f);
         },
         {{"c", 3.0f}}},
        {"set then delete before committing",
         [](PrefStore& s) {
             // "tmp" comes and goes between two commits, so the file must not show it, while the
             // deletion of the saved "a" must still arrive.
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
            // Pairs each string with the one at the mirrored place, so every string of the list
            // serves once as a key and once as a value.
            s->SetString(weird[i], weird[weird.size() - 1 - i]);
            s->SetInt("int:" + weird[i], static_cast<int32_t>(i));
        }
        s->SetString("doomed", "'; DELETE FROM prefs; --");
        s->Commit();
        // The text of this key is itself a statement that would drop the table. Only this one
        // entry may go.
        s->DeleteKey("int:'; DROP TABLE prefs; --");
        s->Commit();
    }
    auto s = PrefStore::Open(path);
    // The 23 strings give 23 string entries and 23 int entries. "doomed" adds one and the deleted
    // int key takes one away, which leaves 46, twice the list's size.
    EXPECT_EQ(s->Entries().size(), 2 * weird.size());
    for (size_t i = 0; i < weird.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(s->GetString(weird[i], "absent"), weird[weird.size() - 1 - i]);
        // This string's int entry was deleted above and is checked after the loop; its string
        // entry must still be there.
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
    // Receives the same changes without a file, so it shows what the store should hold at the end.
    auto mirror = PrefStore::InMemory();
    {
        auto s = PrefStore::Open(path);
        for (int frame = 0; frame < 1500; ++frame) {
            for (PrefStore* p : {s.get(), mirror.get()}) {
                p->SetInt("frame", frame);
                // Forty slots are overwritten in turn with 300 bytes each, so the same keys are
                // rewritten many times while the amount of data stays small.
                p->SetString("slot" + std::to_string(frame % 40),
                             std::string(300, 'a' + frame % 26));
                // Mixes deletions into the writes. At frame 97, 97 % 13 is 6, so slot6 goes; frame
                // 126 writes it again.
                if (frame % 97 == 0) p->DeleteKey("slot" + std::to_string(frame % 13));
            }
            s->Commit();
        }
    }
    ExpectSameEntries(*PrefStore::Open(path), *mirror);
}

// The folder part of the path is a plain file, so no directory can be made there. The error has to
// name the path that was asked for, and the file in the way keeps its content.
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
        // The store is committed and closed before any SQL runs, so the other connection meets a
        // finished file. 300 values of 100 bytes give at least 30,000 bytes, enough for the damage
        // cases, which need more than 8192.
        auto s = PrefStore::Open(path);
        for (int i = 0; i < 300; ++i)
            s->SetString("key" + std::to_string(i), std::string(100, 'v'));
        s->Commit();
    }
    if (!sql.empty()) RawExec(path, sql);
}

// A linear congruential generator with a fixed seed: the same bytes in every run, so a failure can
// be repeated. The high byte is taken because the low bits of such a generator repeat after short
// cycles.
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
    // Builds the file at the path. An ASSERT that fails in here leaves just this function, so the
    // test looks for that afterwards.
    std::function<void(const std::string& path)> make;
    const char* reason;  // part of the message
};

// Each case makes a file, notes its bytes and the folder's listing, and tries to open it. The
// error must quote the path, give the reason and say what to do with the file; file and folder
// must be the same as before.
TEST(PrefStoreRejects, FilesThatAreNotAStoreAreLeftUntouched) {
    const std::vector<NotAStoreCase> cases = {
        {"empty file", [](const std::string& p) { WriteBytes(p, ""); }, "is empty"},
        {"text file", [](const std::string& p) { WriteBytes(p, "volume=3\nname=me\n"); },
         "not a SQLite database"},
        {"binary garbage", [](const std::string& p) { WriteBytes(p, Garbage(8192)); },
         "not a SQLite database"},
        {"SQLite header then garbage",
         [](const std::string& p) {
             // The length of 16 is given so that the NUL ending SQLite's signature is kept. With
             // 4080 bytes of garbage the file is 4096 bytes long.
             WriteBytes(p, std::string("SQLite format 3\0", 16) + Garbage(4080));
         },
         ""},
        {"truncated store",
         [](const std::string& p) {
             StoreThen(p, "");
             const std::string bytes = ReadBytes(p);
             // Makes sure the store is big enough for half of it to be a real loss.
             ASSERT_GT(bytes.size(), 8192u);
             WriteBytes(p, bytes.substr(0, bytes.size() / 2));
         },
         "damaged"},
        {"store with a page overwritten",
         [](const std::string& p) {
             StoreThen(p, "");
             std::string bytes = ReadBytes(p);
             ASSERT_GT(bytes.size(), 8192u);
             // Replaces bytes 4096 to 8191. SQLite's header sits in the first 100 bytes and stays
             // valid, so the damage is not visible from the start of the file.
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
             // The table has the store's name and column names, yet the file is foreign: a table
             // called prefs does not make a database a store.
             RawExec(p,
                     "PRAGMA journal_mode=WAL; CREATE TABLE prefs(key, kind, value);"
                     "INSERT INTO prefs VALUES('a', 0, 1);");
         },
         "another program"},
        {"empty SQLite database",
         [](const std::string& p) { RawExec(p, "PRAGMA user_version = 1;"); }, "another program"},
        {"prefs table with a wrong schema",
         [](const std::string& p) {
             // The vyk_meta table stays as it was, so the file still presents itself as a store
             // and the fault lies in prefs alone.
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
        {"entry of an unknown kind",
         [](const std::string& p) { StoreThen(p, "INSERT INTO prefs VALUES('x', 7, 1);"); },
         "invalid value"},
        {"int entry out of range",
         [](const std::string& p) {
             // The number is 2 to the power of 40, which SQLite stores without trouble but an
             // int32_t cannot hold.
             StoreThen(p, "INSERT INTO prefs VALUES('x', 0, 1099511627776);");
         },
         "invalid value"},
        {"float entry out of range",
         [](const std::string& p) { StoreThen(p, "INSERT INTO prefs VALUES('x', 1, 1e300);"); },
         "invalid value"},
        {"string entry holding a number",
         [](const std::string& p) { StoreThen(p, "INSERT INTO prefs VALUES('x', 2, 5);"); },
         "invalid value"},
        // A trigger would run on the next save: this one would wipe every key.
        {"store with a trigger",
         [](const std::string& p) {
             StoreThen(p,
                       "CREATE TRIGGER wipe AFTER INSERT ON prefs BEGIN DELETE FROM prefs; END;");
         },
         "does not have (trigger \"wipe\")"},
        {"store with a view",
         [](const std::string& p) { StoreThen(p, "CREATE VIEW cash AS SELECT * FROM prefs;"); },
         "does not have (view \"cash\")"},
        // Made with writable_schema: SQLite's own prefix does not make an object harmless.
        {"store with a trigger named like SQLite's own objects",
         [](const std::string& p) {
             // SQLite refuses CREATE for names that begin with sqlite_. With writable_schema on,
             // the row can be put into the schema table directly.
             StoreThen(p,
                       "PRAGMA writable_schema = ON;"
                       "INSERT INTO sqlite_schema VALUES('trigger', 'sqlite_t', 'prefs', 0,"
                       " 'CREATE TRIGGER sqlite_t AFTER UPDATE ON prefs BEGIN UPDATE prefs SET"
                       " value = 0 WHERE key = ''vyk_PointHoard''; END');");
         },
         "does not have (trigger \"sqlite_t\")"},
        {"store with a view named like SQLite's own objects",
         [](const std::string& p) {
             StoreThen(p,
                       "PRAGMA writable_schema = ON;"
                       "INSERT INTO sqlite_schema VALUES('view', 'sqlite_v', 'sqlite_v', 0,"
                       " 'CREATE VIEW sqlite_v AS SELECT * FROM prefs');");
         },
         "does not have (view \"sqlite_v\")"},
        // The same column names, but "vyk_a" would replace "vyk_A".
        {"prefs table whose keys ignore case",
         [](const std::string& p) {
             // Changes just the stored definition and keeps the columns and their names, so a
             // check that compared column names would not notice.
             StoreThen(p,
                       "PRAGMA writable_schema = ON;"
                       "UPDATE sqlite_schema SET sql = 'CREATE TABLE prefs(key TEXT COLLATE NOCASE"
                       " PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID'"
                       " WHERE name = 'prefs';");
         },
         "the prefs table has a wrong schema"},
        {"vyk_meta table with another definition",
         [](const std::string& p) {
             StoreThen(p,
                       "PRAGMA writable_schema = ON;"
                       "UPDATE sqlite_schema SET sql = 'CREATE TABLE vyk_meta(key TEXT PRIMARY KEY"
                       " NOT NULL, value INTEGER) WITHOUT ROWID' WHERE name = 'vyk_meta';");
         },
         "the vyk_meta table has a wrong schema"},
        {"store with an index and a table of another program",
         [](const std::string& p) {
             // Two foreign objects at once: the message has to list both, not stop at the first.
             StoreThen(p, "CREATE INDEX by_kind ON prefs(kind); CREATE TABLE scores(n);");
         },
         "does not have (index \"by_kind\", table \"scores\")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.File("prefs.db");
        c.make(path);
        // A fatal failure inside make() does not end the test by itself. Going on would examine a
        // file that was not built as intended.
        if (::testing::Test::HasFatalFailure()) return;
        // Taken after the file was made and before the store sees it, so that every difference
        // later comes from the attempt to open it.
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
            EXPECT_EQ(e.kind(), StoreError::Kind::NotAStore);
        }
        EXPECT_EQ(ReadBytes(path), before) << "the file must not be modified";
        EXPECT_EQ(Listing(dir.Path()), listing) << "nothing may be created next to it";
        EXPECT_EQ(fs::is_directory(path), std::string(c.name) == "directory");
    }
}

// A path that is not a file is named for what it is, with what to give instead; nothing is
// made or changed there, and nothing advises deleting it (it may be "/" or "/dev/null").
TEST(PrefStoreRejects, PathsThatAreNotAFileAreNamedWithWhatToGive) {
    TempDir dir;
    struct Case {
        const char* name;
        // Makes what the case needs in a fresh folder and returns the path to open; for paths such
        // as "/dev/null" nothing has to be made.
        std::function<std::string(const TempDir&)> make;  // the path given
        const char* says;
        const char* instead;
    };
    const std::vector<Case> cases = {
        {"the root folder", [](const TempDir&) { return std::string("/"); },
         "\"/\" is a folder, not a file", "such as \"/prefs.db\""},
        {"the temporary folder", [](const TempDir&) { return fs::temp_directory_path().string(); },
         "is a folder, not a file", "prefs.db\""},
        {"a folder",
         [](const TempDir& d) {
             fs::create_directory(d.File("prefs.db"));
             return d.File("prefs.db");
         },
         "is a folder, not a file", "give the path of a store file in it"},
        {"the null device", [](const TempDir&) { return std::string("/dev/null"); },
         "is a character device, not a file", "give the path of a store file"},
        {"a named pipe",
         [](const TempDir& d) {
             ::mkfifo(d.File("prefs.db").c_str(), 0644);
             return d.File("prefs.db");
         },
         "is a named pipe (FIFO), not a file", "give the path of a store file"},
        {"a new folder's name", [](const TempDir& d) { return d.File("newdir/"); },
         "the path names a folder, not a file", "newdir/prefs.db\""},
        {"a folder's name with a dot", [](const TempDir& d) { return d.File("newdir/."); },
         "the path names a folder, not a file", "newdir/prefs.db\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder for each case, since two of them use the name prefs.db for different things, a
        // directory and a pipe.
        TempDir d;
        const std::string path = c.make(d);
        // Read after make(), so the directory or pipe that belongs to the case is part of what
        // must stay the same.
        const auto listing = Listing(d.Path());
        try {
            PrefStore::Open(path);
            ADD_FAILURE() << "expected StoreError";
        } catch (const StoreError& e) {
            const std::string msg = e.what();
            EXPECT_EQ(e.kind(), StoreError::Kind::NotAFile) << msg;
            EXPECT_NE(msg.find(c.says), std::string::npos) << msg;
            EXPECT_NE(msg.find(c.instead), std::string::npos) << msg;
            EXPECT_EQ(msg.find("delete"), std::string::npos) << msg;
            EXPECT_EQ(msg.find("damaged"), std::string::npos) << msg;
        }
        EXPECT_EQ(Listing(d.Path()), listing) << "nothing is made";
    }
    // The advice for "/" names this path as an example. Naming it must not have created it.
    EXPECT_FALSE(fs::exists("/prefs.db"));
}

// --- Commit failures ---------------------------------------------------------------------------

struct Blocker {
    // The cases hand out their obstacle as a pointer to this base. The virtual destructor makes
    // sure that releasing the pointer runs the derived destructor, which removes the obstacle.
    virtual ~Blocker() = default;
};

// No file of this process may grow: writes fail as on a full disk.
struct FileSizeLimit : Blocker {
    FileSizeLimit() {
        getrlimit(RLIMIT_FSIZE, &saved);
        // Writing past the limit raises SIGXFSZ, which ends a process by default. Ignored, it lets
        // the write fail with an error that the store can report.
        oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit zero = saved;
        // Lowers just the soft limit. A process without privileges may raise that again up to the
        // hard one, which the destructor relies on.
        zero.rlim_cur = 0;
        setrlimit(RLIMIT_FSIZE, &zero);
    }
    ~FileSizeLimit() override {
        // The limit is lifted before the old handler returns, so no write in between can meet the
        // limit with the signal active again.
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
        // BEGIN IMMEDIATE takes the write lock at once, where a plain BEGIN would wait for the
        // first write. A constructor returns nothing, so the result is kept in ok for the case to
        // check.
        ok = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~WriteLock() override {
        // Ends the transaction without having changed anything, which frees the lock for the
        // store's next commit.
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    sqlite3* db = nullptr;
    bool ok = false;
};

struct FailureCase {
    const char* name;
    // Sets up the obstacle for the store at the path; it lasts as long as the returned object
    // lives.
    std::function<std::unique_ptr<Blocker>(const std::string& path)> block;
    StoreError::Kind kind;
    const char* cause;
};

// Fifty keys are saved, then replaced in memory by three. While the obstacle stands, commits fail
// and both sides must keep what they have: the file the fifty, the memory the three. Once it is
// gone, one ordinary commit brings the file up to date.
TEST(PrefStoreCommitFailure, ChangesStayInMemoryAndALaterCommitWritesThem) {
    const std::vector<FailureCase> cases = {
        {"disk refuses writes",
         [](const std::string&) { return std::make_unique<FileSizeLimit>(); },
         StoreError::Kind::NoSpace, "the file size limit is reached"},
        {"another program holds the write lock",
         [](const std::string& p) {
             auto lock = std::make_unique<WriteLock>(p);
             EXPECT_TRUE(lock->ok);
             return lock;
         },
         StoreError::Kind::Locked, "another program holds the file locked"},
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
        // A copy, not a reference, so later comparisons are against the entries as they were
        // before the first failed commit.
        const auto want = s->Entries();
        {
            const auto blocker = c.block(path);
            // Twice, because a failed commit must leave the store able to try again and fail in
            // the same way, with no changes lost in between.
            for (int attempt = 0; attempt < 2; ++attempt) {
                try {
                    s->Commit();
                    ADD_FAILURE() << "expected StoreError";
                } catch (const StoreError& e) {
                    const std::string msg = e.what();
                    EXPECT_NE(msg.find(path), std::string::npos) << msg;
                    EXPECT_NE(msg.find("kept in memory"), std::string::npos) << msg;
                    EXPECT_EQ(e.kind(), c.kind) << msg;
                    EXPECT_EQ(e.cause(), c.cause) << msg;
                }
                ASSERT_TRUE(s->SaveFailure().has_value()) << "the store tells that it cannot save";
                EXPECT_EQ(s->SaveFailure()->cause(), c.cause);
                EXPECT_TRUE(s->Dirty());
                EXPECT_EQ(s->Entries(), want);
            }
        }
        // Opened while the first store is still open, which works within one process. It reads the
        // file, where the failed commits must have left nothing.
        EXPECT_EQ(PrefStore::Open(path)->Entries().size(), 50u) << "the old values are intact";
        s->Commit();
        EXPECT_FALSE(s->Dirty());
        EXPECT_FALSE(s->SaveFailure().has_value()) << "saving works again";
        // Closed first, so that the final check reads what reached the file and not what this
        // store still had in memory.
        s.reset();
        EXPECT_EQ(PrefStore::Open(path)->Entries(), want);
    }
}

// The game retries a failed save every frame: the log tells when it starts and when it ends, not
// once a frame (a long run on a full disk would fill memory with the same line).
TEST(PrefStoreCommitFailure, AGameLogsASaveThatFailsOnceAndItsEnd) {
    TempDir dir;
    runtime::World w;
    w.SetStore(PrefStore::Open(dir.File("prefs.db")));
    w.SetSceneSource([](int, const std::string&) { return true; });
    w.Boot();
    {
        const FileSizeLimit limit;
        for (int frame = 0; frame < 10; ++frame) {
            // The value grows by one byte a frame, 20000, 20001 and so on, so each frame brings a
            // real change and a new reason to save.
            host::Prefs::SetString("pad", std::string(20000 + size_t(frame), 'p'));
            w.RunFrames(1);
        }
        ASSERT_TRUE(w.store().SaveFailure().has_value());
        EXPECT_TRUE(w.store().Dirty());
    }
    // The limit ended with the block above; this single frame has to retry the save without any
    // new change to the preferences.
    w.RunFrames(1);
    EXPECT_FALSE(w.store().SaveFailure().has_value());
    EXPECT_FALSE(w.store().Dirty());
    int failed = 0, again = 0;
    for (const std::string& line : w.LogLines()) {
        // The comparison yields 0 or 1, so the sums count the matching lines. Ten failing frames
        // must still give one line of each sort.
        failed += line.find("preferences not saved") != std::string::npos;
        again += line.find("preferences saved again") != std::string::npos;
    }
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(again, 1);
}

// --- Failures of the disk and the system -------------------------------------------------------

// The child's report of a failure: kind, cause and message on three lines.
std::string Describe(const StoreError& e) {
    // The message comes last because it may contain line breaks: the parent reads two single lines
    // and then takes all the rest.
    return std::to_string(int(e.kind())) + "\n" + e.cause() + "\n" + e.what();
}
// Turns the outcome into text, the one form in which a child can hand it to its parent. Exceptions
// other than StoreError pass through to the caller.
std::string Attempt(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const StoreError& e) {
        return Describe(e);
    }
    return "no error";
}

// In a child: a folder in dir that an ordinary user owns, for whom permissions hold (a child
// running as root becomes one); empty when it cannot be had.
std::string OwnFolder(const std::string& dir) {
    // Root is not held back by permission bits, so a read-only folder would not stop it. The
    // groups go first and the user last: once the user id has changed, the process may no longer
    // change its groups.
    if (::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) {
        return "";
    }
    // Made after the change of user, so that this user owns it and may change its permissions. It
    // needs a parent folder that anyone may write to.
    const std::string mine = dir + "/mine";
    return ::mkdir(mine.c_str(), 0755) == 0 ? mine : "";
}

// A committed and closed store with a balance of 1000, the starting point for the sums in the
// process tests.
void MakeStore(const std::string& path) {
    auto s = PrefStore::Open(path);
    s->SetInt("vyk_PointHoard", 1000);
    s->Commit();
}

struct EnvironmentCase {
    const char* name;
    // Runs in a child, in an empty folder that anyone may write: makes the case and does what
    // must fail; returns Attempt(...) or "skip: why".
    std::function<std::string(const std::string& dir)> run;
    StoreError::Kind kind;
    // Part of the expected cause; the full text may say more around it.
    const char* cause;
};

// Each case runs in a child and sends back kind, cause and message as text. The stores themselves
// are valid, so the message must name the outside cause and must not speak of damage or of
// deleting the file.
TEST(PrefStoreEnvironment, FailuresOfTheDiskAreNamedAndAValidStoreIsNeverCalledBroken) {
    using K = StoreError::Kind;
    const std::vector<EnvironmentCase> cases = {
        {"a commit on a full disk",
         [](const std::string& dir) {
             if (auto why = TinyDisk(dir); !why.empty()) return "skip: " + why;
             auto s = PrefStore::Open(dir + "/prefs.db");
             s->SetString("pad", std::string(200000, 'p'));
             return Attempt([&] { s->Commit(); });
         },
         K::NoSpace, "the disk is full"},
        {"opening a store on a full disk",
         [](const std::string& dir) {
             if (auto why = TinyDisk(dir); !why.empty()) return "skip: " + why;
             // The order matters: the store has to be complete before the disk is filled, or the
             // case would test the making of a store instead of its opening.
             MakeStore(dir + "/prefs.db");
             FillDisk(dir);
             return Attempt([&] { PrefStore::Open(dir + "/prefs.db"); });
         },
         K::NoSpace, "the disk is full"},
        {"opening a store under a file size limit",
         [](const std::string& dir) {
             MakeStore(dir + "/prefs.db");
             std::signal(SIGXFSZ, SIG_IGN);
             // Nothing puts the limit back, because it belongs to the child and ends with it.
             rlimit lim{0, RLIM_INFINITY};
             getrlimit(RLIMIT_FSIZE, &lim);
             lim.rlim_cur = 0;
             setrlimit(RLIMIT_FSIZE, &lim);
             return Attempt([&] { PrefStore::Open(dir + "/prefs.db"); });
         },
         K::NoSpace, "the file size limit is reached"},
        {"opening a store in a read-only folder",
         [](const std::string& dir) {
             const std::string mine = OwnFolder(dir);
             if (mine.empty()) return std::string("skip: cannot leave root");
             MakeStore(mine + "/prefs.db");
             ::chmod(mine.c_str(), 0555);
             // The result is held while the permissions are restored, since the parent may need
             // write access to clear the folder afterwards.
             const std::string r = Attempt([&] { PrefStore::Open(mine + "/prefs.db"); });
             ::chmod(mine.c_str(), 0755);
             return r;
         },
         K::ReadOnly, "the folder is read-only"},
        {"a new store in a read-only folder",
         [](const std::string& dir) {
             const std::string mine = OwnFolder(dir);
             if (mine.empty()) return std::string("skip: cannot leave root");
             ::chmod(mine.c_str(), 0555);
             std::string r = Attempt([&] { PrefStore::Open(mine + "/prefs.db"); });
             // A missing subfolder takes another path through opening than a missing file does.
             // Both must give the same cause; if this one does not, its text replaces the first
             // result and the parent's checks fail with it shown.
             const std::string deeper = Attempt([&] { PrefStore::Open(mine + "/sub/prefs.db"); });
             if (deeper.find("the folder is read-only") == std::string::npos) {
                 r = "a new folder in it: " + deeper;
             }
             ::chmod(mine.c_str(), 0755);
             return r;
         },
         K::ReadOnly, "the folder is read-only"},
        // Less than 1 MiB free, but what stops the store is that it is read-only.
        {"a read-only store on a nearly full disk",
         [](const std::string& dir) {
             if (auto why = TinyDisk(dir); !why.empty()) return "skip: " + why;
             ::chmod(dir.c_str(), 0777);
             const std::string mine = OwnFolder(dir);
             if (mine.empty()) return std::string("skip: cannot leave root");
             MakeStore(mine + "/prefs.db");
             ::chmod((mine + "/prefs.db").c_str(), 0444);
             // Opening and saving are tried together, so the case accepts the error from whichever
             // of them first meets the read-only file.
             return Attempt([&] {
                 auto s = PrefStore::Open(mine + "/prefs.db");
                 s->SetInt("vyk_PointHoard", 5);
                 s->Commit();
             });
         },
         K::ReadOnly, "the file is read-only"},
        {"a store in the kernel's sysfs",
         [](const std::string&) {
             struct statfs fs {};
             // The case makes sense only where /sys really is this file system, so the type is
             // checked and not just the path.
             if (::statfs("/sys", &fs) != 0 || fs.f_type != 0x62656572)
                 return std::string("skip: no sysfs at /sys");
             return Attempt([&] { PrefStore::Open("/sys/vyk-store-test/prefs.db"); });
         },
         K::ReadOnly, "the kernel's sysfs"},
        {"a directory where the log file goes",
         [](const std::string& dir) {
             MakeStore(dir + "/prefs.db");
             // SQLite keeps its write-ahead log under the store's name plus "-wal". A directory of
             // that name makes the log impossible to open.
             fs::create_directory(dir + "/prefs.db-wal");
             return Attempt([&] { PrefStore::Open(dir + "/prefs.db"); });
         },
         K::InputOutput, "where the store keeps its log, is not a file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // The child may become another user before it works here, and that user needs to write to
        // the folder.
        fs::permissions(dir.Path(), fs::perms::all);
        // Limits, mounts and a changed user stay with a process until it ends; in a child they
        // cannot reach the cases that follow.
        const ChildReport r = InChild([&] { return c.run(dir.Path().string()); });
        if (r.skipped) {
            std::cout << "[ SKIPPED  ] " << c.name << ": " << r.text << '\n';
            continue;
        }
        std::istringstream in(r.text);
        std::string kind, cause, message;
        std::getline(in, kind);
        std::getline(in, cause);
        // Reads up to a NUL, which the text does not contain, and so takes the rest of the report
        // with its line breaks.
        std::getline(in, message, '\0');
        // A report of "no error" has one line and leaves the message empty, so an operation that
        // should have failed and did not is caught here.
        ASSERT_FALSE(message.empty()) << r.text;
        EXPECT_EQ(kind, std::to_string(int(c.kind))) << message;
        EXPECT_NE(cause.find(c.cause), std::string::npos) << message;
        EXPECT_NE(message.find(cause), std::string::npos) << "the message names the cause";
        EXPECT_EQ(message.find("delete"), std::string::npos) << message;
        EXPECT_EQ(message.find("damaged"), std::string::npos) << message;
    }
}

TEST(PrefStoreEnvironment, AStoreOfANewerVykIsNotCalledBroken) {
    TempDir dir;
    const std::string path = dir.File("prefs.db");
    // Only the version is raised; the rest is a sound store. It must be refused for its age, not
    // as damaged, and stay byte for byte as it was.
    StoreThen(path, "UPDATE vyk_meta SET value = 99 WHERE key = 'version';");
    const std::string before = ReadBytes(path);
    try {
        PrefStore::Open(path);
        FAIL() << "expected StoreError";
    } catch (const StoreError& e) {
        const std::string msg = e.what();
        EXPECT_EQ(e.kind(), StoreError::Kind::NewerFormat);
        EXPECT_NE(msg.find("newer vyk"), std::string::npos) << msg;
        EXPECT_EQ(msg.find("delete"), std::string::npos) << msg;
    }
    EXPECT_EQ(ReadBytes(path), before);
}

// --- Temporary files of a killed first run -----------------------------------------------------

TEST(PrefStoreFile, TemporariesOfDeadProcessesAreCleared) {
    TempDir dir;
    // Yields a process id that is certainly no longer running: the child leaves at once and
    // waitpid collects it.
    const pid_t dead = ::fork();
    if (dead == 0) ::_exit(0);
    ASSERT_GT(dead, 0);
    ::waitpid(dead, nullptr, 0);
    const std::string deadTmp = "prefs.db.new-" + std::to_string(dead);
    // The parent of this test is still alive, so its id stands for another process that may be
    // busy making a store.
    const std::string liveTmp = "prefs.db.new-" + std::to_string(::getppid());
    for (const std::string& name :
         {deadTmp, deadTmp + "-journal", deadTmp + "-wal", deadTmp + "-shm", liveTmp,
          std::string("prefs.db.new-x1"), std::string("other.db.new-") + std::to_string(dead)}) {
        WriteBytes(dir.File(name), "half a store");
    }
    // Cleaning has to happen both when the store is created and when it already exists. The first
    // round leaves the store behind for the second.
    for (bool exists : {false, true}) {
        SCOPED_TRACE(exists ? "an existing store" : "a new store");
        // The returned store is dropped at the end of the statement, so its own companion files
        // are gone before the listing.
        PrefStore::Open(dir.File("prefs.db"));
        EXPECT_EQ(Listing(dir.Path()),
                  (std::set<std::string>{"prefs.db", liveTmp, "prefs.db.new-x1",
                                         "other.db.new-" + std::to_string(dead)}))
            << "only the dead process's files of this store go";
        // Puts back the file the first round cleared, so the second has something to clear.
        WriteBytes(dir.File(deadTmp), "half a store");
    }
}

// --- Two processes ------------------------------------------------------------------------------

// A child that opens the store, says so, and waits for a byte: 'b' buys a 2,000 pack and quits.
pid_t Holder(const std::string& path, int* tell, int* heard) {
    // One pipe for each direction: down carries the parent's order, up the child's word that the
    // store is open. The caller gets the two ends it needs and has to close them.
    int down[2], up[2];
    if (::pipe(down) != 0 || ::pipe(up) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(down[1]);
        ::close(up[0]);
        try {
            auto s = PrefStore::Open(path);
            char c = 'o';
            // Sent after Open has returned, so a parent that has read this byte knows that the
            // store is held. The separate exit codes tell which step failed.
            if (::write(up[1], &c, 1) != 1) ::_exit(4);
            // Blocks here with the store held. Any byte lets it go on; if the parent closes its
            // end instead, read returns 0 and the child leaves without buying.
            if (::read(down[0], &c, 1) != 1) ::_exit(5);
            // Adds to the balance read under its own hold, so no other process can change it
            // between the read and the commit.
            s->SetInt("vyk_PointHoard", s->GetInt("vyk_PointHoard", 0) + 2000);
            s->Commit();
            ::_exit(0);
        } catch (...) {
            ::_exit(3);
        }
    }
    ::close(down[0]);
    ::close(up[1]);
    *tell = down[1];
    *heard = up[0];
    return pid;
}

// Another process's attempt to open the store: its error's kind and message, or "opened".
std::string OpenFromAnotherProcess(const std::string& path) {
    // The child's text comes back as it is: "no error" when the store opened, otherwise the three
    // lines of the error.
    return InChild([&] { return Attempt([&] { PrefStore::Open(path); }); }).text;
}

// Two processes that both read 1000 and each saved their own sum would lose one purchase. With the
// second refused until the first is done, the balance goes from 1000 to 3000 and then to 7000.
TEST(PrefStoreProcesses, ASecondProcessIsRefusedSoThatNoCashIsLost) {
    TempDir dir;
    const std::string path = dir.File("prefs.db");
    MakeStore(path);

    int tell = -1, heard = -1;
    const pid_t a = Holder(path, &tell, &heard);
    ASSERT_GT(a, 0);
    char c = 0;
    // Waits until the holder has the store. If the child fails to open it, the pipe closes, read
    // gives 0 and the test stops here.
    ASSERT_EQ(::read(heard, &c, 1), 1) << "the first process could not open the store";

    // While it runs, this process is refused, with the holder named.
    try {
        PrefStore::Open(path);
        ADD_FAILURE() << "a second process opened the store";
    } catch (const StoreError& e) {
        const std::string msg = e.what();
        EXPECT_EQ(e.kind(), StoreError::Kind::InUse) << msg;
        EXPECT_NE(msg.find("in use by"), std::string::npos) << msg;
        // The message has to carry the holder's process id, which lets the user find the program
        // to close.
        EXPECT_NE(msg.find("process " + std::to_string(a)), std::string::npos) << msg;
        EXPECT_EQ(msg.find("delete"), std::string::npos) << msg;
    }
    // The holder buys and quits; then this one buys on top of it.
    c = 'b';
    ASSERT_EQ(::write(tell, &c, 1), 1);
    int status = 0;
    // The hold lasts until the child has closed its store, so opening before the child has ended
    // could still be refused.
    ASSERT_EQ(::waitpid(a, &status, 0), a);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ::close(tell);
    ::close(heard);
    {
        auto s = PrefStore::Open(path);
        s->SetInt("vyk_PointHoard", s->GetInt("vyk_PointHoard", 0) + 4000);
        s->Commit();
    }
    EXPECT_EQ(PrefStore::Open(path)->GetInt("vyk_PointHoard", 0), 7000);

    // A holder killed outright lets go of the store.
    const pid_t killed = Holder(path, &tell, &heard);
    // SIGKILL leaves the process no chance to clean up, so its hold must end by the system's
    // doing. The balance stays at 7000 because this holder was sent no byte.
    ASSERT_GT(killed, 0);
    ASSERT_EQ(::read(heard, &c, 1), 1);
    ::kill(killed, SIGKILL);
    ::waitpid(killed, nullptr, 0);
    ::close(tell);
    ::close(heard);
    EXPECT_EQ(PrefStore::Open(path)->GetInt("vyk_PointHoard", 0), 7000);
}

// SQLite keeps the log next to the name a store is opened by: a second name (a hard link) would
// have a log of its own, so a file with two names is refused under either, holder or not.
TEST(PrefStoreProcesses, AFileWithTwoNamesIsRefusedUnderEither) {
    TempDir dir;
    const std::string path = dir.File("prefs.db");
    const std::string alias = dir.File("alias.db");
    MakeStore(path);
    int tell = -1, heard = -1;
    const pid_t a = Holder(path, &tell, &heard);
    ASSERT_GT(a, 0);
    char c = 0;
    ASSERT_EQ(::read(heard, &c, 1), 1) << "the first process could not open the store";
    // The second name is made while the holder has the file open, so the refusal has to come from
    // looking at the file now, not when the store was created.
    ASSERT_EQ(::link(path.c_str(), alias.c_str()), 0);
    const std::string before = ReadBytes(path);
    for (const std::string& name : {alias, path}) {
        SCOPED_TRACE(name);
        const std::string r = OpenFromAnotherProcess(name);
        // rfind from position 0 asks whether the text starts with this; the kind's number is the
        // first line of the report.
        EXPECT_EQ(r.rfind(std::to_string(int(StoreError::Kind::Linked)) + "\n", 0), 0u) << r;
        EXPECT_NE(r.find("2 names (hard links)"), std::string::npos) << r;
        EXPECT_NE(r.find("remove the other links"), std::string::npos) << r;
        EXPECT_EQ(r.find("delete"), std::string::npos) << r;
    }
    EXPECT_FALSE(fs::exists(alias + "-wal")) << "nothing was written under the second name";
    // The holder buys and quits; the file still has two names, and is still refused.
    c = 'b';
    ASSERT_EQ(::write(tell, &c, 1), 1);
    ::waitpid(a, nullptr, 0);
    ::close(tell);
    ::close(heard);
    // The holder has quit, so being in use can no longer be the reason; the two names alone must
    // suffice.
    EXPECT_NE(OpenFromAnotherProcess(alias).find("hard links"), std::string::npos);
    // One name again: the holder's purchase is there.
    ASSERT_EQ(::unlink(alias.c_str()), 0);
    EXPECT_EQ(PrefStore::Open(path)->GetInt("vyk_PointHoard", 0), 3000);
    (void)before;
}

// The lock is never opened through a link: the file a link at its name points to is neither
// created nor changed, and the message names the link.
TEST(PrefStoreProcesses, ALinkAtTheLocksNameIsNotFollowed) {
    TempDir dir;
    const std::string path = dir.File("prefs.db");
    MakeStore(path);
    // The lock is named after the resolved path, so the temporary folder's path is resolved here
    // too, in case it leads through a link.
    const std::string lock = fs::weakly_canonical(path).string() + ".lock";
    struct Case {
        const char* name;
        bool targetExists;
    };
    // The two cases differ in what following the link would do: create the missing target, or open
    // and perhaps change the existing one.
    for (const Case& c : {Case{"a dangling link", false}, Case{"a link to a file", true}}) {
        SCOPED_TRACE(c.name);
        const std::string target = dir.File("elsewhere");
        // Clears what the previous case left; the link below replaces whatever is at the lock's
        // name.
        fs::remove(target);
        if (c.targetExists) WriteBytes(target, "keep me");
        fs::remove(lock);
        fs::create_symlink(target, lock);
        try {
            PrefStore::Open(path);
            ADD_FAILURE() << "expected StoreError";
        } catch (const StoreError& e) {
            const std::string msg = e.what();
            EXPECT_NE(msg.find("is a symbolic link, not a file"), std::string::npos) << msg;
            EXPECT_NE(msg.find("move it away"), std::string::npos) << msg;
        }
        EXPECT_EQ(fs::exists(target), c.targetExists) << "the link's target is not made";
        if (c.targetExists) {
            EXPECT_EQ(ReadBytes(target), "keep me");
        }
        EXPECT_TRUE(fs::is_symlink(lock)) << "the link is left as it is";
    }
    // With the link gone, the same store opens normally and still has its balance, so the refusals
    // did it no harm.
    fs::remove(lock);
    EXPECT_EQ(PrefStore::Open(path)->GetInt("vyk_PointHoard", 0), 1000);
}

// The hold belongs to the process and not to a single store: a second store on the same file is
// allowed, and the hold ends with the last one to close.
TEST(PrefStoreProcesses, StoresOfOneProcessShareTheHold) {
    TempDir dir;
    const std::string path = dir.File("prefs.db");
    auto a = PrefStore::Open(path);
    // Spelled differently on purpose, so the two have to be recognized as one file by more than
    // their text.
    auto b = PrefStore::Open(dir.Path().string() + "/./prefs.db");  // the same file
    b.reset();  // closing one keeps the other's hold
    EXPECT_NE(OpenFromAnotherProcess(path).find("in use by"), std::string::npos);
    a.reset();
    // Now another process can open it. It closes its store again too, so the listing below finds
    // the store file alone.
    EXPECT_EQ(OpenFromAnotherProcess(path), "no error");
    EXPECT_EQ(Listing(dir.Path()), std::set<std::string>{"prefs.db"}) << "the lock file goes";
}

// --- A script run that cannot save -------------------------------------------------------------

struct RunResult {
    // Set when the child could not make its case; errors then holds the reason instead of the
    // program's output.
    bool skipped = false;
    int code = -1;
    std::string errors;
};

// Runs `vyk run` on script with a store at prefs, in a child that first makes the case (a file
// size limit, a tiny disk); returns the exit code and what it wrote to standard error.
RunResult RunVyk(const std::string& script, const std::string& prefs,
                 const std::function<std::string()>& prepare) {
    int fds[2];
    if (::pipe(fds) != 0) return {true, -1, "no pipe"};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        // Runs after the fork, so limits and mounts touch the child alone; they stay in force
        // across exec and so apply to the program under test.
        const std::string why = prepare();
        if (!why.empty()) {
            (void)!::write(fds[1], why.data(), why.size());
            ::_exit(77);
        }
        ::dup2(fds[1], 2);
        ::execl(VYK_BINARY, "vyk", "run", "--script", script.c_str(), "--prefs", prefs.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(78);
    }
    ::close(fds[1]);
    RunResult r;
    char buf[4096];
    // Reads until the write end is closed, and does so before waitpid: a child with more to say
    // than the pipe holds would block, and waiting for its exit first would not end.
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        r.errors.append(buf, size_t(n));
    }
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Codes from 1000 up mean death by a signal, so a kill by signal 9 gives 1009 and cannot be
    // taken for an exit code.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
    // 77 is the code the child uses when prepare() gives a reason; a failed exec ends with 78
    // instead and counts as a failure.
    r.skipped = r.code == 77;
    return r;
}

struct SaveCase {
    const char* name;
    // A folder for each case, so that the stores do not meet and the one under "limited" can be
    // opened at the end.
    const char* folder;
    std::function<std::string(const std::string& dir)> prepare;  // in the child; "" when made
    const char* cause;
};

TEST(PrefStoreScriptRun, ASaveThatFailsEndsTheRunWithExitTwoAndTheReason) {
    TempDir dir;
    // The purchase of a pack fits; a large value after it cannot be saved.
    const std::string script = dir.File("save.vyk");
    WriteBytes(script, "set int vyk_PointHoard 2000\nframes 1\nset string vyk_pad \"" +
                           std::string(200000, 'p') +
                           "\"\nframes 1\nexpect int vyk_PointHoard 2000\n");
    const std::vector<SaveCase> cases = {
        {"a file size limit", "limited",
         [](const std::string&) {
             rlimit lim{};
             getrlimit(RLIMIT_FSIZE, &lim);
             // Room for a store with the purchase, but not for the value of 200,000 bytes.
             lim.rlim_cur = 100000;
             return setrlimit(RLIMIT_FSIZE, &lim) == 0 ? "" : "no file size limit";
         },
         "the file size limit is reached"},
        {"a tiny disk", "tiny", [](const std::string& d) { return TinyDisk(d); },
         "the disk is full"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string disk = dir.File(c.folder);
        fs::create_directories(disk);
        // The lambda refers to this iteration's folder; the child calls it while RunVyk is still
        // running, so the reference stays good.
        const RunResult r = RunVyk(script, disk + "/prefs.db", [&] { return c.prepare(disk); });
        if (r.skipped) {
            std::cout << "[ SKIPPED  ] " << c.name << ": " << r.errors << '\n';
            continue;
        }
        EXPECT_EQ(r.code, 2) << r.errors;
        EXPECT_NE(r.errors.find("save.vyk:4: frames: the game cannot save"), std::string::npos)
            << r.errors;
        EXPECT_NE(r.errors.find(c.cause), std::string::npos) << r.errors;
        EXPECT_EQ(r.errors.find("passed"), std::string::npos) << r.errors;
    }
    // Outside the child's tiny disk the store stayed whole, with what was saved before.
    EXPECT_EQ(PrefStore::Open(dir.File("limited/prefs.db"))->GetInt("vyk_PointHoard", 0), 2000);
}

// --- Where the store lives ---------------------------------------------------------------------

class EnvGuard {
  public:
    explicit EnvGuard(std::vector<std::string> names) : names_(std::move(names)) {
        for (const auto& n : names_) {
            // A null result means the variable is not set, which is kept apart from one set to an
            // empty text, so that each can be restored as it was.
            const char* v = std::getenv(n.c_str());
            // The text is copied, because the pointer from getenv may become invalid once the
            // variable is changed.
            saved_.emplace_back(v ? std::optional<std::string>(v) : std::nullopt);
        }
    }
    ~EnvGuard() {
        // Pairs the two lists by index and removes the variables that were not set before, so
        // later tests see the environment they started with.
        for (size_t i = 0; i < names_.size(); ++i) Set(names_[i], saved_[i]);
    }
    // Static, so a test can set variables through it directly. They are put back afterwards only
    // if a living guard was given their names.
    static void Set(const std::string& name, const std::optional<std::string>& v) {
        if (v) {
            setenv(name.c_str(), v->c_str(), 1);
        } else {
            unsetenv(name.c_str());
        }
    }

  private:
    std::vector<std::string> names_;
    // Has one entry for each name, in the same order.
    std::vector<std::optional<std::string>> saved_;
};

struct PathCase {
    // No value means the variable is unset for the case.
    std::optional<std::string> prefs, xdg, home;
    std::string want;
};

// VYK_PREFS is taken as given, even when relative. Without it the store goes under XDG_DATA_HOME,
// but only if that is absolute: "relative/xdg" is passed over and the path under HOME is used. A
// slash at the end of the folder must not be doubled.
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
