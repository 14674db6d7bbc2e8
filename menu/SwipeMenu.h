#pragma once
// Turns a scroll view into a snapping carousel: when the player lets go the scrollbar glides to
// the nearest item, and the centred item grows while the others shrink.
#include <vector>

#include "host/object.h"

namespace vyk {

class SwipeMenu : public host::Component {
  public:
    // Carries the scroll view's scrollbar.
    host::Ref<host::GameObject> ScrollBar;

    void OnUpdate() override;

    float scrollPos() const { return scroll_pos; }
    const std::vector<float>& positions() const { return pos; }

  private:
    float scroll_pos = 0;
    std::vector<float> pos;
};

}  // namespace vyk
