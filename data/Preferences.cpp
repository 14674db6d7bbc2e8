/*
 * Keeps five stored integers in memory: getters read the fields, and setters change one and write
 * them all back. Load fills them at construction, with 0 for a missing key.
 */
#include "data/Preferences.h"

#include "host/prefs.h"

namespace vyk {

Preferences& Preferences::Instance() {
    // The constructor is private, so std::make_shared could not call it.
    if (!record_.get()) record_ = std::shared_ptr<Preferences>(new Preferences());
    return *record_.get();
}

void Preferences::Load() {
    _sound = host::Prefs::GetInt("_sound", 0);
    Level_ = host::Prefs::GetInt("_Level", 0);
    SLevel_ = host::Prefs::GetInt("_StuntLevel", 0);
    LevelUnlock_ = host::Prefs::GetInt("_LevelUnlock", 0);
    _score = host::Prefs::GetInt("_score", 0);
}

// All five keys together, so the record on disk is always one whole record.
void Preferences::Save() const {
    host::Prefs::SetInt("_sound", _sound);
    host::Prefs::SetInt("_Level", Level_);
    host::Prefs::SetInt("_StuntLevel", SLevel_);
    host::Prefs::SetInt("_LevelUnlock", LevelUnlock_);
    host::Prefs::SetInt("_score", _score);
}

void Preferences::setSound(int32_t v) {
    _sound = v;
    Save();
}
void Preferences::setLevel(int32_t v) {
    Level_ = v;
    Save();
}
void Preferences::setStuntlevels(int32_t v) {
    SLevel_ = v;
    Save();
}
void Preferences::setUnlockLevel(int32_t v) {
    LevelUnlock_ = v;
    Save();
}
void Preferences::setScore(int32_t v) {
    _score = v;
    Save();
}

// The reload must follow the erasing, or the next setter would write the old values back. The
// first-run flag of GameConfiguration goes too, so its defaults are written again at its next
// creation.
void Preferences::Reset() {
    host::Prefs::DeleteAll();
    host::Prefs::Save();
    Load();
}

}  // namespace vyk
