// Script expectations of UI images.
//
//   expect alpha T A [~TOL]   the image on T has the alpha A in its colour (within TOL; 0.01
//                             unless told), as a fade leaves it now
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "app/scenario/language/scenario.h"
#include "host/ui.h"

namespace {

std::string Show(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    return buf;
}

app::ScenarioExpectation alpha("alpha", [](app::ScenarioContext& s) {
    s.ArgCount(2, 3);
    const app::ScenarioTarget target = s.Target(0);
    const host::Ref<host::Image> image = target.Get<host::Image>();
    if (!image) s.Error(target.object->path() + " has no Image");
    const double want = s.Number(1);
    if (!(want >= 0 && want <= 1)) s.Error("an alpha from 0 to 1, found " + s.arg(1).text);
    double tol = 0.01;
    if (s.count() == 3) {
        const std::string& t = s.arg(2).text;
        size_t used = 0;
        try {
            if (s.arg(2).quoted || t.size() < 2 || t[0] != '~') throw std::invalid_argument(t);
            tol = std::stod(t.substr(1), &used);
        } catch (const std::exception&) {
            used = 0;
        }
        if (used == 0 || used + 1 != t.size() || !(tol >= 0))
            s.Error("expected ~TOLERANCE, found " + t);
    }
    const double found = image->color.a;
    if (std::fabs(found - want) > tol)
        s.Fail(image->gameObject().path() + " at alpha " + Show(want) + " (~" + Show(tol) + ")",
               "alpha " + Show(found));
});

}  // namespace
