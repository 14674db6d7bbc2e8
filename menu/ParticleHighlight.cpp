/*
 * Both button handlers go through Step, which switches the current object off, moves the index and
 * switches the new one on.
 */
#include "menu/ParticleHighlight.h"

#include "host/registry.h"

namespace vyk {

void ParticleHighlight::ToggleLeft() {
    Step(-1);
}

void ParticleHighlight::ToggleRight() {
    Step(+1);
}

void ParticleHighlight::Step(int by) {
    const int n = int(Highlights.size());
    if (n == 0) return;
    // Empty slots are stepped onto with nothing shown. With three entries, left from 0 gives (-1 %
    // 3 + 3) % 3 = 2.
    if (index >= 0 && index < n && Highlights[size_t(index)])
        Highlights[size_t(index)]->SetActive(false);
    // No end limits: both ends wrap.
    index = ((index + by) % n + n) % n;
    if (Highlights[size_t(index)]) Highlights[size_t(index)]->SetActive(true);
}

}  // namespace vyk

VYK_REGISTER_AS(ParticleHighlight, vyk::ParticleHighlight, "ParticleHighlight") {
    VYK_FIELDS(type, Highlights);
    VYK_HANDLERS(type, ToggleLeft, ToggleRight);
}
