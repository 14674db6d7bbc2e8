#pragma once
// The helicopter: its volume shows the get-in button, the buttons switch the player between
// walking and flying, and the player gets out only on the ground.
#include "host/object.h"
#include "host/ui.h"

namespace vyk {

class HelicopterInOut : public host::Component {
  public:
    host::Ref<host::Button> iIn;   // get in
    host::Ref<host::Button> Oout;  // get out
    bool IsOnGround = true;

    void OnStart() override;
    void OnCollisionEnter(const host::Collision& collision) override;
    void OnCollisionExit(const host::Collision& collision) override;
    void OnTriggerEnter(host::Collider& other) override;
    void OnTriggerExit(host::Collider& other) override;

    void HeliCopIn();
    void HelicopOut();

  private:
    void SetMapIcon(bool shown);
    void EnableController(bool on);
    // Touching things now: leaving one of several contacts does not lift the helicopter.
    int contacts_ = 0;
};

}  // namespace vyk
