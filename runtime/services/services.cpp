// The host services that game code calls (the log, the random numbers, the app), served by the
// running World.
#include "host/services.h"

#include <iostream>

#include "runtime/access.h"
#include "runtime/services/browser.h"
#include "runtime/world.h"

namespace host {

using runtime::World;

namespace Log {
// Falls back to stderr when no World is current, so a line logged outside a run still appears.
void Write(std::string_view line) {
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
// Scales the draw by a multiply and shift instead of a remainder: for a draw below 2^32 the result
// lies in 0..n-1, e.g. n = 6 and a draw of 2^31 give 3. When n <= 0 it returns before drawing, so
// the sequence does not advance.
int Range(int n) {
    if (n <= 0) return 0;
    uint64_t r = runtime::detail::WorldAccess::NextRandom(World::Current());
    return int((r * uint64_t(n)) >> 32);
}
// hi is exclusive: (3, 7) gives 3 + Range(4), so 3 to 6. An empty or reversed range gives lo
// without a draw.
int Range(int lo, int hi) {
    return hi <= lo ? lo : lo + Range(hi - lo);
}
float Value() {
    // A float holds 24 bits exactly, so dropping the low 8 of a 32-bit draw keeps rounding from
    // reaching 1.
    return float(runtime::detail::WorldAccess::NextRandom(World::Current()) >> 8) / float(1u << 24);
}
// Unlike the integer ranges, this takes a draw even when lo equals hi.
float Range(float lo, float hi) {
    return lo + (hi - lo) * Value();
}
}  // namespace Random

namespace App {
void OpenURL(std::string_view url) {
    World& w = World::Current();
    // Recorded and logged before the option is looked at, so a run with openUrls off still shows
    // the request.
    runtime::detail::WorldAccess::RecordUrl(w, url);
    w.WriteLog("open url: " + std::string(url));
    if (w.options().openUrls) {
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

}  // namespace host
