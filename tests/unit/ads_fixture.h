/*
 * Builds a small world of two scenes in which the ad manager runs against sandboxed services. A
 * test changes `setup` first and then calls Start, since the start scene's builder copies those
 * settings into a new manager when the scene is built. Changing `setup` later reaches only a
 * manager built after that. The accessors look up the manager and the sandboxes afresh on each
 * call, so they keep working after NewWorld has replaced the world.
 */
#pragma once
// A start scene with the ad manager, built in code, and a stub menu scene; the sandboxes of the
// running World at hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/object.h"
#include "host/prefs.h"
#include "monetization/AdsManager.h"
#include "runtime/services/sandboxes.h"
#include "world_fixture.h"

namespace vyktest {

struct AdsSetup {
    bool useConsent = false;
    bool loadScene = true;
    bool isTestMode = false;
    bool usingInApps = true;
    bool isChildDirected = false;
    std::vector<std::string> sku = {"remove_ads", "cp_1", "cp_2", "cp_3", "cp_4", "cp_5"};
};

class AdsTest : public WorldTest {
  protected:
    explicit AdsTest(runtime::WorldOptions options = {}) : WorldTest(std::move(options)) {
        // The builder captures `this` and reads `setup` when the scene is built, so values set in
        // a test body still count.
        Scene("Start", [this] {
            auto canvas = host::GameObject::Create("ConsentCanvas");
            canvas->SetActive(false);
            auto go = host::GameObject::Create("AdsManager");
            auto m = go->AddComponent<vyk::AdsManager>();
            m->useConsent = setup.useConsent;
            m->loadScene = setup.loadScene;
            m->isTestMode = setup.isTestMode;
            m->usingInApps = setup.usingInApps;
            m->isChildDirected = setup.isChildDirected;
            m->sku = setup.sku;
            m->bannerId = "banner-unit";
            m->largeBannerId = "large-unit";
            m->interId = "inter-unit";
            m->rewardedId = "rewarded-unit";
            m->appOpenId = "appopen-unit";
            m->TarnId = "5012345";
            m->tarnInterId = "Interstitial_Android";
            m->tarnRewardedId = "Rewarded_Android";
            m->privacyPolicyLink = "https://example.com/privacy";
            m->consentCanvas = canvas;
            ++startBuilds;
        });
        Scene("MainMenu", [] { host::GameObject::Create("MenuMarker"); });
    }

    // Ends the run and starts a new World with the same scenes (for tables of whole runs).
    void NewWorld(runtime::WorldOptions options = {}) {
        // The old world is destroyed before the next is constructed; assigning alone would have
        // both alive for a moment. `setup` and `startBuilds` belong to the fixture and carry over.
        world_.reset();
        world_ = std::make_unique<runtime::World>(std::move(options));
        world_->SetSceneSource([this](int, const std::string& name) {
            // Scenes are found by name and the index is ignored; an unknown name reports false.
            auto it = scenes_.find(name);
            if (it == scenes_.end()) return false;
            it->second();
            return true;
        });
    }

    // Boots the start scene; with `untilLoaded`, runs until every ad was requested and filled.
    void Start(bool untilLoaded = true) {
        world().Boot();
        if (untilLoaded) RunSeconds(2.1);
    }
    void RunSeconds(double s) { world().RunSeconds(s); }
    void Frames(int n) { world().RunFrames(n); }

    vyk::AdsManager& manager() { return *vyk::AdsManager::Instance.get(); }
    runtime::AdsSandbox& ads() { return runtime::AdsSandbox::Current(); }
    runtime::AnalyticsSandbox& analytics() { return runtime::AnalyticsSandbox::Current(); }
    runtime::PurchasesSandbox& store() { return runtime::PurchasesSandbox::Current(); }

    int Shown(runtime::AdNetwork n, host::ads::AdFormat f) { return ads().Shown(n, f); }
    int Loads(runtime::AdNetwork n, host::ads::AdFormat f) { return ads().Loads(n, f); }
    int LogCount(const std::string& text) const {
        int n = 0;
        // Counts lines, not occurrences: a line that holds the text twice adds one.
        for (const auto& l : world_->LogLines())
            if (l.find(text) != std::string::npos) ++n;
        return n;
    }

    AdsSetup setup;
    int startBuilds = 0;
};

}  // namespace vyktest
