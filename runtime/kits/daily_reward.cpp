// The daily-reward kit: the calendar, and the play clock it measures its days with.
#include "host/daily_reward.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "host/prefs.h"
#include "host/registry.h"
#include "host/services.h"
#include "host/statics.h"
#include "runtime/world.h"

namespace host {

namespace {

constexpr const char* kDayKey = "DailyReward_Day";
constexpr const char* kLastClaimKey = "DailyReward_LastClaim";
constexpr const char* kClockKey = "DailyReward_Clock";
constexpr double kSaveInterval = 60;

// The stored clock as this run found it; -1 until first read.
Static<double> g_runBase{-1.0};

double RunBase() {
    if (g_runBase.get() < 0) g_runBase = double(std::max(0, Prefs::GetInt(kClockKey)));
    return g_runBase.get();
}

// Whole seconds, so a run that ends loses less than one second of its clock.
void SaveClock() {
    const double clock = DailyRewardCalendar::PlayClock();
    Prefs::SetInt(kClockKey, int32_t(std::min(std::floor(clock), 2147483647.0)));
}

// The kit's own object: it survives scene loads and keeps the clock in the store while the
// game runs in other scenes.
class DailyRewardClock : public Component {
  public:
    void OnUpdate() override {
        const double now = runtime::World::Current().realTime();
        if (now - lastSave_ < kSaveInterval) return;
        lastSave_ = now;
        SaveClock();
    }
    void OnApplicationQuit() override { SaveClock(); }

  private:
    double lastSave_ = 0;
};

Static<Ref<DailyRewardClock>> g_clock;

void EnsureClockObject() {
    if (g_clock.get().alive()) return;
    auto go = GameObject::Create("DailyRewardClock");
    GameObject::DontDestroyOnLoad(go);
    g_clock = go->AddComponent<DailyRewardClock>();
}

// Runs one scene binding as a button click would; a fault is logged and the others still run.
void Run(const Component* from, const ButtonBinding& b) {
    runtime::World::Current().Guard(from, "DailyRewardCalendar.Claim", [&] { b.Call(); });
}

}  // namespace

double DailyRewardCalendar::PlayClock() {
    return RunBase() + runtime::World::Current().realTime();
}

double DailyRewardCalendar::Now() {
    const runtime::World& world = runtime::World::Current();
    if (world.options().systemClock && world.options().calendarStart >= 0)
        return double(world.options().calendarStart) + world.realTime();
    if (world.options().systemClock) {
        // Seconds since 2020, so that a claim time fits the store's 32-bit integers for decades.
        constexpr int64_t k2020 = 1577836800;
        const auto since = std::chrono::system_clock::now().time_since_epoch();
        return double(std::chrono::duration_cast<std::chrono::seconds>(since).count() - k2020);
    }
    return PlayClock();
}

int DailyRewardCalendar::NextDay() const {
    const int day = Prefs::GetInt(kDayKey);
    return ((day % kDays) + kDays) % kDays;
}

int DailyRewardCalendar::DueDay() const {
    return SecondsUntilDue() == 0 ? NextDay() : -1;
}

int32_t DailyRewardCalendar::SecondsUntilDue() const {
    if (!Prefs::HasKey(kLastClaimKey)) return 0;
    const double due = double(Prefs::GetInt(kLastClaimKey)) + kIntervalSeconds;
    const double left = due - Now();
    if (left <= 0) return 0;
    return int32_t(std::min(std::ceil(left), double(kIntervalSeconds)));
}

void DailyRewardCalendar::Claim() {
    const int day = DueDay();
    if (day < 0) {
        Log::Write("DailyRewardCalendar: no reward is due yet");
        return;
    }
    // Recorded before the game's handlers run, so a failing handler cannot pay a day twice.
    Prefs::SetInt(kDayKey, (day + 1) % kDays);
    Prefs::SetInt(kLastClaimKey, int32_t(std::min(std::floor(Now()), 2147483647.0)));
    SaveClock();
    Refresh();
    for (const ButtonBinding& b : onClaim) Run(this, b);
    if (day < int(dayRewards.size()))
        Run(this, dayRewards[size_t(day)]);
    else
        Log::Error("DailyRewardCalendar: no reward handler for day " + std::to_string(day + 1));
}

void DailyRewardCalendar::OnStart() {
    EnsureClockObject();
    Refresh();
}

void DailyRewardCalendar::OnEnabled() {
    Refresh();
}

void DailyRewardCalendar::OnUpdate() {
    if (SecondsUntilDue() != shownSeconds_) Refresh();
}

void DailyRewardCalendar::Refresh() {
    const int32_t left = SecondsUntilDue();
    shownSeconds_ = left;
    const int next = NextDay();
    const bool due = left == 0;
    if (claimButton) claimButton->interactable = due;
    for (size_t i = 0; i < dayCells.size(); ++i) {
        if (!dayCells[i]) continue;
        const int d = int(i);
        dayCells[i]->color = d < next ? claimedColor : (d == next && due ? dueColor : waitingColor);
    }
    if (!statusText) return;
    if (due) {
        statusText->text = "Day " + std::to_string(next + 1) + " reward is ready";
    } else {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", left / 3600, left / 60 % 60, left % 60);
        statusText->text = std::string("Next reward in ") + buf;
    }
}

}  // namespace host

VYK_REGISTER_AS(DailyRewardCalendar, host::DailyRewardCalendar, "DailyRewardCalendar") {
    using T = host::DailyRewardCalendar;
    type.field("dayRewards", &T::dayRewards)
        .field("onClaim", &T::onClaim)
        .field("claimButton", &T::claimButton)
        .field("dayCells", &T::dayCells)
        .field("claimedColor", &T::claimedColor)
        .field("dueColor", &T::dueColor)
        .field("waitingColor", &T::waitingColor)
        .field("statusText", &T::statusText)
        .handler("Claim", &T::Claim);
}
VYK_REGISTER_AS(DailyRewardClock, host::DailyRewardClock, "DailyRewardClock") {}
