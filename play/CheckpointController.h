#pragma once
// A checkpoint course: one checkpoint shown at a time, each passed once, strictly forward.
#include <utility>
#include <vector>

#include "host/object.h"
#include "host/ui.h"
#include "play/Checkpoint.h"

namespace vyk {

class CheckpointController : public host::Component {
  public:
    std::vector<host::Ref<Checkpoint>> CheckpointsList;  // in course order
    host::Ref<Checkpoint> CurrentCheckpoint;
    int CheckpointId = 0;

    void OnStart() override;
    void SetCurrentCheckpoint(host::Ref<Checkpoint> checkpoint);
    void CheckpointActivated();
    void OnReleased() override;
    // What the scene leaves out that the rules need (`vyk check` names it).
    std::vector<std::pair<std::string, std::string>> Needs() const;

  private:
    void LeaveCurrent();
    host::ListenerId subscription_ = 0;
};

}  // namespace vyk
