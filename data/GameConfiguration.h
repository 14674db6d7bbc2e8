#pragma once
// The stored keys of the game: their names, the helpers that read and write them under the
// game's prefix, and the first-run defaults.
#include <cstdint>
#include <string>
#include <string_view>

#include "data/Singleton.h"

namespace vyk {

class GameConfiguration : public Singleton<GameConfiguration> {
  public:
    // Key names; the helpers put "vyk_" in front.
    static constexpr std::string_view gameName = "vyk";
    static constexpr std::string_view gameCashKey = "PointHoard";
    static constexpr std::string_view characterKey = "character";
    static constexpr std::string_view characterSelected = "charSelected";
    static constexpr std::string_view gunKey = "gunKey";
    static constexpr std::string_view GunsSelected = "GunsSelected";
    // The player's volume of the whole mix, a float 0..1 (the settings panel's slider).
    static constexpr std::string_view masterVolume = "masterVolume";

    // "vyk_" + name.
    static std::string PrefixedKey(std::string_view name);
    // The bare name of an indexed key: field joined with the decimal index ("character12").
    static std::string IndexedName(std::string_view field, int32_t index);

    static int32_t GetIntegerPrefsValue(std::string_view key);
    static int32_t GetIntegerGameKeyValue(std::string_view key);
    static void SetIntegerPrefsValue(std::string_view key, int32_t value);
    static void SetIntegerGameKeyValue(std::string_view key, int32_t value);
    // Adds value (negative to subtract); a result of 0 or less is stored as 0.
    static void SetVariableIntegerGameKeyValue(std::string_view keyName, int32_t value);
    // The "direct" addition of a reward or a pack: read, add, write, no floor at 0.
    static void AddIntegerGameKeyValue(std::string_view keyName, int32_t value);
    // "null" when the key was never written.
    static std::string GetStringPrefsValue(std::string_view key);
    static void SetStringPrefsValue(std::string_view key, std::string_view value);

    // a + b held at the 32-bit limits: cash is a 32-bit integer and must never wrap.
    static int32_t SaturatingAdd(int32_t a, int32_t b);

    // The stored volume, 1 when never set; a value out of 0..1 (an edited store) is brought
    // into it, and one that is no number at all reads as 1.
    static float StoredVolume();
    // Stores the volume (held to 0..1) and plays the whole mix at it from now on.
    static void SetVolume(float volume);

    void OnCreated() override;
};

}  // namespace vyk
