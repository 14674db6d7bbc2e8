#pragma once
// Scene glue for menu buttons: shows or hides the object a binding names, so that a back or a
// close button can put the screens right without a handler of its own.
#include "host/object.h"

namespace vyk {

class PanelSwitch : public host::Component {
  public:
    void Show(host::Ref<host::GameObject> panel);
    void Hide(host::Ref<host::GameObject> panel);
};

}  // namespace vyk
