#pragma once
// Shows the cash balance in the UI text of its scene object.
#include <cstdint>

#include "host/object.h"
#include "host/statics.h"
#include "host/ui.h"

namespace vyk {

class ScoreManager : public host::Component {
  public:
    // Shared by every ScoreManager: the balance read at the latest start, and the text of the
    // most recently started one.
    static inline host::Static<int32_t> Score{0};
    static inline host::Static<host::Ref<host::Text>> scoretext;

    // Writes the current balance into scoretext as plain decimal text.
    static void InitCash();

    void OnStart() override;
};

}  // namespace vyk
