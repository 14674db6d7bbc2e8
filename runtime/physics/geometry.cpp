/*
 * Turns transforms and collider sizes into world-space boxes, spheres and capsules, and answers
 * nearest-point, overlap and ray questions about them. A Pose is composed from the root down; the
 * shape factories place centres through its full map but take sizes from its scale. Cast treats a
 * moving sphere as a ray against a shape grown by that sphere's radius: a box falls back on
 * capsules for its rounded edges, and a capsule on spheres for its ends. A hit is written only on
 * success.
 */
#include "runtime/physics/geometry.h"

#include <algorithm>
#include <cmath>

namespace runtime::phys {

namespace {

namespace Mathf = host::Mathf;
// Compared with squared lengths, so a segment shorter than about 0.0003 units counts as a point.
constexpr float kTiny = 1e-7f;

float MaxAbs(float a, float b) {
    return std::max(std::fabs(a), std::fabs(b));
}
Vector3 Abs(const Vector3& v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}
float Dot(const Vector3& a, const Vector3& b) {
    return Vector3::Dot(a, b);
}

// The parameter (0..1) of the point of segment a-b nearest to p.
float SegmentParam(const Vector3& a, const Vector3& b, const Vector3& p) {
    const Vector3 ab = b - a;
    const float len2 = ab.sqrMagnitude();
    if (len2 < kTiny) return 0.0f;
    return std::clamp(Dot(p - a, ab) / len2, 0.0f, 1.0f);
}
Vector3 OnSegment(const Vector3& a, const Vector3& b, float t) {
    return a + (b - a) * t;
}

// Box-local coordinates of a world point.
Vector3 ToLocal(const Shape& box, const Vector3& p) {
    const Vector3 d = p - box.center;
    return {Dot(d, box.axis[0]), Dot(d, box.axis[1]), Dot(d, box.axis[2])};
}
Vector3 ToWorldDir(const Shape& box, const Vector3& v) {
    return box.axis[0] * v.x + box.axis[1] * v.y + box.axis[2] * v.z;
}
Vector3 ToWorld(const Shape& box, const Vector3& v) {
    return box.center + ToWorldDir(box, v);
}

// Needs half to be non-negative on each axis, since std::clamp is undefined when its low bound
// exceeds its high one; the Abs in Shape::Box provides that.
Vector3 ClampToBox(const Vector3& local, const Vector3& half) {
    return {std::clamp(local.x, -half.x, half.x), std::clamp(local.y, -half.y, half.y),
            std::clamp(local.z, -half.z, half.z)};
}

float BoxDistanceSq(const Shape& box, const Vector3& p) {
    const Vector3 l = ToLocal(box, p);
    return (l - ClampToBox(l, box.half)).sqrMagnitude();
}

// ---- casts ------------------------------------------------------------------------------

// A ray from outside a sphere; false when it misses or starts inside or on it.
bool RaySphere(const Vector3& o, const Vector3& d, const Vector3& c, float r, float maxDistance,
               CastHit& hit) {
    // Solves |m + d*t| = r for a unit d, taking the smaller root. From (-5, 0, 0) along +x at a
    // unit sphere on the origin: b = -5, cc = 24, disc = 1, t = 4.
    const Vector3 m = o - c;
    const float b = Dot(m, d);
    const float cc = m.sqrMagnitude() - r * r;
    if (cc <= 0) return false;
    if (b > 0) return false;
    const float disc = b * b - cc;
    if (disc < 0) return false;
    const float t = std::max(0.0f, -b - std::sqrt(disc));
    if (t > maxDistance) return false;
    hit.distance = t;
    hit.normal = r > 0 ? ((m + d * t) / r).normalized() : (-d);
    return true;
}

// A ray from outside a capsule.
bool RayCapsule(const Vector3& o, const Vector3& d, const Vector3& a, const Vector3& b, float r,
                float maxDistance, CastHit& hit) {
    // Tests the side as an infinite cylinder, keeping a hit only between the two ends, then the
    // end spheres. Shrinking maxDistance after each hit leaves the nearest one.
    bool found = false;
    CastHit h;
    const Vector3 ab = b - a;
    const float len2 = ab.sqrMagnitude();
    if (len2 > kTiny) {
        const Vector3 m = o - a;
        // With the parts along the axis removed, this becomes a ray against a circle of radius r.
        const Vector3 mPerp = m - ab * (Dot(m, ab) / len2);
        const Vector3 dPerp = d - ab * (Dot(d, ab) / len2);
        const float A = dPerp.sqrMagnitude();
        const float B = Dot(mPerp, dPerp);
        const float C = mPerp.sqrMagnitude() - r * r;
        const float disc = B * B - A * C;
        // A near zero means the ray runs parallel to the axis, and C <= 0 that it starts within
        // the infinite cylinder; either way only an end sphere can be entered.
        if (A > 1e-12f && disc >= 0 && C > 0) {
            const float t = (-B - std::sqrt(disc)) / A;
            if (t >= 0 && t <= maxDistance) {
                const Vector3 p = o + d * t;
                const float s = Dot(p - a, ab) / len2;
                if (s >= 0 && s <= 1) {
                    hit.distance = t;
                    hit.normal = (p - OnSegment(a, b, s)).normalized();
                    found = true;
                    maxDistance = t;
                }
            }
        }
    }
    for (const Vector3& end : {a, b}) {
        if (RaySphere(o, d, end, r, maxDistance, h)) {
            hit = h;
            found = true;
            maxDistance = h.distance;
        }
    }
    return found;
}

// A ray from outside a box, in its local space. `enter` gets the axis of the face entered.
bool RayLocalBox(const Vector3& o, const Vector3& d, const Vector3& half, float maxDistance,
                 float& t, int& enterAxis, float& enterSign) {
    // Each axis gives the interval of t spent between its two faces, and the latest entry names
    // the face entered. With o.x = -5, d.x = 1 and half.x = 1 the interval is 4 to 6, entered with
    // sign -1.
    float tEnter = -Mathf::Infinity, tExit = Mathf::Infinity;
    enterAxis = -1;
    enterSign = 1;
    for (int i = 0; i < 3; ++i) {
        // The ray runs parallel to this pair of faces, so the origin alone decides and the
        // division is avoided.
        if (std::fabs(d[i]) < 1e-12f) {
            if (o[i] < -half[i] || o[i] > half[i]) return false;
            continue;
        }
        float t1 = (-half[i] - o[i]) / d[i];
        float t2 = (half[i] - o[i]) / d[i];
        if (t1 > t2) std::swap(t1, t2);
        if (t1 > tEnter) {
            tEnter = t1;
            enterAxis = i;
            enterSign = d[i] > 0 ? -1.0f : 1.0f;
        }
        tExit = std::min(tExit, t2);
        if (tEnter > tExit) return false;
    }
    if (enterAxis < 0 || tExit < 0 || tEnter < 0 || tEnter > maxDistance) return false;
    t = tEnter;
    return true;
}

bool CastBox(const Shape& box, const Vector3& o, const Vector3& d, float maxDistance, float r,
             CastHit& hit) {
    const Vector3 lo = ToLocal(box, o);
    const Vector3 ld{Dot(d, box.axis[0]), Dot(d, box.axis[1]), Dot(d, box.axis[2])};
    const Vector3 h = box.half;
    // Inside or touching: no hit.
    if ((lo - ClampToBox(lo, h)).sqrMagnitude() <= r * r) return false;
    float t;
    int axis;
    float sign;
    const Vector3 grown = h + Vector3(r, r, r);
    const bool insideGrown =
        std::fabs(lo.x) <= grown.x && std::fabs(lo.y) <= grown.y && std::fabs(lo.z) <= grown.z;
    if (!insideGrown) {
        if (!RayLocalBox(lo, ld, grown, maxDistance, t, axis, sign)) return false;
        const Vector3 p = lo + ld * t;
        bool onFace = true;
        for (int i = 0; i < 3; ++i)
            if (i != axis && std::fabs(p[i]) > h[i]) onFace = false;
        // At r = 0 there is no rounding, and a p pushed slightly past h by float error must still
        // count as a face hit.
        if (onFace || r <= 0) {
            Vector3 n;
            n[axis] = sign;
            hit.distance = t;
            hit.normal = ToWorldDir(box, n);
            return true;
        }
    }
    // Near an edge or a corner of the rounded box: its twelve edges are capsules.
    bool found = false;
    // Here the origin or the entry point lies in a corner region of the grown box, from where no
    // flat face can be entered. The capsules' end spheres cover the corners, and limit falls with
    // each hit so the closest wins.
    CastHit best, e;
    float limit = maxDistance;
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3, k = (i + 2) % 3;
        for (float sj : {-1.0f, 1.0f}) {
            for (float sk : {-1.0f, 1.0f}) {
                Vector3 a, b;
                a[i] = -h[i];
                b[i] = h[i];
                a[j] = b[j] = sj * h[j];
                a[k] = b[k] = sk * h[k];
                if (RayCapsule(lo, ld, a, b, r, limit, e)) {
                    best = e;
                    limit = e.distance;
                    found = true;
                }
            }
        }
    }
    if (!found) return false;
    hit.distance = best.distance;
    hit.normal = ToWorldDir(box, best.normal);
    return true;
}

}  // namespace

