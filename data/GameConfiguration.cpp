/*
 * Reads and writes the game's saved values in the host's preference store. The helpers take bare
 * key names and add the prefix themselves, and a missing integer reads as 0. Both additions go
 * through SaturatingAdd, and the volume is clamped on reading as well as on writing. At creation
 * the component registers itself, applies the stored volume and, once per store, writes the
 * defaults.
 */
#include "data/GameConfiguration.h"

#include <cmath>
#include <limits>

#include "host/audio.h"
#include "host/prefs.h"
#include "host/registry.h"

namespace vyk {

// "gunKey" becomes "vyk_gunKey"; a name that already has the prefix would get it twice.
std::string GameConfiguration::PrefixedKey(std::string_view name) {
    std::string key(gameName);
    key += '_';
    key += name;
    return key;
}

std::string GameConfiguration::IndexedName(std::string_view field, int32_t index) {
    return std::string(field) + std::to_string(index);
}

int32_t GameConfiguration::GetIntegerPrefsValue(std::string_view key) {
    return host::Prefs::GetInt(PrefixedKey(key), 0);
}
int32_t GameConfiguration::GetIntegerGameKeyValue(std::string_view key) {
    return GetIntegerPrefsValue(key);
}
void GameConfiguration::SetIntegerPrefsValue(std::string_view key, int32_t value) {
    host::Prefs::SetInt(PrefixedKey(key), value);
}
void GameConfiguration::SetIntegerGameKeyValue(std::string_view key, int32_t value) {
    SetIntegerPrefsValue(key, value);
}

int32_t GameConfiguration::SaturatingAdd(int32_t a, int32_t b) {
    // Summed in 64 bits because signed 32-bit overflow is undefined: 2147483647 + 1 gives
    // 2147483647.
    const int64_t sum = int64_t(a) + int64_t(b);
    if (sum > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (sum < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return int32_t(sum);
}

void GameConfiguration::SetVariableIntegerGameKeyValue(std::string_view keyName, int32_t value) {
    const std::string key = PrefixedKey(keyName);
    // With 50 stored and a value of -80, -30 is written first and the check below replaces it with
    // 0.
    host::Prefs::SetInt(key, SaturatingAdd(host::Prefs::GetInt(key, 0), value));
    // The balance never stays below 0 after an addition.
    if (host::Prefs::GetInt(key, 0) <= 0) host::Prefs::SetInt(key, 0);
}

void GameConfiguration::AddIntegerGameKeyValue(std::string_view keyName, int32_t value) {
    const std::string key = PrefixedKey(keyName);
    // Here 50 and -80 leave -30 in the store.
    host::Prefs::SetInt(key, SaturatingAdd(host::Prefs::GetInt(key, 0), value));
}

std::string GameConfiguration::GetStringPrefsValue(std::string_view key) {
    return host::Prefs::GetString(PrefixedKey(key), "null");
}
void GameConfiguration::SetStringPrefsValue(std::string_view key, std::string_view value) {
    host::Prefs::SetString(PrefixedKey(key), value);
}

float GameConfiguration::StoredVolume() {
    const float v = host::Prefs::GetFloat(PrefixedKey(masterVolume), 1.0f);
    // Tested before the clamp, since NaN fails both comparisons and would pass through unchanged.
    if (!std::isfinite(v)) return 1.0f;
    return v < 0 ? 0.0f : v > 1 ? 1.0f : v;
}

void GameConfiguration::SetVolume(float volume) {
    const float v = !std::isfinite(volume) ? 1.0f : volume < 0 ? 0.0f : volume > 1 ? 1.0f : volume;
    host::Prefs::SetFloat(PrefixedKey(masterVolume), v);
    host::AudioListener::volume = v;
}

void GameConfiguration::OnCreated() {
    Singleton<GameConfiguration>::OnCreated();
    // The whole mix plays at the player's volume from the first frame.
    host::AudioListener::volume = StoredVolume();
    // Every configuration component checks; only the very first run writes the defaults.
    if (host::Prefs::GetInt("firstt", 0) != 0) return;
    // These two keys are raw, so the prefixing helpers cannot reach them.
    host::Prefs::SetInt("firstt", 1);
    host::Prefs::SetFloat("sensi", 1.7f);
    SetIntegerPrefsValue(IndexedName(characterKey, 0), 1);  // character 0 is owned from the start
}

}  // namespace vyk

VYK_REGISTER_AS(GameConfiguration, vyk::GameConfiguration, "GameConfiguration") {
    VYK_INSTANCE(type, instance);
}
