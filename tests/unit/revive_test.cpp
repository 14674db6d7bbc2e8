// The player's revive offer: ten seconds of real time at 0 health, a rewarded video for 300
// health, or the death and the end of the level.
#include <gtest/gtest.h>

#include "ads_fixture.h"
#include "host/shooter.h"
#include "host/time.h"
#include "play/GameManager.h"
#include "play/ReviveHealthController.h"

using namespace host;
using namespace vyk;
using runtime::AdNetwork;
using vyktest::Child;

namespace {

// The offer's outcome is read through the controller's health, its panel, timer and button, the
// time scale, and the deaths counted by the listener on onDeadEvent.
class Revive : public vyktest::AdsTest {
  protected:
    void SetUp() override {
        setup.loadScene = false;  // the player stays in the start scene
        Start();
        auto player = GameObject::Create("Player");
        player->setTag("Player");
        // The player is inactive while the controller is added and gets its panel, button and
        // timer, so activation finds these three in place.
        player->SetActive(false);
        health = player->AddComponent<ReviveHealthController>();
        health->revive_panel = Child(player, "RevivePanel");
        health->revive_panel->SetActive(false);
        health->revive_btn = Child(player, "Revive")->AddComponent<Button>();
        health->Timer = Child(player, "Timer")->AddComponent<Text>();
        player->SetActive(true);
        health->onDeadEvent.AddListener([this](Ref<GameObject>) { ++deaths; });
        health->setCurrentHealth(20);
    }
    // Takes health from 20 to -5 and checks that game time stops within that same call, with no
    // frame run. An ASSERT in a helper returns from the helper alone, so a test goes on after a
    // failure here.
    void Drop() {
        health->setCurrentHealth(-5);
        ASSERT_EQ(Time::timeScale(), 0);
    }
    Ref<ReviveHealthController> health;
    int deaths = 0;
};

}  // namespace

TEST_F(Revive, AFatalDropPausesAtOnceAndCountsDownInRealTime) {
    Drop();
    EXPECT_TRUE(health->revive_panel->activeSelf());
    EXPECT_EQ(health->Timer->text, "10");
    EXPECT_FALSE(health->isDead());  // alive while the offer runs
    // Game time stands still, so the countdown must follow real time. The text starts at 10 and
    // then reads 11 minus the whole seconds passed: 8 after 3.05, 1 after 10.05, and the end
    // before 11.05.
    world().RunSeconds(3.05);
    EXPECT_EQ(health->Timer->text, "8");
    world().RunSeconds(7.0);
    EXPECT_EQ(health->Timer->text, "1");
    EXPECT_TRUE(health->revive_panel->activeSelf());
    world().RunSeconds(1.0);
    EXPECT_FALSE(health->revive_panel->activeSelf());
    EXPECT_TRUE(health->isDead());
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(Time::timeScale(), 1);
}

TEST_F(Revive, ARewardBringsThePlayerBackAndTheCountdownsEndOnlyClosesAgain) {
    Drop();
    world().RunSeconds(7.05);
    health->revive_btn->Press();
    world().RunFrames(3);  // the video opens, rewards and closes
    EXPECT_EQ(health->currentHealth(), 300);
    EXPECT_FALSE(health->revive_panel->activeSelf());
    EXPECT_EQ(Time::timeScale(), 1);
    health->revive_panel->SetActive(true);  // something shows it again
    // 0.5 is neither the paused nor the normal scale, so the 1 found below shows that the
    // countdown's end set it. That end falls about 11 seconds after the drop, within these 5
    // seconds.
    Time::setTimeScale(0.5f);
    world().RunSeconds(5);
    EXPECT_FALSE(health->revive_panel->activeSelf());
    EXPECT_EQ(Time::timeScale(), 1);
    EXPECT_EQ(deaths, 0);
    EXPECT_FALSE(health->isDead());
    EXPECT_EQ(health->currentHealth(), 300);  // above the maximum until the next damage
}

