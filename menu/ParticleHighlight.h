#pragma once
// Steps through highlight objects with left and right buttons, one shown at a time, wrapping at
// both ends.
#include <vector>

#include "host/object.h"

namespace vyk {

class ParticleHighlight : public host::Component {
  public:
    std::vector<host::Ref<host::GameObject>> Highlights;

    void ToggleLeft();
    void ToggleRight();

    int current() const { return index; }

  private:
    void Step(int by);
    int index = 0;
};

}  // namespace vyk
