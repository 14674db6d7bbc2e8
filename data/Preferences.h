#pragma once
// The progress record: the chosen story and stunt levels, the unlock level and two settings,
// kept under five raw keys of the preference store. One record per run, made on first use.
#include <cstdint>
#include <memory>

#include "host/statics.h"

namespace vyk {

class Preferences {
  public:
    // The record, created and loaded from the store on first use.
    static Preferences& Instance();

    int32_t Sound() const { return _sound; }
    int32_t Level() const { return Level_; }
    int32_t Stuntlevels() const { return SLevel_; }
    int32_t UnlockLevel() const { return LevelUnlock_; }
    int32_t Score() const { return _score; }
    // Each setter saves the whole record.
    void setSound(int32_t v);
    void setLevel(int32_t v);
    void setStuntlevels(int32_t v);
    void setUnlockLevel(int32_t v);
    void setScore(int32_t v);

    // Erases the whole preference store, writes it to disk and reloads the record.
    void Reset();

  private:
    Preferences() { Load(); }
    void Load();
    void Save() const;

    // The record's fields, in the order of its keys. _Level, _SLevel and _LevelUnlock are
    // written with the underscore at the end: an underscore followed by a capital is reserved.
    int32_t _sound = 0;        // "_sound"
    int32_t Level_ = 0;        // "_Level"
    int32_t SLevel_ = 0;       // "_StuntLevel"
    int32_t LevelUnlock_ = 0;  // "_LevelUnlock"
    int32_t _score = 0;        // "_score"

    // Process-wide, so it goes with the run and a new run loads it afresh.
    static inline host::Static<std::shared_ptr<Preferences>> record_;
};

}  // namespace vyk
