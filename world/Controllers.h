#pragma once
// Publishes the control canvases that the helicopter switches: elements 0 and 4 are the
// walking controls, 1 and 2 the flying controls; element 3 is left alone.
#include <vector>

#include "host/object.h"
#include "host/statics.h"

namespace vyk {

class Controllers : public host::Component {
  public:
    static inline host::Static<host::Ref<Controllers>> _instance;
    std::vector<host::Ref<host::GameObject>> Controlls;

    void OnCreated() override;

    // Shows the flying controls (true) or the walking ones (false).
    void Fly(bool flying);
};

}  // namespace vyk
