// The preferences that game code reads and writes: the running World's store.
#include "host/prefs.h"

#include "runtime/services/store.h"
#include "runtime/world.h"

namespace host {

using runtime::World;

namespace Prefs {
// This getter, like the other accessors here, asks for the current World's store on each call, so
// no store is remembered between Worlds. The default is passed down for the store to apply.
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
// Committing goes through the World and not straight to its store, unlike the reads and writes
// above.
bool Save() {
    return World::Current().CommitStore();
}
// Empty text means that the store holds no save failure; otherwise this is the cause it recorded.
std::string SaveProblem() {
    const auto& failure = World::Current().store().SaveFailure();
    return failure ? failure->cause() : std::string();
}
}  // namespace Prefs

}  // namespace host
