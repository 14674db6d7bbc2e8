#pragma once
// What a camera cannot see is not sent to the GL: a shape whose bounding sphere lies wholly
// outside the view volume is skipped. On a software renderer every vertex sent is shaded on the
// CPU, so a city seen from the street costs what is in front of the camera, not the whole city.
#include <array>

#include "host/math.h"

namespace app {

class Frustum {
  public:
    // The six planes of a view-projection matrix (clip space -w..w on every axis).
    explicit Frustum(const host::Matrix4& viewProjection);
    // False only when the sphere lies wholly outside one of the planes.
    bool Sees(const host::Vector3& centre, float radius) const;

  private:
    std::array<std::array<float, 4>, 6> planes_{};
};

// A sphere round a unit shape (`host::Shape` as int) placed by a world matrix: the unit shape's
// own bounding radius times the longest scaled axis.
float BoundingRadius(int shape, const host::Matrix4& world);

}  // namespace app
