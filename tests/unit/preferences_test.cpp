// The progress record and the cash display.
#include "data/Preferences.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "data/CashReadout.h"
#include "data/GameConfiguration.h"
#include "data/ScoreManager.h"
#include "host/prefs.h"
#include "host/ui.h"
#include "world_fixture.h"

using vyk::Preferences;

namespace {

class Record : public vyktest::WorldTest {
  protected:
    void SetUp() override { world().Boot(); }
    // The default of -1 tells a missing key from a stored 0, which is what the record's values
    // start at.
    int32_t Stored(const char* key) { return host::Prefs::GetInt(key, -1); }
};

TEST_F(Record, AFreshStoreStartsAtZero) {
    // The store is empty here, so each getter shows its default.
    auto& p = Preferences::Instance();
    EXPECT_EQ(p.Sound(), 0);
    EXPECT_EQ(p.Level(), 0);
    EXPECT_EQ(p.Stuntlevels(), 0);
    EXPECT_EQ(p.UnlockLevel(), 0);
    EXPECT_EQ(p.Score(), 0);
    EXPECT_TRUE(world().store().Entries().empty()) << "reading writes nothing";
    EXPECT_EQ(&Preferences::Instance(), &p) << "one record";
}

TEST_F(Record, TheRecordIsLoadedFromItsKeysOnFirstUse) {
    // These writes have to come before the first Instance() call: the record reads its keys then
    // and keeps the values in memory.
    host::Prefs::SetInt("_sound", 1);
    host::Prefs::SetInt("_Level", 4);
    host::Prefs::SetInt("_StuntLevel", 2);
    host::Prefs::SetInt("_LevelUnlock", 7);
    host::Prefs::SetInt("_score", 9);
    auto& p = Preferences::Instance();
    EXPECT_EQ(p.Sound(), 1);
    EXPECT_EQ(p.Level(), 4);
    EXPECT_EQ(p.Stuntlevels(), 2);
    EXPECT_EQ(p.UnlockLevel(), 7);
    EXPECT_EQ(p.Score(), 9);
}

// Each pass calls one setter through a member pointer and then looks for all five keys, since a
// setter saves the whole record and not just its own value.
TEST_F(Record, EverySetterSavesAllFiveKeys) {
    using Setter = void (Preferences::*)(int32_t);
    struct Case {
        Setter set;
        const char* key;
    };
    const Case cases[] = {
        {&Preferences::setSound, "_sound"},
        {&Preferences::setLevel, "_Level"},
        {&Preferences::setStuntlevels, "_StuntLevel"},
        {&Preferences::setUnlockLevel, "_LevelUnlock"},
        {&Preferences::setScore, "_score"},
    };
    const char* all[] = {"_sound", "_Level", "_StuntLevel", "_LevelUnlock", "_score"};
    // The value goes up by one a pass, from 3 for _sound to 7 for _score, so it can't be mistaken
    // for the default 0, the missing-key -1 or the stale 99.
    int32_t value = 3;
    for (const auto& c : cases) {
        // Emptying the store first means that, apart from the stale key, a key found after the
        // setter was written in this pass.
        host::Prefs::DeleteAll();
        // A stale value under another key is overwritten with the record's own.
        host::Prefs::SetInt(c.key == std::string("_score") ? "_sound" : "_score", 99);
        auto& p = Preferences::Instance();
        (p.*c.set)(value);
        EXPECT_EQ(Stored(c.key), value) << c.key;
        for (const char* k : all) {
            if (k == std::string(c.key)) continue;
            EXPECT_TRUE(host::Prefs::HasKey(k)) << k << " after setting " << c.key;
        }
        ++value;
    }
    // The last pass left 99 under _sound before calling setScore. The store must now hold the
    // record's 3 from the first pass there, and 7 under _score.
    auto& p = Preferences::Instance();
    EXPECT_EQ(Stored("_sound"), p.Sound());
    EXPECT_EQ(Stored("_score"), p.Score());
}

TEST_F(Record, SettingLevelRewritesTheOthersWithTheirCurrentValues) {
    host::Prefs::SetInt("_StuntLevel", 2);
    host::Prefs::SetInt("_LevelUnlock", 5);
    // The record takes 2 and 5 into memory here. The 8 written next goes to the store alone, so
    // setLevel puts the 2 back over it.
    auto& p = Preferences::Instance();
    host::Prefs::SetInt("_StuntLevel", 8);  // written behind the record's back
    p.setLevel(3);
    EXPECT_EQ(Stored("_Level"), 3);
    EXPECT_EQ(Stored("_StuntLevel"), 2);
    EXPECT_EQ(Stored("_LevelUnlock"), 5);
    // These two keys did not exist before. A result of -1 would mean setLevel had skipped them; 0
    // is the loaded default, now saved.
    EXPECT_EQ(Stored("_sound"), 0);
    EXPECT_EQ(Stored("_score"), 0);
}

TEST(RecordReset, EraseTheWholeStoreWriteItAndReload) {
    // The process id keeps test processes that run side by side out of each other's files, and
    // removing an old file keeps leftovers out of the first load.
    const auto dir =
        std::filesystem::temp_directory_path() / ("vyk-record-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "prefs.db").string();
    std::filesystem::remove(path);
    {
        // The inner block ends the world and the reader's store before the directory under them is
        // removed.
        runtime::World w;
        w.SetStore(runtime::PrefStore::Open(path));
        w.SetSceneSource([](int, const std::string&) { return true; });
        w.Boot();
        // None of these six keys belongs to the record. They are here because Reset has to erase
        // the whole store, not just the record's five keys.
        host::Prefs::SetInt("vyk_PointHoard", 500);
        host::Prefs::SetInt("vyk_character3", 1);
        host::Prefs::SetInt("Tutorial", 1);
        host::Prefs::SetInt("firstt", 1);
        host::Prefs::SetString("RemoveAds", "true");
        host::Prefs::SetString("Consent", "True");
        auto& p = Preferences::Instance();
        p.setLevel(4);
        p.setUnlockLevel(6);
        // Without this commit the file might hold nothing yet, and finding it empty after Reset
        // would prove little.
        w.CommitStore();

        p.Reset();
        EXPECT_TRUE(w.store().Entries().empty());
        EXPECT_EQ(p.Level(), 0);
        EXPECT_EQ(p.UnlockLevel(), 0);
        EXPECT_FALSE(w.store().Dirty()) << "written at once";
        // On disk already: another reader sees the empty store.
        auto reader = runtime::PrefStore::Open(path);
        EXPECT_TRUE(reader->Entries().empty());
    }
    std::filesystem::remove_all(dir);
}

TEST(RecordLifetime, ANewRunLoadsTheRecordAfresh) {
    // Both runs share this one store, while the world is built and destroyed in each pass. The
    // first run ends with 2 in the record and 7 in the store, so reading 7 in the second shows a
    // fresh load.
    std::shared_ptr<runtime::PrefStore> store = runtime::PrefStore::InMemory();
    for (int run = 0; run < 2; ++run) {
        runtime::World w;
        w.SetStore(store);
        w.SetSceneSource([](int, const std::string&) { return true; });
        w.Boot();
        if (run == 1) {
            EXPECT_EQ(Preferences::Instance().Level(), 7) << "loaded from the store";
        } else {
            Preferences::Instance().setLevel(2);
            host::Prefs::SetInt("_Level", 7);  // changed behind the record within the run
            EXPECT_EQ(Preferences::Instance().Level(), 2) << "never reloaded within a run";
        }
    }
}

// ---- cash display -------------------------------------------------------------------------

class Cash : public vyktest::WorldTest {
  protected:
    // A cash label: a text with a ScoreManager on the same object.
    host::Ref<host::Text> Label(const std::string& name) {
        auto go = host::GameObject::Create(name);
        auto t = go->AddComponent<host::Text>();
        go->AddComponent<vyk::ScoreManager>();
        return t;
    }
};

TEST_F(Cash, InitCashShowsTheBalanceAsPlainDecimalText) {
    world().Boot();
    struct Case {
        int32_t balance;
        const char* text;
    };
    // The largest int32_t and the round million would show any grouping marks, shortening or
    // overflow in the text.
    const Case cases[] = {
        {1234, "1234"}, {0, "0"}, {2147483647, "2147483647"}, {1000000, "1000000"}};
    auto label = Label("Cash");
    // The ScoreManager has to start before InitCash is called, because that static method writes
    // to the text registered at start.
    world().Frame();
    for (const auto& c : cases) {
        host::Prefs::SetInt("vyk_PointHoard", c.balance);
        vyk::ScoreManager::InitCash();
        EXPECT_EQ(label->text, c.text);
    }
}

TEST_F(Cash, TheLatestStartedDisplayIsTheOneRefreshedAndScoreIsReadAtStart) {
    world().Boot();
    host::Prefs::SetInt("vyk_PointHoard", 10);
    auto first = Label("First");
    world().Frame();
    EXPECT_EQ(vyk::ScoreManager::Score.get(), 10);
    host::Prefs::SetInt("vyk_PointHoard", 20);
    auto second = Label("Second");
    world().Frame();
    EXPECT_EQ(vyk::ScoreManager::Score.get(), 20);
    EXPECT_EQ(vyk::ScoreManager::scoretext.get(), second);
    host::Prefs::SetInt("vyk_PointHoard", 30);
    // The balance is 30 but Score keeps the 20 read when the second label started. InitCash goes
    // to the balance itself, so the second text shows 30, and the first, no longer registered,
    // stays empty.
    EXPECT_EQ(vyk::ScoreManager::Score.get(), 20) << "read at start only";
    vyk::ScoreManager::InitCash();
    EXPECT_EQ(second->text, "30");
    EXPECT_EQ(first->text, "");
}

}  // namespace

// The HUD's live readout follows every change of the balance, whoever makes it, with no call.
TEST_F(Cash, TheLiveReadoutFollowsEveryChangeOfTheBalance) {
    world().Boot();
    host::Prefs::SetInt("vyk_PointHoard", 2500);
    auto go = host::GameObject::Create("Readout");
    auto text = go->AddComponent<host::Text>();
    go->AddComponent<vyk::CashReadout>();
    world().Frame();
    EXPECT_EQ(text->text, "2500");
    // One frame after each write is enough, with no InitCash call. The values cover a small rise,
    // a drop to 0 and the int32_t limit.
    for (int32_t balance : {2550, 0, 2147483647}) {
        host::Prefs::SetInt("vyk_PointHoard", balance);
        world().Frame();
        EXPECT_EQ(text->text, std::to_string(balance));
    }
}
