/*
 * SetUp hangs the city under one switched-off Level object, calls Build so that a derived fixture
 * can add to it, then switches Level on and runs a frame. Test bodies therefore start with the
 * references filled in and one frame already played. Hidden makes the parts that begin switched
 * off, and Stop builds on it for the passenger job. Cash and SetCash go through the same stored
 * key that the game configuration uses.
 */
#pragma once
// A small free-roam city built in code: the level play manager with its fade image and briefing,
// SiitingCar with its cameras, canvases and passenger-job points, two characters (the second
// selected) and the minimap.
#include <map>
#include <string>

#include "combat/Characters.h"
#include "data/GameConfiguration.h"
#include "flow/GunSelection.h"
#include "host/minimap.h"
#include "host/physics.h"
#include "host/ui.h"
#include "kits_fixture.h"
#include "play/GameManager.h"
#include "world/SiitingCar.h"

namespace vyktest {

class CityTest : public KitsTest {
  protected:
    void SetUp() override {
        KitsTest::SetUp();
        level = host::GameObject::Create("Level");
        // Off while components are added and fields filled, so nothing under Level is active with
        // half its references. Modes and PlayerFeet are created outside Level and are not held
        // back by it.
        level->SetActive(false);
        host::GameObject::Create("Modes")->AddComponent<vyk::GunSelection>()->GunIndex = mode;
        gm = Child(level, "GameManager")->AddComponent<vyk::GameManager>();
        gm->dialLevelComplete = Hidden("CompletePanel");
        gm->dailGamePlay = Child(level, "GamePlay");
        gm->msnPanel = Hidden("Briefing");
        gm->gameMsgs = Child(gm->msnPanel, "Text")->AddComponent<host::Text>();
        fade = Child(level, "Wait")->AddComponent<host::Image>();
        gm->pnWait = fade;
        seats = Child(level, "SiitingCar")->AddComponent<vyk::SiitingCar>();
        seats->shooters = Child(level, "Shooters");
        seats->tpscam = Child(level, "TpsCam");
        seats->footcanvas = Child(level, "FootCanvas");
        seats->minimap = Child(level, "MapView");
        seats->drivecam = Hidden("DriveCam");
        seats->drivecanvas = Hidden("DriveCanvas");
        seats->UberPanel = Hidden("UberPanel");
        seats->UberStartPoint = Hidden("UberStart");
        // The job lies along z = 50: start at x = 50, pick-up at 60, drop at 90. The two stops are
        // 30 units apart, so their 4-unit boxes cannot overlap.
        seats->UberStartPoint->transform().setPosition({50, 0, 50});
        seats->uberPickpoint = Stop("UberPick", {60, 0, 50});
        seats->UberEndPoint = Stop("UberDrop", {90, 0, 50});
        seats->uberpassanger = Hidden("Passenger");
        map = Child(level, "Minimap")->AddComponent<host::Minimap>();
        // Written before Level comes on. Index 1 counts from 0 and matches Hero1, the child kept
        // in hero.
        vyk::GameConfiguration::SetIntegerGameKeyValue(vyk::GameConfiguration::characterSelected,
                                                       1);
        auto root = Child(level, "Characters");
        root->AddComponent<vyk::Characters>();
        Child(root, "Hero0");
        hero = Child(root, "Hero1");
        seats->characters = root;
        player = host::GameObject::Create("PlayerFeet");
        player->setTag("Player");
        feet = player->AddComponent<host::CapsuleCollider>();
        Build();
        level->SetActive(true);
        world().Frame();
    }
    // More of the city, before it starts.
    virtual void Build() {}

    host::Ref<host::GameObject> Hidden(const std::string& name) {
        auto g = Child(level, name);
        // Its own switch is off, so switching Level on later does not show it.
        g->SetActive(false);
        return g;
    }
    // A job stop: an inactive trigger volume with its tag and map icon.
    host::Ref<host::GameObject> Stop(const std::string& tag, host::Vector3 at) {
        auto g = Hidden(tag);
        g->setTag(tag);
        g->transform().setPosition(at);
        auto box = g->AddComponent<host::BoxCollider>();
        box->setTrigger(true);
        box->setSize({4, 4, 4});
        g->AddComponent<host::MapItem>();
        return g;
    }
    int Cash() const {
        return vyk::GameConfiguration::GetIntegerGameKeyValue(vyk::GameConfiguration::gameCashKey);
    }
    void SetCash(int cash) {
        vyk::GameConfiguration::SetIntegerGameKeyValue(vyk::GameConfiguration::gameCashKey, cash);
    }

    // SetUp copies this into GunIndex before calling Build, so a derived fixture must change it
    // earlier, for example in its constructor.
    int mode = 3;
    host::Ref<host::GameObject> level, hero, player;
    host::Ref<vyk::GameManager> gm;
    host::Ref<vyk::SiitingCar> seats;
    host::Ref<host::Image> fade;
    host::Ref<host::Minimap> map;
    host::Ref<host::CapsuleCollider> feet;
};

}  // namespace vyktest
