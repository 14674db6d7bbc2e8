#pragma once
// A forbidden volume (water, a failure zone): anything with one of its tags ends the level with
// a splash, once for every matching entry of the list.
#include <string>
#include <vector>

#include "host/object.h"

namespace vyk {

class GameOver : public host::Component {
  public:
    std::vector<std::string> tags;

    void OnTriggerEnter(host::Collider& other) override;
};

}  // namespace vyk