// ---- poses and shapes -------------------------------------------------------------------

Pose Pose::Root(const Vector3& p, const Quaternion& r, const Vector3& s) {
    Pose out;
    // The rotation matrix of r, scaled by 1/|r|^2 so that r need not be unit.
    const float n = Quaternion::Dot(r, r);
    // k = 0 for an all-zero quaternion yields the identity axes. An unnormalised (0, 1, 0, 1)
    // gives n = 2, k = 1, yy = wy = 1, so axis[0] is (0, 0, -1), a quarter turn about y.
    const float k = n > 0 ? 2.0f / n : 0.0f;
    const float xx = r.x * r.x * k, yy = r.y * r.y * k, zz = r.z * r.z * k;
    const float xy = r.x * r.y * k, xz = r.x * r.z * k, yz = r.y * r.z * k;
    const float wx = r.w * r.x * k, wy = r.w * r.y * k, wz = r.w * r.z * k;
    out.axis[0] = {1.0f - (yy + zz), xy + wz, xz - wy};
    out.axis[1] = {xy - wz, 1.0f - (xx + zz), yz + wx};
    out.axis[2] = {xz + wy, yz - wx, 1.0f - (xx + yy)};
    for (int i = 0; i < 3; ++i) out.col[i] = out.axis[i] * s[i];
    out.origin = p;
    out.scale = s;
    return out;
}

