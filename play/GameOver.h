#pragma once
// A forbidden volume (water, a failure zone): anything with one of its tags ends the level with
// a splash, once for every matching entry of the list.
#include <string>
#include <utility>
#include <vector>

#include "host/object.h"

namespace vyk {

class GameOver : public host::Component {
  public:
    std::vector<std::string> tags;

    void OnTriggerEnter(host::Collider& other) override;
    // What the scene leaves out that the rules need (`vyk check` names it).
    std::vector<std::pair<std::string, std::string>> Needs() const;
};

}  // namespace vyk
