#pragma once
// A spinning prop: every frame it turns about the vertical axis by the curve's value at the time
// since start, times speed. Pitch and roll are dropped.
#include "host/animation.h"
#include "host/object.h"

namespace vyk {

class Rotator : public host::Component {
  public:
    host::AnimationCurve curve;
    float speed = 0;  // degrees per curve unit
    float time = 0;   // seconds since start

    void OnUpdate() override;
};

}  // namespace vyk
