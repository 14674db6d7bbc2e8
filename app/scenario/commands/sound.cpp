// What the game played:
//
//   expect played CLIP N   the clip named CLIP (a text) was played exactly N times so far in this
//                          run, as a source's clip or a one-shot; a failure lists the clips played
#include <map>
#include <string>

#include "app/scenario/language/scenario.h"
#include "host/audio.h"

namespace {

app::ScenarioExpectation played("played", [](app::ScenarioContext& s) {
    s.ArgCount(2);
    const std::string clip = s.Text(0);
    const int32_t want = s.Count(1);
    s.game();
    const int found = host::Audio::PlayCount(clip);
    if (found == want) return;
    std::map<std::string, int> clips;
    for (const auto& play : host::Audio::Plays()) ++clips[play.clip];
    std::string heard;
    for (const auto& [name, n] : clips)
        heard += (heard.empty() ? "" : ", ") + name + " x" + std::to_string(n);
    s.Fail(std::to_string(want) + " plays of " + app::scenario::Quote(clip),
           std::to_string(found) + " (played: " + (heard.empty() ? "nothing" : heard) + ")");
});

}  // namespace
