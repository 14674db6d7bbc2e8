/*
 * Computes contacts between boxes, spheres and capsules, nearest points, overlap tests and ray
 * casts against shapes that may be inflated by a radius. Pose turns nested position, rotation and
 * scale into axes, the Shape builders bake a collider into world space with them, and Contact and
 * Cast then pick a routine by shape kind. Contact normals point from the second shape towards the
 * first, and separation is negative while they overlap. Spheres and capsules are both held as a
 * core segment a-b with a radius, the segment of a sphere having no length.
 */
#include "runtime/physics_geometry.h"

#include <algorithm>
#include <cmath>

namespace runtime::phys {

namespace {

namespace Mathf = host::Mathf;
// Bounds squared lengths: a segment shorter than about 0.0003 counts as a point.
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
    // A sphere's core has a == b; this avoids dividing by zero and yields its centre.
    if (len2 < kTiny) return 0.0f;
    return std::clamp(Dot(p - a, ab) / len2, 0.0f, 1.0f);
}
Vector3 OnSegment(const Vector3& a, const Vector3& b, float t) {
    return a + (b - a) * t;
}

// The nearest points of two segments p1-q1 and p2-q2.
void SegmentSegment(const Vector3& p1, const Vector3& q1, const Vector3& p2, const Vector3& q2,
                    Vector3& c1, Vector3& c2) {
    const Vector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    const float a = d1.sqrMagnitude(), e = d2.sqrMagnitude(), f = Dot(d2, r);
    float s = 0, t = 0;
    if (a < kTiny && e < kTiny) {
        c1 = p1;
        c2 = p2;
        return;
    }
    if (a < kTiny) {
        // The first segment is a point, so only the second one's parameter is left: p1 projected
        // on it.
        t = std::clamp(f / e, 0.0f, 1.0f);
    } else {
        const float c = Dot(d1, r);
        if (e < kTiny) {
            s = std::clamp(-c / a, 0.0f, 1.0f);
        } else {
            const float b = Dot(d1, d2);
            // Equals a * e * sin² of the angle between the segments, which is why the parallel
            // test below scales its threshold by a * e.
            const float denom = a * e - b * b;
            // Parallel segments: any s will do; start from the first end.
            s = denom > kTiny * a * e ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
            // The best t for the chosen s. If it falls outside 0..1 it is clamped, and s must then
            // be solved again for that end of the second segment.
            t = (b * s + f) / e;
            if (t < 0) {
                t = 0;
                s = std::clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1) {
                t = 1;
                s = std::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    c1 = p1 + d1 * s;
    c2 = p2 + d2 * t;
}

// Box-local coordinates of a world point.
Vector3 ToLocal(const Shape& box, const Vector3& p) {
    // Dot products undo the rotation only while the three axes are unit length and perpendicular;
    // lengths then stay the same in local space.
    const Vector3 d = p - box.center;
    return {Dot(d, box.axis[0]), Dot(d, box.axis[1]), Dot(d, box.axis[2])};
}
Vector3 ToWorldDir(const Shape& box, const Vector3& v) {
    return box.axis[0] * v.x + box.axis[1] * v.y + box.axis[2] * v.z;
}
Vector3 ToWorld(const Shape& box, const Vector3& v) {
    return box.center + ToWorldDir(box, v);
}

// Needs half to be non-negative, since std::clamp is undefined when the lower bound exceeds the
// upper. Shape::Box ensures it with Abs.
Vector3 ClampToBox(const Vector3& local, const Vector3& half) {
    return {std::clamp(local.x, -half.x, half.x), std::clamp(local.y, -half.y, half.y),
            std::clamp(local.z, -half.z, half.z)};
}

// Zero for a point inside the box or on its surface.
float BoxDistanceSq(const Shape& box, const Vector3& p) {
    const Vector3 l = ToLocal(box, p);
    return (l - ClampToBox(l, box.half)).sqrMagnitude();
}

// Swaps the roles of the two shapes: the separation and the shared point hold from either side,
// and only the normal turns round.
ContactInfo Flip(ContactInfo c) {
    c.normal = -c.normal;
    return c;
}

ContactInfo SphereSphere(const Vector3& ca, float ra, const Vector3& cb, float rb) {
    ContactInfo out;
    const Vector3 d = ca - cb;
    const float len = d.magnitude();
    // Centres that coincide give no direction, so up stands in and d is not divided by zero.
    out.normal = len > 1e-6f ? d / len : Vector3::up();
    out.separation = len - ra - rb;
    // Halfway between the two facing surface points. With centres 3 apart and radii 1 and 1, the
    // separation is 1 and the point lies 1.5 from each centre.
    out.point = ((ca - out.normal * ra) + (cb + out.normal * rb)) * 0.5f;
    return out;
}

// The normal points from the box to the sphere; Contact flips the result when the box comes first.
ContactInfo SphereBox(const Vector3& c, float r, const Shape& box) {
    ContactInfo out;
    const Vector3 l = ToLocal(box, c);
    const Vector3 q = ClampToBox(l, box.half);
    const Vector3 d = l - q;
    const float len = d.magnitude();
    // Outside, the offset from the clamped point gives the normal, which is slanted near edges and
    // corners. Inside, that offset is zero and the faces must decide.
    if (len > 1e-6f) {
        out.normal = ToWorldDir(box, d / len);
        out.separation = len - r;
        out.point = ToWorld(box, q);
        return out;
    }
    // The centre is inside: out through the nearest face.
    int face = 0;
    float best = box.half[0] - std::fabs(l[0]);
    for (int i = 1; i < 3; ++i) {
        const float depth = box.half[i] - std::fabs(l[i]);
        if (depth < best) {
            best = depth;
            face = i;
        }
    }
    out.normal = box.axis[face] * (l[face] >= 0 ? 1.0f : -1.0f);
    // The sphere has to travel to the face and then its own radius beyond. With half 1, a centre
    // at 0.8 on the nearest axis and radius 0.5, best is 0.2 and the separation -0.7.
    out.separation = -(best + r);
    out.point = c + out.normal * best;
    return out;
}

// The separating-axis test: the axis along which the two overlap least (or are furthest apart).
// Face axes win near-ties with edge axes, so boxes resting on boxes get face normals.
struct AxisPick {
    // Starts at infinity so that the first face axis always wins. Face axes must be tried before
    // edge axes: against infinity the edge margin gives NaN, and the comparison fails.
    float overlap = Mathf::Infinity;
    Vector3 normal = Vector3::up();
    struct Face {
        float overlap;
        Vector3 normal;
    };
    // Every face axis tried is kept, even one that loses, because PreferUp chooses among them
    // later. Two boxes fill all six places, a capsule and a box three.
    Face faces[6];
    int faceCount = 0;

    // The axis must be unit length, with ra and rb the half extents of the two shapes along it and
    // t running from the second centre to the first. A negative overlap is a gap.
    void Try(const Vector3& axis, float ra, float rb, const Vector3& t, bool edge) {
        const float d = Dot(t, axis);
        const float ov = ra + rb - std::fabs(d);
        // Turned to point towards the first shape, as Contact's normals do.
        const Vector3 n = d >= 0 ? axis : -axis;
        if (!edge && faceCount < 6) faces[faceCount++] = {ov, n};
        // An edge axis must beat the best by 5% and a little more: against 0.2 it needs an overlap
        // under 0.1899. It also wins if it is the first axis to show a gap, since one gap proves
        // the shapes apart.
        const bool better =
            edge ? ov < overlap - (1e-4f + 0.05f * std::fabs(overlap)) || (ov < 0 && overlap >= 0)
                 : ov < overlap;
        if (!better) return;
        overlap = ov;
        normal = n;
    }
    // Of overlaps deeper by at most kUpTie, the face closest to up wins: a crate sliding over the
    // seam of two floor tiles is held up by the next tile rather than stopped by its side.
    void PreferUp(const Vector3& up) {
        // A zero up turns the preference off, and shapes that are apart keep their widest gap.
        if (up == Vector3::zero() || overlap < 0) return;
        constexpr float kUpTie = 0.02f;
        float align = std::fabs(Dot(normal, up));
        // Fixed before the loop, so that successive replacements cannot creep past the tie margin.
        // With a side overlap of 0.01 the limit is 0.03, and a top face at 0.025 takes over.
        const float limit = overlap + kUpTie;
        for (int i = 0; i < faceCount; ++i) {
            const Face& f = faces[i];
            const float a = std::fabs(Dot(f.normal, up));
            if (f.overlap <= limit && a > align + 1e-3f) {
                align = a;
                overlap = f.overlap;
                normal = f.normal;
            }
        }
    }
};

// Half the length of the box's shadow on a unit axis. A box with half extents of 1, turned 45
// degrees about z, reaches 0.707 + 0.707 = 1.414 along x.
float BoxRadius(const Shape& box, const Vector3& axis) {
    return box.half.x * std::fabs(Dot(box.axis[0], axis)) +
           box.half.y * std::fabs(Dot(box.axis[1], axis)) +
           box.half.z * std::fabs(Dot(box.axis[2], axis));
}

// A contact point between two convex shapes: halfway between the nearest points.
Vector3 Between(const Shape& a, const Shape& b) {
    // One projection each way, without iterating. ClosestPoint returns an inner point unchanged,
    // so when a's centre lies in b the result is that centre.
    const Vector3 pb = ClosestPoint(b, a.center);
    const Vector3 pa = ClosestPoint(a, pb);
    return (pa + pb) * 0.5f;
}

// Tests the fifteen axes that can separate two boxes: three face axes of each and the nine cross
// products of their edges.
ContactInfo BoxBox(const Shape& a, const Shape& b, const Vector3& up) {
    const Vector3 t = a.center - b.center;
    AxisPick pick;
    for (int i = 0; i < 3; ++i) pick.Try(a.axis[i], a.half[i], BoxRadius(b, a.axis[i]), t, false);
    for (int i = 0; i < 3; ++i) pick.Try(b.axis[i], BoxRadius(a, b.axis[i]), b.half[i], t, false);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            Vector3 axis = Vector3::Cross(a.axis[i], b.axis[j]);
            const float len = axis.magnitude();
            if (len < 1e-4f) continue;  // parallel edges: the face axes cover them
            // Overlaps are comparable between axes only if each axis is unit length.
            axis /= len;
            pick.Try(axis, BoxRadius(a, axis), BoxRadius(b, axis), t, true);
        }
    }
    pick.PreferUp(up);
    ContactInfo out;
    out.separation = -pick.overlap;
    out.normal = pick.normal;
    out.point = Between(a, b);
    return out;
}

// The normal points from the box to the capsule. While the core segment stays outside the box, the
// problem reduces to a sphere at its nearest point; otherwise separating axes take over.
ContactInfo CapsuleBox(const Shape& cap, const Shape& box, const Vector3& up) {
    // The distance from a point of the segment to the box is convex along the segment: a golden
    // section search finds the nearest point.
    float lo = 0, hi = 1;
    constexpr float kGolden = 0.6180339887f;
    float x1 = hi - kGolden * (hi - lo), x2 = lo + kGolden * (hi - lo);
    float f1 = BoxDistanceSq(box, OnSegment(cap.a, cap.b, x1));
    float f2 = BoxDistanceSq(box, OnSegment(cap.a, cap.b, x2));
    // Each step keeps 0.618 of the interval and reuses one of the two samples, so it costs a
    // single new distance. Reaching 1e-6 takes about 29 steps; 40 is just an upper bound.
    for (int i = 0; i < 40 && hi - lo > 1e-6f; ++i) {
        if (f1 <= f2) {
            hi = x2;
            x2 = x1;
            f2 = f1;
            x1 = hi - kGolden * (hi - lo);
            f1 = BoxDistanceSq(box, OnSegment(cap.a, cap.b, x1));
        } else {
            lo = x1;
            x1 = x2;
            f1 = f2;
            x2 = lo + kGolden * (hi - lo);
            f2 = BoxDistanceSq(box, OnSegment(cap.a, cap.b, x2));
        }
    }
    float best = (lo + hi) * 0.5f;
    float bestD = BoxDistanceSq(box, OnSegment(cap.a, cap.b, best));
    // The search closes in on an end without landing on it, so both ends are tried exactly.
    for (float end : {0.0f, 1.0f}) {
        const float d = BoxDistanceSq(box, OnSegment(cap.a, cap.b, end));
        if (d < bestD) {
            bestD = d;
            best = end;
        }
    }
    const Vector3 p = OnSegment(cap.a, cap.b, best);
    // A distance above 1e-5 also exceeds SphereBox's own 1e-6 threshold, so it takes its outside
    // branch.
    if (bestD > 1e-10f) return SphereBox(p, cap.radius, box);

    // The core segment reaches into the box: separating axes of the box and of the segment.
    const Vector3 t = (cap.a + cap.b) * 0.5f - box.center;
    const Vector3 halfSeg = (cap.b - cap.a) * 0.5f;
    AxisPick pick;
    // Along a box axis the capsule reaches its radius plus the projection of half its core.
    for (int i = 0; i < 3; ++i)
        pick.Try(box.axis[i], cap.radius + std::fabs(Dot(halfSeg, box.axis[i])), box.half[i], t,
                 false);
    const Vector3 dir = halfSeg.normalized();
    // A capsule without a straight part has no direction to cross with the box axes.
    if (dir.sqrMagnitude() > 0) {
        for (int i = 0; i < 3; ++i) {
            Vector3 axis = Vector3::Cross(dir, box.axis[i]);
            const float len = axis.magnitude();
            if (len < 1e-4f) continue;
            axis /= len;
            // This axis is perpendicular to the core, so the capsule's extent along it is the
            // radius alone.
            pick.Try(axis, cap.radius, BoxRadius(box, axis), t, true);
        }
    }
    pick.PreferUp(up);
    ContactInfo out;
    out.separation = -pick.overlap;
    out.normal = pick.normal;
    out.point = ClosestPoint(box, p);
    return out;
}

// ---- casts ------------------------------------------------------------------------------

// A ray from outside a sphere; false when it misses or starts inside or on it.
bool RaySphere(const Vector3& o, const Vector3& d, const Vector3& c, float r, float maxDistance,
               CastHit& hit) {
    const Vector3 m = o - c;
    const float b = Dot(m, d);
    // The quadratic has no leading coefficient, so d must be unit length. From 5 away towards a
    // sphere of radius 1, b is -5, cc is 24, disc is 1 and t is 4.
    const float cc = m.sqrMagnitude() - r * r;
    if (cc <= 0) return false;
    // The ray starts outside and moves away from the centre.
    if (b > 0) return false;
    const float disc = b * b - cc;
    if (disc < 0) return false;
    const float t = std::max(0.0f, -b - std::sqrt(disc));
    if (t > maxDistance) return false;
    hit.distance = t;
    // With no radius the surface point is the centre itself, so the normal faces back along the
    // ray.
    hit.normal = r > 0 ? ((m + d * t) / r).normalized() : (-d);
    return true;
}

// A ray from outside a capsule.
bool RayCapsule(const Vector3& o, const Vector3& d, const Vector3& a, const Vector3& b, float r,
                float maxDistance, CastHit& hit) {
    bool found = false;
    CastHit h;
    const Vector3 ab = b - a;
    const float len2 = ab.sqrMagnitude();
    if (len2 > kTiny) {
        const Vector3 m = o - a;
        // Removing the parts along the core leaves a circle test in the plane across it. dPerp is
        // not unit length, hence the factor A in the quadratic.
        const Vector3 mPerp = m - ab * (Dot(m, ab) / len2);
        const Vector3 dPerp = d - ab * (Dot(d, ab) / len2);
        const float A = dPerp.sqrMagnitude();
        const float B = Dot(mPerp, dPerp);
        const float C = mPerp.sqrMagnitude() - r * r;
        const float disc = B * B - A * C;
        // A ray parallel to the core, or one starting within the endless cylinder, can enter only
        // through an end sphere, tested below.
        if (A > 1e-12f && disc >= 0 && C > 0) {
            const float t = (-B - std::sqrt(disc)) / A;
            if (t >= 0 && t <= maxDistance) {
                const Vector3 p = o + d * t;
                const float s = Dot(p - a, ab) / len2;
                // The cylinder counts only between the two ends of the core.
                if (s >= 0 && s <= 1) {
                    hit.distance = t;
                    hit.normal = (p - OnSegment(a, b, s)).normalized();
                    found = true;
                    maxDistance = t;
                }
            }
        }
    }
    // maxDistance has shrunk to any hit on the side, so an end sphere replaces it only if it is no
    // farther.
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
    float tEnter = -Mathf::Infinity, tExit = Mathf::Infinity;
    enterAxis = -1;
    enterSign = 1;
    for (int i = 0; i < 3; ++i) {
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
            // The outward normal opposes the ray. With half 1, o at -5 and d at 1 on an axis, t1
            // is 4, t2 is 6 and the sign is -1.
            enterSign = d[i] > 0 ? -1.0f : 1.0f;
        }
        tExit = std::min(tExit, t2);
        if (tEnter > tExit) return false;
    }
    if (enterAxis < 0 || tExit < 0 || tEnter < 0 || tEnter > maxDistance) return false;
    t = tEnter;
    return true;
}

// Casts against the box with its surface pushed out by r, which rounds its edges and corners. Work
// is done in box space; distances carry over unchanged and only the normal is turned back.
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
    // The grown box encloses the rounded one and shares its flat faces, but has square corners.
    const Vector3 grown = h + Vector3(r, r, r);
    const bool insideGrown =
        std::fabs(lo.x) <= grown.x && std::fabs(lo.y) <= grown.y && std::fabs(lo.z) <= grown.z;
    if (!insideGrown) {
        if (!RayLocalBox(lo, ld, grown, maxDistance, t, axis, sign)) return false;
        const Vector3 p = lo + ld * t;
        bool onFace = true;
        // With half 1 and r 0.5, entering the x face at y = 1.2 is beyond the flat part, where the
        // rounded surface lies farther in.
        for (int i = 0; i < 3; ++i)
            if (i != axis && std::fabs(p[i]) > h[i]) onFace = false;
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
    CastHit best, e;
    float limit = maxDistance;
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3, k = (i + 2) % 3;
        for (float sj : {-1.0f, 1.0f}) {
            for (float sk : {-1.0f, 1.0f}) {
                // The edge runs along axis i, with the other two coordinates fixed at one of four
                // sign pairs.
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
    // A zero quaternion gives k = 0 and so the identity rotation. For x = y = 0 and z = w = 1, n
    // is 2 and k is 1, and axis[0] becomes (0, 1, 0): a quarter turn about z without normalizing.
    const float k = n > 0 ? 2.0f / n : 0.0f;
    const float xx = r.x * r.x * k, yy = r.y * r.y * k, zz = r.z * r.z * k;
    const float xy = r.x * r.y * k, xz = r.x * r.z * k, yz = r.y * r.z * k;
    const float wx = r.w * r.x * k, wy = r.w * r.y * k, wz = r.w * r.z * k;
    out.axis[0] = {1.0f - (yy + zz), xy + wz, xz - wy};
    out.axis[1] = {xy - wz, 1.0f - (xx + zz), yz + wx};
    out.axis[2] = {xz + wy, yz - wx, 1.0f - (xx + yy)};
    // col carries the scale while axis stays a pure rotation, so the shapes can rely on unit axes.
    for (int i = 0; i < 3; ++i) out.col[i] = out.axis[i] * s[i];
    out.origin = p;
    out.scale = s;
    return out;
}

Pose Pose::Child(const Vector3& p, const Quaternion& r, const Vector3& s) const {
    const Pose local = Root(p, r, s);
    Pose out;
    for (int i = 0; i < 3; ++i) {
        const Vector3& c = local.col[i];
        // The full product, which may skew when a turned child sits under an uneven scale; axis
        // combines rotations only and stays perpendicular.
        out.col[i] = col[0] * c.x + col[1] * c.y + col[2] * c.z;
        // The world rotation: this rotation, then the child's.
        const Vector3& u = local.axis[i];
        out.axis[i] = axis[0] * u.x + axis[1] * u.y + axis[2] * u.z;
    }
    out.origin = Point(p);
    out.scale = Vector3::Scale(scale, s);
    return out;
}

Shape Shape::Box(const Pose& pose, const Vector3& center, const Vector3& size) {
    Shape s;
    s.kind = ShapeKind::Box;
    s.center = pose.Point(center);
    for (int i = 0; i < 3; ++i) s.axis[i] = pose.axis[i];
    // Abs keeps the half extents non-negative under a mirroring scale.
    s.half = Abs(Vector3::Scale(size, pose.scale)) * 0.5f;
    return s;
}

Shape Shape::Sphere(const Pose& pose, const Vector3& center, float radius) {
    Shape s;
    s.kind = ShapeKind::Sphere;
    s.center = pose.Point(center);
    const Vector3 sc = Abs(pose.scale);
    // A sphere stays a sphere under uneven scale, sized by the largest factor.
    s.radius = std::fabs(radius) * std::max({sc.x, sc.y, sc.z});
    s.a = s.b = s.center;
    return s;
}

Shape Shape::Capsule(const Pose& pose, const Vector3& center, float radius, float height,
                     int direction) {
    // Any direction other than 0, 1 or 2 is taken as the y axis.
    if (direction < 0 || direction > 2) direction = 1;
    Shape s;
    s.kind = ShapeKind::Capsule;
    s.center = pose.Point(center);
    for (int i = 0; i < 3; ++i) s.axis[i] = pose.axis[i];
    const int j = (direction + 1) % 3, k = (direction + 2) % 3;
    s.radius = std::fabs(radius) * MaxAbs(pose.scale[j], pose.scale[k]);
    // height includes both caps and cannot fall below the diameter. Unscaled, height 2 and radius
    // 0.5 give a core 1 long; height 0.5 with that radius gives a sphere.
    const float halfHeight = std::max(std::fabs(height * pose.scale[direction]) * 0.5f, s.radius);
    const Vector3 along = pose.axis[direction] * (halfHeight - s.radius);
    s.a = s.center - along;
    s.b = s.center + along;
    return s;
}

Aabb Shape::Bounds() const {
    switch (kind) {
        case ShapeKind::Box: {
            // Each world axis collects the projections of all three box axes, giving the tightest
            // bounds of the turned box.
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

// All three points move whatever the kind, since boxes are read through center and round shapes
// through a and b.
void Shape::Translate(const Vector3& d) {
    center += d;
    a += d;
    b += d;
}

// The radius of the largest ball that fits inside the shape.
float Shape::InnerRadius() const {
    if (kind == ShapeKind::Box) return std::min({half.x, half.y, half.z});
    return radius;
}

Vector3 ClosestPoint(const Shape& s, const Vector3& p) {
    switch (s.kind) {
        case ShapeKind::Box: {
            const Vector3 l = ToLocal(s, p);
            const Vector3 q = ClampToBox(l, s.half);
            // An inner point is returned as given, without a rounding trip through local space.
            if (q == l) return p;
            return ToWorld(s, q);
        }
        case ShapeKind::Sphere:
        case ShapeKind::Capsule: {
            const Vector3 core = OnSegment(s.a, s.b, SegmentParam(s.a, s.b, p));
            const Vector3 d = p - core;
            const float len2 = d.sqrMagnitude();
            // Past this test the length is above zero, so the division below has a valid divisor.
            if (len2 <= s.radius * s.radius) return p;
            return core + d * (s.radius / std::sqrt(len2));
        }
    }
    return p;
}

// Touching counts as overlapping.
bool OverlapsSphere(const Shape& s, const Vector3& c, float r) {
    if (s.kind == ShapeKind::Box) return BoxDistanceSq(s, c) <= r * r;
    const Vector3 core = OnSegment(s.a, s.b, SegmentParam(s.a, s.b, c));
    const float reach = r + s.radius;
    return (c - core).sqrMagnitude() <= reach * reach;
}

ContactInfo Contact(const Shape& a, const Shape& b, const Vector3& up) {
    using K = ShapeKind;
    const K ka = a.kind, kb = b.kind;
    if (ka == K::Box && kb == K::Box) return BoxBox(a, b, up);
    if (ka == K::Box) {
        if (kb == K::Sphere) return Flip(SphereBox(b.center, b.radius, a));
        return Flip(CapsuleBox(b, a, up));
    }
    if (kb == K::Box) {
        if (ka == K::Sphere) return SphereBox(a.center, a.radius, b);
        return CapsuleBox(a, b, up);
    }
    // Spheres and capsules: the nearest points of their core segments (a sphere's is a point).
    Vector3 pa, pb;
    SegmentSegment(a.a, a.b, b.a, b.b, pa, pb);
    ContactInfo out = SphereSphere(pa, a.radius, pb, b.radius);
    // Here SphereSphere had no direction and fell back to up. The cross product separates the
    // cores along the line perpendicular to both; parallel cores keep up.
    if ((pa - pb).sqrMagnitude() <= 1e-12f && ka == K::Capsule && kb == K::Capsule) {
        // Crossing cores: push apart across both.
        Vector3 n = Vector3::Cross(a.b - a.a, b.b - b.a).normalized();
        if (n.sqrMagnitude() == 0) n = Vector3::up();
        if (Dot(n, a.center - b.center) < 0) n = -n;
        out.normal = n;
    }
    return out;
}

// dir must be unit length. For every kind, an origin inside or touching the inflated shape gives
// no hit.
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
            // RayCapsule cannot detect this by itself: from inside the middle part, outside both
            // end spheres, it could report entering an end.
            if ((origin - core).sqrMagnitude() <= r * r) return false;
            return RayCapsule(origin, dir, s.a, s.b, r, maxDistance, hit);
        }
    }
    return false;
}

bool RayHitsAabb(const Aabb& box, const Vector3& o, const Vector3& d, float maxDistance,
                 float inflate) {
    // Starting at 0 makes a box that contains the origin count as hit, unlike in RayLocalBox, so a
    // tree walk still descends into it.
    float tEnter = 0, tExit = maxDistance;
    for (int i = 0; i < 3; ++i) {
        const float lo = box.lo[i] - inflate, hi = box.hi[i] + inflate;
        if (std::fabs(d[i]) < 1e-12f) {
            if (o[i] < lo || o[i] > hi) return false;
            continue;
        }
        const float inv = 1.0f / d[i];
        float t1 = (lo - o[i]) * inv, t2 = (hi - o[i]) * inv;
        if (t1 > t2) std::swap(t1, t2);
        tEnter = std::max(tEnter, t1);
        tExit = std::min(tExit, t2);
        if (tEnter > tExit) return false;
    }
    return true;
}

}  // namespace runtime::phys
