#pragma once
// The unit shapes the world is drawn with, as triangles: a box of side 1, a sphere of diameter 1,
// a cylinder and a capsule of diameter 1 and height 2 along y, a plane of 10 x 10 on x-z facing
// +y; all centred on the origin, every face wound the same way, outwards. No GL here: the baked
// world is built from them on the CPU.
#include <vector>

namespace app {

enum class Primitive { Box, Sphere, Cylinder, Plane, Capsule };
constexpr int kPrimitiveCount = 5;

// Unit primitive geometry: positions x,y,z and triangle indices.
void PrimitiveGeometry(Primitive p, std::vector<float>& positions, std::vector<unsigned>& indices);

}  // namespace app
