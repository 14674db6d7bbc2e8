#pragma once
// The end of the tutorial: the end popup, then the main menu once the player confirms.
#include "host/object.h"
#include "host/sequence.h"
#include "host/statics.h"
#include "host/ui.h"

namespace vyk {

class TutorialComplete : public host::Component {
  public:
    host::Ref<host::GameObject> pnloading;
    host::Ref<host::GameObject> pop;
    host::Ref<host::GameObject> OkButton;
    host::Ref<host::Text> complete;
    host::Ref<host::Text> te;
    static inline host::Static<host::Ref<TutorialComplete>> instance;

    void OnCreated() override;
    void tcomplete();
    void OkT();

  private:
    host::Sequence Complete();
};

}  // namespace vyk