// col carries scale through rotated parents and may become skewed, while axis composes rotations
// alone and stays unit length. scale is only the product per component, so it does not show the
// skew.
Pose Pose::Child(const Vector3& p, const Quaternion& r, const Vector3& s) const {
    const Pose local = Root(p, r, s);
    Pose out;
    for (int i = 0; i < 3; ++i) {
        const Vector3& c = local.col[i];
        out.col[i] = col[0] * c.x + col[1] * c.y + col[2] * c.z;
        // The world rotation: this rotation, then the child's.
        const Vector3& u = local.axis[i];
        out.axis[i] = axis[0] * u.x + axis[1] * u.y + axis[2] * u.z;
    }
    out.origin = Point(p);
    out.scale = Vector3::Scale(scale, s);
    return out;
}

// Negative sizes or scales fold to positive half extents: size 2 under scale -3 gives half 3.
Shape Shape::Box(const Pose& pose, const Vector3& center, const Vector3& size) {
    Shape s;
    s.kind = ShapeKind::Box;
    s.center = pose.Point(center);
    for (int i = 0; i < 3; ++i) s.axis[i] = pose.axis[i];
    s.half = Abs(Vector3::Scale(size, pose.scale)) * 0.5f;
    return s;
}

// The largest scale factor keeps the sphere round: radius 0.5 under (1, -3, 2) becomes 1.5. With a
// and b at the centre, the segment code serves spheres too, as a zero-length core.
Shape Shape::Sphere(const Pose& pose, const Vector3& center, float radius) {
    Shape s;
    s.kind = ShapeKind::Sphere;
    s.center = pose.Point(center);
    const Vector3 sc = Abs(pose.scale);
    s.radius = std::fabs(radius) * std::max({sc.x, sc.y, sc.z});
    s.a = s.b = s.center;
    return s;
}

Shape Shape::Capsule(const Pose& pose, const Vector3& center, float radius, float height,
                     int direction) {
    if (direction < 0 || direction > 2) direction = 1;
    Shape s;
    s.kind = ShapeKind::Capsule;
    s.dir = direction;
    s.center = pose.Point(center);
    for (int i = 0; i < 3; ++i) s.axis[i] = pose.axis[i];
    const int j = (direction + 1) % 3, k = (direction + 2) % 3;
    s.radius = std::fabs(radius) * MaxAbs(pose.scale[j], pose.scale[k]);
    const float halfHeight = std::max(std::fabs(height * pose.scale[direction]) * 0.5f, s.radius);
    const Vector3 along = pose.axis[direction] * (halfHeight - s.radius);
    s.a = s.center - along;
    s.b = s.center + along;
    return s;
}