TEST_F(Revive, WithoutAVideoTheButtonOnlyAsksForOneAndThePlayerDies) {
    // Fill goes off before the stock is used up, so a load requested after a show cannot bring a
    // new video.
    for (auto n : {AdNetwork::First, AdNetwork::Second})
        ads().SetFill(n, ads::AdFormat::Rewarded, false);
    // Use up the videos both networks hold.
    for (int i = 0; i < 2; ++i) {
        manager().ShowRewarded([] {});
        world().RunFrames(3);
    }
    ASSERT_FALSE(manager().IsRewardedAvailable());
    Drop();
    health->revive_btn->Press();
    world().RunSeconds(12);
    EXPECT_EQ(deaths, 1);
    EXPECT_LE(health->currentHealth(), 0);
}

TEST_F(Revive, TheDeathEndsTheLevelThroughTheHeadsUpDisplay) {
    auto level = GameObject::Create("GameManager");
    // Inactive until the dialog and the text are assigned, as with the player.
    level->SetActive(false);
    auto gm = level->AddComponent<GameManager>();
    gm->dailGameOver = Child(level, "GameOver");
    gm->dailGameOver->SetActive(false);
    gm->conditiontext = Child(level, "Condition")->AddComponent<Text>();
    level->SetActive(true);
    auto hud = GameObject::Create("HUD")->AddComponent<ShooterHud>();
    hud->healthController = health;
    world().Frame();
    Drop();
    world().RunSeconds(12);
    EXPECT_EQ(hud->deaths(), 1);
    EXPECT_EQ(gm->conditiontext->text, "YOU ARE DEAD!");
    world().RunSeconds(1);
    EXPECT_TRUE(gm->dailGameOver->activeSelf());
}

TEST_F(Revive, AnEnemyWithoutAPanelDiesAtOnce) {
    // No panel is assigned, so the death comes inside setCurrentHealth: no frame runs before the
    // checks, and time is not paused.
    auto enemy = GameObject::Create("Enemy")->AddComponent<ReviveHealthController>();
    int enemyDeaths = 0;
    enemy->onDeadEvent.AddListener([&](Ref<GameObject>) { ++enemyDeaths; });
    enemy->setCurrentHealth(-1);
    EXPECT_TRUE(enemy->isDead());
    EXPECT_EQ(enemyDeaths, 1);
    EXPECT_EQ(Time::timeScale(), 1);
}

TEST_F(Revive, AFatalHitAfterARewardIsANewOfferThatTheFirstCountdownLeavesAlone) {
    Drop();
    world().RunSeconds(3.05);
    health->revive_btn->Press();
    world().RunFrames(3);
    ASSERT_EQ(health->currentHealth(), 300);
    world().RunSeconds(0.5);
    health->setCurrentHealth(health->currentHealth() - 400);  // -100, the first countdown at 7
    EXPECT_EQ(Time::timeScale(), 0);
    EXPECT_TRUE(health->revive_panel->activeSelf());
    EXPECT_EQ(health->Timer->text, "10");
    EXPECT_FALSE(health->isDead());
    // About 3.5 seconds of the first countdown had passed, so 8 more take it beyond its end at 11.
    // The second one then reads 11 - 8 = 3.
    world().RunSeconds(8.0);  // the first countdown's end has passed: the new offer still runs
    EXPECT_TRUE(health->revive_panel->activeSelf());
    EXPECT_EQ(Time::timeScale(), 0);
    EXPECT_EQ(health->Timer->text, "3");
    EXPECT_EQ(deaths, 0);
    // 8 + 3.5 = 11.5 seconds, past the second offer's own end.
    world().RunSeconds(3.5);
    EXPECT_EQ(deaths, 1);
    EXPECT_TRUE(health->isDead());
    EXPECT_FALSE(health->revive_panel->activeSelf());
    EXPECT_EQ(Time::timeScale(), 1);
}

TEST_F(Revive, NoThanksEndsTheOfferAtOnceAsItsCountdownWould) {
    Drop();
    world().RunSeconds(2.05);
    health->onclickdecline_btn();
    EXPECT_FALSE(health->revive_panel->activeSelf());
    EXPECT_TRUE(health->isDead());
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(Time::timeScale(), 1);
    // The countdown that was running says nothing more: no second death, no new pause.
    world().RunSeconds(12);
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(Time::timeScale(), 1);
    // The text keeps the value it had when the offer was declined at 2.05 seconds (11 - 2 = 9), so
    // the stopped countdown no longer writes to it.
    EXPECT_EQ(health->Timer->text, "9");
    // Declining when no offer runs does nothing.
    health->onclickdecline_btn();
    EXPECT_EQ(deaths, 1);
}
