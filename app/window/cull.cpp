#include "app/window/cull.h"

#include <algorithm>
#include <cmath>

namespace app {

Frustum::Frustum(const host::Matrix4& m) {
    // Gribb and Hartmann: each plane is the last row plus or minus one of the first three.
    for (int k = 0; k < 6; ++k) {
        const int row = k / 2;
        const float sign = k % 2 == 0 ? 1.0f : -1.0f;
        auto& p = planes_[size_t(k)];
        for (int c = 0; c < 4; ++c) p[size_t(c)] = m(3, c) + sign * m(row, c);
        const float len = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        if (len > 0)
            for (float& v : p) v /= len;
    }
}

bool Frustum::Sees(const host::Vector3& c, float radius) const {
    for (const auto& p : planes_)
        if (p[0] * c.x + p[1] * c.y + p[2] * c.z + p[3] < -radius) return false;
    return true;
}

float BoundingRadius(int shape, const host::Matrix4& w) {
    // Box of side 1, sphere of diameter 1, cylinder and capsule 1 wide and 2 high, plane 10 x 10.
    static constexpr float kUnit[] = {0.867f, 0.5f, 1.119f, 7.072f, 1.119f};
    const float unit = shape >= 0 && shape < 5 ? kUnit[shape] : 8.0f;
    float longest = 0;
    for (int c = 0; c < 3; ++c)
        longest =
            std::max(longest, std::sqrt(w(0, c) * w(0, c) + w(1, c) * w(1, c) + w(2, c) * w(2, c)));
    return unit * longest;
}

}  // namespace app
