// The daily-reward calendar: one day due at a time, 24 hours of the play clock apart, the week
// starting over after day 7, the clock kept across runs, the claim's listeners.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/daily_reward.h"
#include "host/object.h"
#include "host/prefs.h"
#include "host/registry.h"
#include "host/ui.h"
#include "world_fixture.h"

using namespace host;

namespace {

// Records the calendar's calls in order.
struct RewardLog : Component {
    std::vector<std::string> calls;
    void Click() { calls.push_back("click"); }
    void Day(int d) { calls.push_back("day" + std::to_string(d)); }
};

}  // namespace

VYK_REGISTER(RewardLog) {
    type.handler("Click", &RewardLog::Click).handler("Day", &RewardLog::Day);
}

namespace {

constexpr int kDay = DailyRewardCalendar::kIntervalSeconds;

class CalendarTest : public vyktest::WorldTest {
  protected:
    CalendarTest() : store(runtime::PrefStore::InMemory()) { Use(); }

    // A new run of the game over the same store (the earlier run quits first).
    void NextRun() {
        world().Quit();
        log = nullptr;
        calendar = nullptr;
        world_.reset();
        world_ = std::make_unique<runtime::World>();
        world_->SetSceneSource([this](int, const std::string& name) {
            auto it = scenes_.find(name);
            if (it == scenes_.end()) return false;
            it->second();
            return true;
        });
        Use();
    }
    void Use() {
        world().SetStore(store);
        Scene("Start", [this] {
            auto go = GameObject::Create("Calendar");
            log = go->AddComponent<RewardLog>();
            calendar = go->AddComponent<DailyRewardCalendar>();
            for (int d = 1; d <= 7; ++d) calendar->dayRewards.push_back({log, "Day", Value(d)});
            calendar->onClaim.push_back({log, "Click", {}});
            calendar->claimButton = GameObject::Create("Claim")->AddComponent<Button>();
            calendar->claimButton->bindings().push_back({calendar, "Claim", {}});
            calendar->statusText = GameObject::Create("Status")->AddComponent<Text>();
            for (int d = 0; d < 7; ++d)
                calendar->dayCells.push_back(
                    GameObject::Create("Cell" + std::to_string(d))->AddComponent<Image>());
        });
    }
    void Start() {
        world().Boot();
        world().RunFrames(1);
    }
    // The store as an earlier run left it: the clock at `clock`, the last claim at `lastClaim`.
    void Saved(int day, int lastClaim, int clock) {
        store->SetInt("DailyReward_Day", day);
        store->SetInt("DailyReward_LastClaim", lastClaim);
        store->SetInt("DailyReward_Clock", clock);
    }
    std::string Status() const { return calendar->statusText->text; }

