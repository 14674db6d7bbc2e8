#pragma once
// The daily-reward kit: a seven-day calendar panel. One day is due at a time: day 1 at once, each
// later day 24 hours after the previous claim; after day 7 it starts over at day 1. A claim runs
// the `onClaim` listeners (the game's button click), then the game's handler for that day.
//
// Time is the calendar's clock when the game runs for a player (a window: the system clock, in
// seconds since 2020), and the play clock in headless runs: seconds of real time the game has
// run, summed over every run since the first start, so that a run repeats exactly and a script's
// `wait 86400` makes the next day due. The play clock is kept in the preference store under
// "DailyReward_Clock" (whole seconds of the earlier runs), written by the kit's own surviving
// object ("DailyRewardClock") once a minute and at quit. The
// calendar keeps "DailyReward_Day" (the next day to claim, 0 for day 1 to 6 for day 7) and
// "DailyReward_LastClaim" (the clock at the last claim, whole seconds; absent before the
// first claim). A gap of more than a day does not reset the week: the next day waits for its
// claim.
#include <cstdint>
#include <string>
#include <vector>

#include "host/math.h"
#include "host/object.h"
#include "host/ui.h"

namespace host {

class DailyRewardCalendar : public Component {
  public:
    static constexpr int kDays = 7;
    static constexpr int32_t kIntervalSeconds = 24 * 60 * 60;

    // The game's handler per day, day 1 first (scene bindings, run in this order for a claim).
    std::vector<ButtonBinding> dayRewards;
    // Run on every claim before the day's handler.
    std::vector<ButtonBinding> onClaim;
    // Interactable exactly while a day is due; the scene binds it to Claim.
    Ref<Button> claimButton;
    // One cell per day: coloured as claimed, due or waiting.
    std::vector<Ref<Image>> dayCells;
    Color claimedColor{0.35f, 0.35f, 0.35f, 1};
    Color dueColor{1.0f, 0.8f, 0.1f, 1};
    Color waitingColor{0.2f, 0.45f, 0.8f, 1};
    // "Day 3 reward is ready" or "Next reward in 23:59:59".
    Ref<Text> statusText;

    // The day that is due now (0 for day 1), or -1 while the next one waits.
    int DueDay() const;
    // The next day to claim, due or not.
    int NextDay() const;
    // Whole seconds until the next day is due; 0 while one is due.
    int32_t SecondsUntilDue() const;
    // Claims the due day; does nothing while none is due.
    void Claim();
    // Seconds of real time played since the first start.
    static double PlayClock();
    // The clock the days are measured on: the calendar's wall clock when the game runs for a
    // player (a window), else the play clock, so that headless runs repeat exactly.
    static double Now();

    void OnStart() override;
    void OnEnabled() override;
    void OnUpdate() override;

  private:
    void Refresh();
    int32_t shownSeconds_ = -2;
};

}  // namespace host
