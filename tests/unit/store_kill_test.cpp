// A process killed at any moment leaves the store file whole, with every key from one commit.
//
// A child process commits generation after generation of a set of keys and reports each commit
// that returned; the parent kills it with SIGKILL at varied moments (during startup, between
// and inside commits) and then checks that the file opens, that all keys come from one single
// generation, and that no commit the child saw succeed was lost.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "runtime/services/store.h"

namespace {

namespace fs = std::filesystem;
using runtime::PrefStore;

constexpr int kKeys = 50;
constexpr int kRounds = 50;

std::string Key(int i) {
    return "k" + std::to_string(i);
}
float FloatOf(int32_t gen) {
    return static_cast<float>(gen) * 0.5f;
}
// Long enough to span many pages, so that a commit is many writes to the file.
std::string StringOf(int32_t gen) {
    const std::string head = "gen '" + std::to_string(gen) + "'; --";
    std::string s;
    while (s.size() < 256 * 1024) s += head;
    return s;
}

void Report(int fd, int32_t gen) {
    while (::write(fd, &gen, sizeof gen) < 0 && errno == EINTR) {
    }
}

// One generation: every key set to gen, a float and a string derived from it, and a key that
// exists only in odd generations. Every 7th generation starts from DeleteAll().
void WriteGeneration(PrefStore& s, int32_t gen) {
    if (gen % 7 == 0) s.DeleteAll();
    for (int i = 0; i < kKeys; ++i) s.SetInt(Key(i), gen);
    s.SetFloat("f", FloatOf(gen));
    s.SetString("s", StringOf(gen));
    if (gen % 2 == 1) {
        s.SetInt("odd", gen);
    } else {
        s.DeleteKey("odd");
    }
}

// The child: reports the generation it found, then every generation it committed. Never
// returns into the test framework.
[[noreturn]] void Writer(const std::string& path, int fd) {
    try {
        auto s = PrefStore::Open(path);
        int32_t gen = s->GetInt(Key(0), 0);
        Report(fd, gen);
        while (gen < 10'000'000) {
            WriteGeneration(*s, ++gen);
            s->Commit();
            Report(fd, gen);
        }
        ::_exit(0);
    } catch (...) {
        ::_exit(3);
    }
}

// The generation the store holds (0 when nothing was ever committed), or a failure.
::testing::AssertionResult Consistent(const PrefStore& s, int32_t* gen) {
    if (s.Entries().empty()) {
        *gen = 0;
        return ::testing::AssertionSuccess();
    }
    const int32_t g = s.GetInt(Key(0), -1);
    auto fail = [&](const std::string& what) {
        return ::testing::AssertionFailure() << what << " (generation " << g << ")";
    };
    if (g <= 0) return fail("k0 missing");
    for (int i = 1; i < kKeys; ++i) {
        if (s.GetInt(Key(i), -1) != g) {
            return fail(Key(i) + " = " + std::to_string(s.GetInt(Key(i), -1)));
        }
    }
    if (s.GetFloat("f", -1.0f) != FloatOf(g)) return fail("f mismatch");
    if (s.GetString("s", "") != StringOf(g)) return fail("s mismatch");
    if (s.HasKey("odd") != (g % 2 == 1)) return fail("odd key mismatch");
    if (s.HasKey("odd") && s.GetInt("odd", -1) != g) return fail("odd value mismatch");
    const size_t want = kKeys + 2 + (g % 2 == 1 ? 1 : 0);
    if (s.Entries().size() != want) return fail("size " + std::to_string(s.Entries().size()));
    *gen = g;
    return ::testing::AssertionSuccess();
}

// Reads reports until count of them arrived or the pipe closed; returns how many were read.
int ReadReports(int fd, int count, std::vector<int32_t>* out) {
    int n = 0;
    while (n < count) {
        int32_t gen = 0;
        const ssize_t r = ::read(fd, &gen, sizeof gen);
        if (r < 0 && errno == EINTR) continue;
        if (r != static_cast<ssize_t>(sizeof gen)) break;
        out->push_back(gen);
        ++n;
    }
    return n;
}

// Removed again however the test ends.
struct ScratchDir {
    ScratchDir()
        : path(fs::temp_directory_path() / ("vyk-store-kill-" + std::to_string(::getpid()))) {
        fs::remove_all(path);
    }
    ~ScratchDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    fs::path path;
};

TEST(PrefStoreKill, KilledWriterLeavesOneWholeGeneration) {
    const ScratchDir dir;
    const std::string path = (dir.path / "prefs.db").string();

    int32_t previous = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            Writer(path, fds[1]);
        }
        ::close(fds[1]);

        // Varied kill moments: some rounds during start-up, the others after the child reported
        // the store open, at a spread of delays; the last one only after a few commits.
        std::vector<int32_t> reports;
        const bool early = round % 5 == 0 && round != kRounds - 1;
        const auto delay = std::chrono::microseconds(
            early ? round * 100 : (static_cast<uint32_t>(round) * 2654435761u) % 12000);
        if (!early) {
            const int want = round == kRounds - 1 ? 4 : 1;
            ASSERT_EQ(ReadReports(fds[0], want, &reports), want) << "the writer died";
        }
        std::this_thread::sleep_for(delay);
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ReadReports(fds[0], 1 << 30, &reports);
        ::close(fds[0]);
        EXPECT_FALSE(WIFEXITED(status)) << "the writer stopped by itself: " << WEXITSTATUS(status);

        int32_t gen = -1;
        {
            std::unique_ptr<PrefStore> s;
            ASSERT_NO_THROW(s = PrefStore::Open(path));
            ASSERT_TRUE(Consistent(*s, &gen));
        }
        const int32_t lastCommitted = reports.empty() ? previous : reports.back();
        EXPECT_GE(gen, lastCommitted) << "a commit that returned was lost";
        EXPECT_LE(gen, lastCommitted + 1) << "more than the commit in flight appeared";
        EXPECT_GE(gen, previous);
        previous = gen;
    }
    EXPECT_GE(previous, 3) << "the last round waited for commits";
}

}  // namespace
