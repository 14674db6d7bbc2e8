#pragma once
// The stunt cars' bodies: shows the one stored as the selection and, in the stunt mode, moves
// the stunt car stand to the active stand point.
#include <vector>

#include "host/object.h"

namespace vyk {

class GamePlayCars : public host::Component {
  public:
    std::vector<host::Ref<host::GameObject>> Cars;       // rebuilt from the children
    std::vector<host::Ref<host::GameObject>> carpoints;  // where the stand may go

    void OnStart() override;

  private:
    int index = 0;
};

}  // namespace vyk
