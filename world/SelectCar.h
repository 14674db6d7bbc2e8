#pragma once
// The free-roam showroom's entry volume: the player walking in (layer 8) swaps the gameplay view
// for the car shop and its camera. It opens once; the shop arms it again after it is left.
#include "host/object.h"

namespace vyk {

class SelectCar : public host::Component {
  public:
    static constexpr int kPlayerLayer = 8;

    void OnStart() override;
    void OnTriggerEnter(host::Collider& other) override;
};

}  // namespace vyk
