#include "app/window/shapes.h"

#include <cmath>
#include <utility>

#include "host/math.h"

namespace app {

namespace {
// A surface of revolution about y from a profile of (radius, y) points, top to bottom.
void Lathe(const std::vector<std::pair<float, float>>& profile, int segments,
           std::vector<float>& pos, std::vector<unsigned>& idx) {
    const unsigned base = unsigned(pos.size() / 3);
    for (const auto& [r, y] : profile) {
        for (int j = 0; j <= segments; ++j) {
            const float a = 2.0f * host::Mathf::PI * float(j) / float(segments);
            pos.insert(pos.end(), {r * std::cos(a), y, r * std::sin(a)});
        }
    }
    const unsigned row = unsigned(segments + 1);
    for (unsigned i = 0; i + 1 < profile.size(); ++i) {
        for (unsigned j = 0; j < unsigned(segments); ++j) {
            const unsigned a = base + i * row + j, b = a + 1, c = a + row, d = c + 1;
            if (profile[i].first > 0) idx.insert(idx.end(), {a, b, c});
            if (profile[i + 1].first > 0) idx.insert(idx.end(), {b, d, c});
        }
    }
}

std::vector<std::pair<float, float>> Hemisphere(int rings, float radius, float yOffset, bool top) {
    std::vector<std::pair<float, float>> out;
    for (int i = 0; i <= rings; ++i) {
        // From the pole to the equator (top), or from the equator to the pole.
        const float t = float(top ? i : rings - i) / float(rings);
        const float a = t * host::Mathf::PI / 2;
        const float y = std::cos(a) * radius;
        out.emplace_back(std::sin(a) * radius, top ? yOffset + y : yOffset - y);
    }
    return out;
}
}  // namespace

void PrimitiveGeometry(Primitive p, std::vector<float>& pos, std::vector<unsigned>& idx) {
    pos.clear();
    idx.clear();
    switch (p) {
        case Primitive::Box: {
            for (int i = 0; i < 8; ++i)
                pos.insert(pos.end(),
                           {i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f});
            // Two triangles per face: -x, +x, -y, +y, -z, +z.
            idx = {0, 4, 6, 0, 6, 2, 1, 3, 7, 1, 7, 5, 0, 1, 5, 0, 5, 4,
                   2, 6, 7, 2, 7, 3, 0, 2, 3, 0, 3, 1, 4, 5, 7, 4, 7, 6};
            break;
        }
        // Round shapes are low-poly: their facets are the look, and a software renderer pays for
        // every triangle.
        case Primitive::Sphere: {
            auto profile = Hemisphere(4, 0.5f, 0, true);
            auto lower = Hemisphere(4, 0.5f, 0, false);
            profile.insert(profile.end(), lower.begin() + 1, lower.end());
            Lathe(profile, 12, pos, idx);
            break;
        }
        case Primitive::Cylinder:
            Lathe({{0.0f, 1.0f}, {0.5f, 1.0f}, {0.5f, -1.0f}, {0.0f, -1.0f}}, 12, pos, idx);
            break;
        case Primitive::Plane:
            pos = {-5, 0, -5, 5, 0, -5, 5, 0, 5, -5, 0, 5};
            idx = {0, 2, 1, 0, 3, 2};
            break;
        case Primitive::Capsule: {
            auto profile = Hemisphere(3, 0.5f, 0.5f, true);
            auto lower = Hemisphere(3, 0.5f, -0.5f, false);
            profile.insert(profile.end(), lower.begin(), lower.end());
            Lathe(profile, 12, pos, idx);
            break;
        }
    }
}

}  // namespace app
