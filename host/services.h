#pragma once
// Small services of the platform: debug log, random numbers, the application.
#include <cstdint>
#include <string>
#include <string_view>

namespace host {

namespace Log {
// A diagnostics line: to standard error (when echoing) and to the capture that tests read.
void Write(std::string_view line);
void Warning(std::string_view line);
void Error(std::string_view line);
}  // namespace Log

namespace Random {
// A seeded random integer in [0, n); 0 for n <= 0.
int Range(int n);
// A seeded random integer in [minInclusive, maxExclusive).
int Range(int minInclusive, int maxExclusive);
// A seeded random float in [minInclusive, maxInclusive].
float Range(float minInclusive, float maxInclusive);
float Value();
}  // namespace Random

namespace App {
// Opens a web or store address in the system browser. Headless, the address is recorded.
// An address is passed on as one argument, never through a shell.
void OpenURL(std::string_view url);
// The package identifier, such as "com.vyk.game".
std::string Identifier();
// "android", "ios", "linux"...
std::string Platform();
bool IsDevelopmentBuild();
bool IsQuitting();
// Quits at the end of the frame: quit handlers run, the store is saved.
void Quit();
}  // namespace App

}  // namespace host
