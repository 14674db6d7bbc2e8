#pragma once
// The controls tutorial: a welcome popup, then twelve steps that the player advances one by one.
#include <vector>

#include "host/object.h"
#include "host/statics.h"

namespace vyk {

class ControlsTutorial : public host::Component {
  public:
    std::vector<host::Ref<host::GameObject>> Tutorials;
    int index = 0;
    host::Ref<host::GameObject> poppup;
    static inline host::Static<host::Ref<ControlsTutorial>> _instance;

    void OnStart() override;
    void Ok();
    void FirstTutorial(bool status);
};

}  // namespace vyk
