#pragma once
// The preference store as game code sees it: 32-bit integers, 32-bit floats and strings under
// string keys. Every read takes the reader's default for an absent key. Writes are kept by the
// runtime and committed to disk at the end of every frame that changed something, on Save() and
// at quit.
#include <cstdint>
#include <string>
#include <string_view>

namespace host::Prefs {

int32_t GetInt(std::string_view key, int32_t defaultValue = 0);
float GetFloat(std::string_view key, float defaultValue = 0.0f);
std::string GetString(std::string_view key, std::string_view defaultValue = {});
void SetInt(std::string_view key, int32_t value);
void SetFloat(std::string_view key, float value);
void SetString(std::string_view key, std::string_view value);
bool HasKey(std::string_view key);
void DeleteKey(std::string_view key);
void DeleteAll();
// Forces what was written to disk now; true when everything written so far is on disk. When
// the disk refuses, the changes are kept and written by a later save; the runtime tells the
// player why it cannot save.
bool Save();
// Why the last save failed, in a few words for the player ("the disk is full"); empty while
// everything is saved.
std::string SaveProblem();

}  // namespace host::Prefs
