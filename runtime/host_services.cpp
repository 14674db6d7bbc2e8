// The host functions that game code calls, served by the running World.
#include <iostream>

#include "host/prefs.h"
#include "host/scene.h"
#include "host/services.h"
#include "host/time.h"
#include "runtime/access.h"
#include "runtime/browser.h"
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
    // WorldAccess turns a negative scale into 0, so game time can stop but not run backwards.
    runtime::detail::WorldAccess::setTimeScale(World::Current(), scale);
}
float time() {
    // Narrowed to float, so long runs lose fine steps: past 16384, neighbouring values lie about
    // 0.002 apart.
    return float(World::Current().gameTime());
}
float unscaledTime() {
    return float(World::Current().realTime());
}
// Reads the same clock as unscaledTime, untouched by the time scale.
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

namespace Prefs {
int32_t GetInt(std::string_view key, int32_t def) {
    return World::Current().store().GetInt(key, def);
}
float GetFloat(std::string_view key, float def) {
    return World::Current().store().GetFloat(key, def);
}
std::string GetString(std::string_view key, std::string_view def) {
    return World::Current().store().GetString(key, def);
}
void SetInt(std::string_view key, int32_t value) {
    World::Current().store().SetInt(key, value);
}
void SetFloat(std::string_view key, float value) {
    World::Current().store().SetFloat(key, value);
}
void SetString(std::string_view key, std::string_view value) {
    World::Current().store().SetString(key, value);
}
bool HasKey(std::string_view key) {
    return World::Current().store().HasKey(key);
}
void DeleteKey(std::string_view key) {
    World::Current().store().DeleteKey(key);
}
void DeleteAll() {
    World::Current().store().DeleteAll();
}
bool Save() {
    // Saving goes through the World, not straight to its store as the calls above do.
    return World::Current().CommitStore();
}
std::string SaveProblem() {
    // An empty string means that the store holds no save failure.
    const auto& failure = World::Current().store().SaveFailure();
    return failure ? failure->cause() : std::string();
}
}  // namespace Prefs

namespace Log {
void Write(std::string_view line) {
    // Logging also works while no World is current, where the line goes to stderr. The other
    // services here ask for Current instead.
    if (World* w = World::CurrentOrNull())
        w->WriteLog(line);
    else
        std::cerr << line << '\n';
}
void Warning(std::string_view line) {
    Write(std::string("warning: ") + std::string(line));
}
void Error(std::string_view line) {
    Write(std::string("error: ") + std::string(line));
}
}  // namespace Log

namespace Random {
int Range(int n) {
    // An empty range gives 0 without drawing, so it does not advance the World's random sequence.
    if (n <= 0) return 0;
    uint64_t r = runtime::detail::WorldAccess::NextRandom(World::Current());
    // Scales r, which is below 2^32, to 0 up to n - 1 by keeping the high half of the product.
    // With n = 6, r = 2^31 gives 3 and the largest r gives 5. The product needs 64 bits.
    return int((r * uint64_t(n)) >> 32);
}
int Range(int lo, int hi) {
    // hi is excluded: Range(3, 7) gives 3 to 6. An empty or reversed range gives lo.
    return hi <= lo ? lo : lo + Range(hi - lo);
}
float Value() {
    // Keeps the top 24 bits, which a float holds exactly, so the result stays below 1. All 32 bits
    // could round up to it.
    return float(runtime::detail::WorldAccess::NextRandom(World::Current()) >> 8) / float(1u << 24);
}
float Range(float lo, float hi) {
    // Here hi may be below lo. Rounding can make the sum equal hi, as it can between 1 and 2.
    return lo + (hi - lo) * Value();
}
}  // namespace Random

namespace App {
void OpenURL(std::string_view url) {
    World& w = World::Current();
    // The address is recorded and logged before the option is looked at, so a run that opens no
    // browser still shows what was asked for.
    runtime::detail::WorldAccess::RecordUrl(w, url);
    w.WriteLog("open url: " + std::string(url));
    if (w.options().openUrls) {
        // An empty answer means no refusal; otherwise the reason goes to the log and the game
        // carries on.
        std::string refusal = runtime::OpenInBrowser(url);
        if (!refusal.empty()) w.WriteLog("error: " + refusal);
    }
}
std::string Identifier() {
    return World::Current().options().identifier;
}
std::string Platform() {
    return World::Current().options().platform;
}
bool IsDevelopmentBuild() {
    return World::Current().options().development;
}
bool IsQuitting() {
    return World::Current().quitting();
}
void Quit() {
    World::Current().RequestQuit();
}
}  // namespace App

namespace Scenes {
void Load(std::string_view name) {
    World& w = World::Current();
    int i = IndexOf(name);
    // An unknown name is logged and nothing is requested, so the mistake does not disturb the
    // running scene.
    if (i < 0) {
        w.WriteLog("error: no scene named '" + std::string(name) + "' in the build list");
        return;
    }
    w.RequestLoad(i);
}
void Load(int buildIndex) {
    World::Current().RequestLoad(buildIndex);
}
Ref<SceneLoad> LoadAsync(std::string_view name) {
    World& w = World::Current();
    int i = IndexOf(name);
    if (i < 0) {
        w.WriteLog("error: no scene named '" + std::string(name) + "' in the build list");
        // The caller gets a null reference for an unknown name and has to test for it before
        // following the load.
        return nullptr;
    }
    return w.RequestLoadAsync(i);
}
Ref<SceneLoad> LoadAsync(int buildIndex) {
    return World::Current().RequestLoadAsync(buildIndex);
}
std::string ActiveName() {
    return World::Current().activeSceneName();
}
int ActiveIndex() {
    return World::Current().activeSceneIndex();
}
int Count() {
    return int(World::Current().BuildList().size());
}
std::string NameOf(int i) {
    const auto& list = World::Current().BuildList();
    // An index outside the build list gives an empty name instead of reading past the list.
    return i >= 0 && i < int(list.size()) ? list[i] : std::string();
}
int IndexOf(std::string_view name) {
    const auto& list = World::Current().BuildList();
    // The match is exact, including case, and the first of two equal names wins. Both loads by
    // name rely on -1 for "not found".
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == name) return int(i);
    return -1;
}
}  // namespace Scenes

}  // namespace host
