#include "menu/SwipeMenu.h"

#include "host/input.h"
#include "host/math.h"
#include "host/registry.h"
#include "host/ui.h"

namespace vyk {

void SwipeMenu::OnUpdate() {
    host::Ref<host::Scrollbar> bar =
        ScrollBar ? ScrollBar->GetComponent<host::Scrollbar>() : nullptr;
    const int n = transform().childCount();
    // Items sit evenly from scrollbar value 0 (the first) to 1 (the last). A single item has no
    // such place, so a menu of one (or none) neither snaps nor scales.
    pos.assign(size_t(n > 0 ? n : 0), 0.0f);
    if (n < 2) return;
    const float d = 1.0f / float(n - 1);
    for (int i = 0; i < n; ++i) pos[size_t(i)] = d * float(i);

    auto inWindow = [&](int i) {
        return pos[size_t(i)] - d / 2 < scroll_pos && scroll_pos < pos[size_t(i)] + d / 2;
    };

    if (host::Input::PointerHeld()) {
        if (bar) scroll_pos = bar->value();
    } else if (bar) {
        // The snap aims at the item under the last held position.
        for (int i = 0; i < n; ++i)
            if (inWindow(i)) bar->setValue(host::Mathf::Lerp(bar->value(), pos[size_t(i)], 0.1f));
    }

    for (int i = 0; i < n; ++i) {
        if (!inWindow(i)) continue;
        for (int j = 0; j < n; ++j) {
            host::Transform& child = transform().GetChild(j);
            const float target = j == i ? 1.7f : 0.8f;
            const host::Vector3 s = child.localScale();
            child.setLocalScale(
                {host::Mathf::Lerp(s.x, target, 0.1f), host::Mathf::Lerp(s.y, target, 0.1f), 0.0f});
        }
    }
}

}  // namespace vyk

VYK_REGISTER_AS(SwipeMenu, vyk::SwipeMenu, "SwipeMenu") {
    VYK_FIELDS(type, ScrollBar);
}