    std::shared_ptr<runtime::PrefStore> store;
    Ref<RewardLog> log;
    Ref<DailyRewardCalendar> calendar;
};

TEST_F(CalendarTest, TheFirstDayIsDueAtOnceAndAClaimClicksThenPays) {
    Start();
    EXPECT_EQ(calendar->DueDay(), 0);
    EXPECT_TRUE(calendar->claimButton->interactable);
    EXPECT_EQ(Status(), "Day 1 reward is ready");
    EXPECT_EQ(calendar->dayCells[0]->color, calendar->dueColor);
    EXPECT_EQ(calendar->dayCells[1]->color, calendar->waitingColor);
    ASSERT_TRUE(calendar->claimButton->Press());
    EXPECT_EQ(log->calls, (std::vector<std::string>{"click", "day1"}));
    EXPECT_EQ(Prefs::GetInt("DailyReward_Day"), 1);
    EXPECT_TRUE(Prefs::HasKey("DailyReward_LastClaim"));
    EXPECT_EQ(calendar->DueDay(), -1);
    EXPECT_EQ(calendar->NextDay(), 1);
    EXPECT_FALSE(calendar->claimButton->interactable);
    EXPECT_EQ(Status(), "Next reward in 24:00:00");
    EXPECT_EQ(calendar->dayCells[0]->color, calendar->claimedColor);
    EXPECT_EQ(calendar->dayCells[1]->color, calendar->waitingColor);
    // A claim while nothing is due pays nothing.
    calendar->Claim();
    EXPECT_EQ(log->calls.size(), 2u);
    EXPECT_TRUE(LogHas("no reward is due yet"));
}

TEST_F(CalendarTest, TheNextDayIsDueTwentyFourHoursOfPlayAfterTheClaim) {
    // Claimed at 1000 s of play; the earlier runs add up to a second short of a day after it.
    Saved(3, 1000, 1000 + kDay - 1);
    Start();
    EXPECT_EQ(calendar->DueDay(), -1);
    EXPECT_EQ(calendar->SecondsUntilDue(), 1);
    EXPECT_EQ(Status(), "Next reward in 00:00:01");
    world().RunSeconds(0.95);
    EXPECT_EQ(calendar->DueDay(), -1);
    world().RunSeconds(0.05);
    EXPECT_EQ(calendar->DueDay(), 3);
    EXPECT_TRUE(calendar->claimButton->interactable);
    EXPECT_EQ(Status(), "Day 4 reward is ready");
    calendar->claimButton->Press();
    EXPECT_EQ(log->calls.back(), "day4");
    EXPECT_EQ(Prefs::GetInt("DailyReward_LastClaim"), 1000 + kDay);
}

TEST_F(CalendarTest, AGapOfSeveralDaysDueOnlyTheNextDay) {
    Saved(1, 0, 5 * kDay);
    Start();
    EXPECT_EQ(calendar->DueDay(), 1);
    calendar->Claim();
    EXPECT_EQ(log->calls, (std::vector<std::string>{"click", "day2"}));
    EXPECT_EQ(calendar->DueDay(), -1);
}

TEST_F(CalendarTest, AWeekOfRunsADayApartPaysEveryDayThenStartsOver) {
    std::vector<std::string> paid;
    for (int run = 0; run < 9; ++run) {
        if (run > 0) {
            NextRun();
            // The player played a day since the previous run's claim.
            store->SetInt("DailyReward_Clock", store->GetInt("DailyReward_LastClaim", 0) + kDay);
        }
        Start();
        ASSERT_GE(calendar->DueDay(), 0) << "run " << run;
        calendar->Claim();
        paid.push_back(log->calls.back());
    }
    EXPECT_EQ(paid, (std::vector<std::string>{"day1", "day2", "day3", "day4", "day5", "day6",
                                              "day7", "day1", "day2"}));
}

TEST_F(CalendarTest, ThePlayClockRunsOnAcrossRuns) {
    Start();
    world().RunSeconds(90);
    // Saved once a minute while the game runs.
    EXPECT_EQ(store->GetInt("DailyReward_Clock", -1), 60);
    NextRun();
    // At quit the run's whole seconds were kept.
    EXPECT_EQ(store->GetInt("DailyReward_Clock", -1), 90);
    Start();
    EXPECT_NEAR(DailyRewardCalendar::PlayClock(), 90.0 + 1.0 / 60, 1e-9);
}

TEST_F(CalendarTest, TheClockSurvivesSceneLoads) {
    Scene("MainMenu", [] {});
    Start();
    EXPECT_TRUE(GameObject::Find("DailyRewardClock"));
    world().RequestLoad(1);
    world().RunSeconds(61);
    EXPECT_FALSE(calendar.alive());
    EXPECT_TRUE(GameObject::Find("DailyRewardClock"));
    // The minute's save came from the kit's own object, the calendar being gone.
    EXPECT_EQ(store->GetInt("DailyReward_Clock", -1), 60);
}

TEST_F(CalendarTest, AMissingDayHandlerIsLoggedAndTheDayStillCounts) {
    Start();
    calendar->dayRewards.clear();
    calendar->Claim();
    EXPECT_TRUE(LogHas("no reward handler for day 1"));
    EXPECT_EQ(log->calls, (std::vector<std::string>{"click"}));
    EXPECT_EQ(Prefs::GetInt("DailyReward_Day"), 1);
}

}  // namespace

// A player's game measures days on the calendar, not on the time played.
class CalendarOnTheSystemClock : public CalendarTest {
  protected:
    CalendarOnTheSystemClock() {
        world_.reset();
        runtime::WorldOptions options;
        options.systemClock = true;
        options.fps = 1;  // a day of play in few frames
        world_ = std::make_unique<runtime::World>(options);
        world_->SetSceneSource([this](int, const std::string& name) {
            auto it = scenes_.find(name);
            if (it == scenes_.end()) return false;
            it->second();
            return true;
        });
        Use();
    }
};

TEST_F(CalendarOnTheSystemClock, ADayOfPlayIsNotADayOnTheCalendar) {
    Start();
    ASSERT_TRUE(calendar->claimButton->Press());
    world().RunSeconds(double(kDay) + 60);
    EXPECT_EQ(calendar->DueDay(), -1);
    EXPECT_GT(calendar->SecondsUntilDue(), kDay - 60);
}

TEST_F(CalendarOnTheSystemClock, AClaimADayAgoOnTheCalendarIsDue) {
    const int yesterday = int(DailyRewardCalendar::Now()) - kDay - 1;
    Saved(2, yesterday, 0);
    Start();
    EXPECT_EQ(calendar->DueDay(), 2);
}

// A recorded session's calendar: read once when the session began, then run with its frames, so
// the replay sees the same days whenever it runs.
TEST(CalendarOfARecordedSession, StartsWhereTheSessionBeganAndRunsWithTheFrames) {
    runtime::WorldOptions options;
    options.systemClock = true;
    options.calendarStart = 200000000;
    options.fps = 10;
    runtime::World world(options);
    world.SetSceneSource([](int, const std::string&) { return true; });
    world.Boot();
    EXPECT_DOUBLE_EQ(DailyRewardCalendar::Now(), 200000000.0);
    world.RunFrames(25);
    EXPECT_DOUBLE_EQ(DailyRewardCalendar::Now(), 200000002.5);
}
