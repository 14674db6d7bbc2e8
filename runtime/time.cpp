// The game clock: game time, real time and the frame, as the running World keeps them.
#include "host/time.h"

#include "runtime/access.h"
#include "runtime/world.h"

namespace host {

using runtime::World;

namespace Time {
float deltaTime() {
    return World::Current().deltaTime();
}
float unscaledDeltaTime() {
    return World::Current().unscaledDeltaTime();
}
float fixedDeltaTime() {
    return float(World::kFixedStep);
}
float timeScale() {
    return World::Current().timeScale();
}
void setTimeScale(float scale) {
    runtime::detail::WorldAccess::setTimeScale(World::Current(), scale);
}
float time() {
    return float(World::Current().gameTime());
}
float unscaledTime() {
    return float(World::Current().realTime());
}
float realtimeSinceStartup() {
    return float(World::Current().realTime());
}
float timeSinceLevelLoad() {
    return float(World::Current().levelTime());
}
int frameCount() {
    return World::Current().frameCount();
}
}  // namespace Time

}  // namespace host