// The test is negated so that a NaN bound, which fails both comparisons, counts as out of range.
bool InRange(const Shape& s) {
    const Aabb b = s.Bounds();
    for (int j = 0; j < 3; ++j)
        if (!(b.lo[j] >= -kMostCoordinate && b.hi[j] <= kMostCoordinate)) return false;
    return true;
}

bool SizeInRange(const Shape& s) {
    const float most = std::max({s.half.x, s.half.y, s.half.z, s.radius, (s.b - s.a).magnitude()});
    return most <= kMostCoordinate;
}

Aabb Shape::Bounds() const {
    switch (kind) {
        case ShapeKind::Box: {
            // Each world axis sums the projections of the three half extents: a box with unit half
            // extents turned 45 degrees about y reaches 0.707 + 0.707 = 1.414 along x.
            Vector3 e;
            for (int j = 0; j < 3; ++j)
                e[j] = std::fabs(axis[0][j]) * half.x + std::fabs(axis[1][j]) * half.y +
                       std::fabs(axis[2][j]) * half.z;
            return {center - e, center + e};
        }
        case ShapeKind::Sphere: {
            const Vector3 r(radius, radius, radius);
            return {center - r, center + r};
        }
        case ShapeKind::Capsule: {
            const Vector3 r(radius, radius, radius);
            return {Vector3::Min(a, b) - r, Vector3::Max(a, b) + r};
        }
    }
    return {center, center};
}

// The core ends must move with the centre, because nearest-point and overlap tests read a and b
// while box tests and sphere casts read center.
void Shape::Translate(const Vector3& d) {
    center += d;
    a += d;
    b += d;
}

float Shape::InnerRadius() const {
    if (kind == ShapeKind::Box) return std::min({half.x, half.y, half.z});
    return radius;
}

Vector3 ClosestPoint(const Shape& s, const Vector3& p) {
    switch (s.kind) {
        case ShapeKind::Box: {
            const Vector3 l = ToLocal(s, p);
            const Vector3 q = ClampToBox(l, s.half);
            // Returning p itself spares an inside point the rounding of the trip to local space
            // and back.
            if (q == l) return p;
            return ToWorld(s, q);
        }
        case ShapeKind::Sphere:
        case ShapeKind::Capsule: {
            const Vector3 core = OnSegment(s.a, s.b, SegmentParam(s.a, s.b, p));
            const Vector3 d = p - core;
            const float len2 = d.sqrMagnitude();
            if (len2 <= s.radius * s.radius) return p;
            return core + d * (s.radius / std::sqrt(len2));
        }
    }
    return p;
}

bool OverlapsSphere(const Shape& s, const Vector3& c, float r) {
    if (s.kind == ShapeKind::Box) return BoxDistanceSq(s, c) <= r * r;
    const Vector3 core = OnSegment(s.a, s.b, SegmentParam(s.a, s.b, c));
    const float reach = r + s.radius;
    return (c - core).sqrMagnitude() <= reach * reach;
}

bool Cast(const Shape& s, const Vector3& origin, const Vector3& dir, float maxDistance,
          float inflate, CastHit& hit) {
    switch (s.kind) {
        case ShapeKind::Box:
            return CastBox(s, origin, dir, maxDistance, inflate, hit);
        case ShapeKind::Sphere:
            return RaySphere(origin, dir, s.center, s.radius + inflate, maxDistance, hit);
        case ShapeKind::Capsule: {
            const float r = s.radius + inflate;
            const Vector3 core = OnSegment(s.a, s.b, SegmentParam(s.a, s.b, origin));
            // RayCapsule relies on this check: from the middle of a capsule with its core at y -2
            // to 2 and radius 0.5, a ray going up would otherwise strike the end sphere from
            // within, at distance 1.5.
            if ((origin - core).sqrMagnitude() <= r * r) return false;
            return RayCapsule(origin, dir, s.a, s.b, r, maxDistance, hit);
        }
    }
    return false;
}

}  // namespace runtime::phys
