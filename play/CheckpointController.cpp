/*
 * Walks a list of checkpoints in order, keeping one active and listening to that one alone.
 * OnStart hides them and activates the first; its event calls CheckpointActivated, which moves the
 * index on and swaps the subscription to the next.
 */
#include "play/CheckpointController.h"

#include "host/registry.h"

namespace vyk {

void CheckpointController::OnStart() {
    for (const auto& checkpoint : CheckpointsList)
        if (checkpoint) checkpoint->gameObject().SetActive(false);
    CheckpointId = 0;
    if (!CheckpointsList.empty()) SetCurrentCheckpoint(CheckpointsList.front());
}

// A null checkpoint ends here with nothing active or subscribed, so the course stops.
void CheckpointController::SetCurrentCheckpoint(host::Ref<Checkpoint> checkpoint) {
    // Must come first: it needs the old checkpoint and its subscription_, and both are overwritten
    // below.
    LeaveCurrent();
    CurrentCheckpoint = checkpoint;
    if (!CurrentCheckpoint) return;
    host::Ref<CheckpointController> self(this);
    subscription_ =
        CurrentCheckpoint->CheckpointActivated.AddListener([self] { self->CheckpointActivated(); });
    CurrentCheckpoint->gameObject().SetActive(true);
}

// Runs inside the checkpoint's own Invoke, so the listener is removed while that call is still in
// progress. With three checkpoints the index goes 0, 1, 2, 3; at 3 the last one is just left.
void CheckpointController::CheckpointActivated() {
    CheckpointId += 1;
    if (CheckpointId < static_cast<int>(CheckpointsList.size()))
        SetCurrentCheckpoint(CheckpointsList[CheckpointId]);
    else
        LeaveCurrent();  // the course is done; the level's finish is a volume of its own
}

void CheckpointController::OnReleased() {
    // The checkpoint's list holds this controller; a gone controller takes itself off.
    if (CurrentCheckpoint) CurrentCheckpoint->CheckpointActivated.RemoveListener(subscription_);
    subscription_ = 0;
}

void CheckpointController::LeaveCurrent() {
    if (!CurrentCheckpoint) return;
    CurrentCheckpoint->gameObject().SetActive(false);
    CurrentCheckpoint->CheckpointActivated.RemoveListener(subscription_);
    subscription_ = 0;
}

std::vector<std::pair<std::string, std::string>> CheckpointController::Needs() const {
    if (CheckpointsList.empty())
        return {{"CheckpointsList", "no checkpoints: the course shows none"}};
    std::vector<std::pair<std::string, std::string>> needs;
    // Reports each empty slot by index, so a null second entry is named CheckpointsList[1].
    for (size_t i = 0; i < CheckpointsList.size(); ++i)
        if (!CheckpointsList[i])
            needs.push_back({"CheckpointsList[" + std::to_string(i) + "]",
                             "no checkpoint: the course stops here"});
    return needs;
}

}  // namespace vyk

VYK_REGISTER_AS(CheckpointController, vyk::CheckpointController, "CheckpointController") {
    VYK_FIELDS(type, CheckpointsList, CurrentCheckpoint, CheckpointId);
    type.needs(&vyk::CheckpointController::Needs);
    VYK_HANDLERS(type, CheckpointActivated);
}
