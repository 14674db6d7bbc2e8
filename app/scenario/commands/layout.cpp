// The layout rule as a script checks it on the screen shown now:
//
//   expect layout [SCREEN...]   at every phone screen (16:9, 19.5:9, 4:3 and 1280x720), or at
//                               those named, with the banners the ad networks have on screen: no
//                               control a player must press lies under an ad, another control,
//                               a label or an overlay, or off the screen. A failure lists every
//                               fault: the screen, the control and what covers it.
#include "app/launch/layout.h"

#include <string>
#include <vector>

#include "app/scenario/language/scenario.h"

namespace app {

namespace {

std::string Size(host::Vector2 v) {
    return std::to_string(int(v.x)) + "x" + std::to_string(int(v.y));
}

ScenarioExpectation expectLayout("layout", [](ScenarioContext& s) {
    runtime::World& w = s.game();
    std::vector<layout::ScreenSize> screens;
    for (size_t i = 0; i < s.count(); ++i) {
        const std::string& name = s.Name(i);
        bool found = false;
        for (const auto& sc : layout::PhoneScreens())
            if (sc.name == name) screens.push_back(sc), found = true;
        if (!found) {
            std::string names;
            for (const auto& sc : layout::PhoneScreens())
                names += (names.empty() ? "" : ", ") + sc.name;
            s.Error("argument " + std::to_string(i + 1) + ": no screen '" + name +
                    "'; the screens are " + names);
        }
    }
    if (screens.empty()) screens = layout::PhoneScreens();
    const auto ads = layout::AdsOnScreen(w);
    std::string found;
    int n = 0;
    for (const auto& sc : screens)
        for (const auto& f : layout::Check(w, sc.size, ads)) {
            if (++n > 12) continue;
            found += (found.empty() ? " " : "; ") + sc.name + " (" + Size(sc.size) +
                     "): " + f.control + " " + f.what;
        }
    if (n > 12) found += "; and " + std::to_string(n - 12) + " more";
    if (n)
        s.Fail("no control covered on the screen of " + w.activeSceneName(),
               std::to_string(n) + (n == 1 ? " fault:" : " faults:") + found);
});

}  // namespace

}  // namespace app
