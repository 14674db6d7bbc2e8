#pragma once
// A story level's mission: sets the player's seat and start for the mission, shows the enemies
// left, and plays the mission-done effect. The newest one is the static instance.
#include <string_view>
#include <vector>

#include "host/object.h"
#include "host/sequence.h"
#include "host/statics.h"
#include "host/template.h"
#include "host/ui.h"

namespace vyk {

enum class Mission {
    Mission1,
    Mission2,
    Mission3,
    Mission4,
    Mission5,
    Mission6,
    Mission7,
    Mission8,
    Mission9,
    Mission10,
    Mission11,
    Mission12,
};
std::vector<std::string_view> EnumNames(Mission*);

class MissionAI : public host::Component {
  public:
    host::Ref<host::Text> EnemiesCounter;
    int counter = 0;  // enemies left
    host::Ref<host::GameObject> startingpoint;
    host::Ref<host::GameObject> Characterlist;  // the characters' root
    host::Ref<host::GameObject> animcam;        // the intro camera
    host::Template BLAST;
    host::Ref<host::GameObject> Car;
    Mission mission = Mission::Mission1;
    static inline host::Static<host::Ref<MissionAI>> instance;

    void OnCreated() override;
    void OnStart() override;
    void OnUpdate() override;
    void MissionDone();

    // Shows the counter now (the kill rules lower it between frames).
    void ShowCounter();
    // The mission's explosion at its car.
    void Blast();

  private:
    host::Sequence levelcamoff();
    void PlaceCharacters();
    // Hands the minimap the level's own vehicle (the one it starts the player in) as its follow
    // target.
    void FollowStartVehicle();
};

}  // namespace vyk
