#pragma once
// Game time and real time. Headless, real time is simulated: every frame advances it by the
// frame's unscaled step, so that a run repeats exactly.
namespace host::Time {

// The current step: the frame's scaled step, or the fixed step inside fixed-step handlers.
float deltaTime();
float unscaledDeltaTime();
// 0.02 s of game time.
float fixedDeltaTime();
float timeScale();
// Scales game time; 1 at every scene start, 0 stops it.
void setTimeScale(float scale);
// Seconds of game time since the game started.
float time();
// Seconds of real (unscaled) time since the game started.
float unscaledTime();
float realtimeSinceStartup();
// Seconds of game time since the active scene was loaded.
float timeSinceLevelLoad();
int frameCount();

}  // namespace host::Time
