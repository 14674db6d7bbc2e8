#pragma once
// The exact geometry behind the queries: world-space shapes, their closest points and the
// casts against them (Bullet finds the candidates and runs the contacts). Plain value types.
#include <cstdint>

#include "host/math.h"

namespace runtime::phys {

using host::Quaternion;
using host::Vector3;

// A shape's bounds in world space.
struct Aabb {
    Vector3 lo, hi;
};

// An object's placement in the world: the full affine map of its transform chain (for points),
// its world rotation (as unit axes) and its lossy scale (for sizes).
struct Pose {
    Vector3 col[3];  // images of the local unit axes, scaled
    Vector3 origin;
    Vector3 axis[3];  // unit world axes of the rotation
    Vector3 scale = Vector3::one();

    Vector3 Point(const Vector3& p) const {
        return col[0] * p.x + col[1] * p.y + col[2] * p.z + origin;
    }
    // The pose of a child placed at (p, r, s) relative to this one.
    Pose Child(const Vector3& p, const Quaternion& r, const Vector3& s) const;
    static Pose Root(const Vector3& p, const Quaternion& r, const Vector3& s);
};

enum class ShapeKind : uint8_t { Box, Sphere, Capsule };

struct Shape {
    ShapeKind kind = ShapeKind::Sphere;
    Vector3 center;
    Vector3 axis[3] = {Vector3::right(), Vector3::up(), Vector3::forward()};  // box: unit axes
    Vector3 half;                                                             // box
    float radius = 0;                                                         // sphere, capsule
    Vector3 a, b;  // capsule: the ends of its core segment
    int dir = 1;   // capsule: the local axis it lies along

    static Shape Box(const Pose& pose, const Vector3& center, const Vector3& size);
    static Shape Sphere(const Pose& pose, const Vector3& center, float radius);
    static Shape Capsule(const Pose& pose, const Vector3& center, float radius, float height,
                         int direction);

    Aabb Bounds() const;
    void Translate(const Vector3& d);
    // The radius of the largest sphere about the centre that fits inside.
    float InnerRadius() const;
};

// How far from the origin, on every axis, a collider may reach (metres): the physical range.
// Within it a float still tells centimetres apart; far beyond it Bullet's boxes overflow.
constexpr float kMostCoordinate = 100000;
// Whether the whole shape is finite and within kMostCoordinate of the origin on every axis.
bool InRange(const Shape& s);
// Whether its size alone (its half extents, its radius) is within kMostCoordinate.
bool SizeInRange(const Shape& s);

// The point of the shape nearest to p; p itself when inside.
Vector3 ClosestPoint(const Shape& s, const Vector3& p);
// Whether a sphere overlaps or touches the shape.
bool OverlapsSphere(const Shape& s, const Vector3& c, float r);

struct CastHit {
    float distance = 0;
    Vector3 normal;  // of the (inflated) surface at the hit
};
// A ray (unit direction) against the shape grown by `inflate` (a sphere cast of that radius).
// No hit when the origin is inside the grown shape or touches it.
bool Cast(const Shape& s, const Vector3& origin, const Vector3& dir, float maxDistance,
          float inflate, CastHit& hit);

}  // namespace runtime::phys
