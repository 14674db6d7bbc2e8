#pragma once
// Engine math: scalars, vectors, rotations, colours, 4x4 matrices and rectangles.
//
// World convention: left-handed, +x right, +y up, +z forward. A positive rotation about an axis
// looks clockwise from the axis tip back towards the origin: +90 degrees about y takes forward
// (0,0,1) to right (1,0,0), about x takes forward to down, about z takes right to up. Angles in the
// public interface are degrees. Quaternions compose like matrices: (a * b) * v == a * (b * v), so b
// is applied first.
//
// Matrices are column-major (m[column * 4 + row]) and act on column vectors. Perspective and Ortho
// produce OpenGL clip space (view space looks down -z, depth maps to -1..+1).
#include <algorithm>
#include <cassert>
#include <cmath>
#include <iosfwd>
#include <limits>
#include <type_traits>

namespace host {

namespace Mathf {

constexpr float PI = 3.14159265358979323846f;
constexpr float Deg2Rad = PI / 180.0f;
constexpr float Rad2Deg = 180.0f / PI;
constexpr float Infinity = std::numeric_limits<float>::infinity();
constexpr float NegativeInfinity = -std::numeric_limits<float>::infinity();

constexpr float Abs(float v) {
    return v < 0.0f ? -v : v;
}
constexpr float Min(float a, float b) {
    return a < b ? a : b;
}
constexpr float Max(float a, float b) {
    return a > b ? a : b;
}

constexpr float Clamp(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
constexpr int Clamp(int v, int lo, int hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
// Mixed argument types such as Clamp(f, 0, 1) or Clamp(d, 0.0, 1.0) would otherwise be ambiguous
// between the two overloads above; they are clamped in their common floating-point type.
template <typename T, typename L, typename H>
requires(std::is_arithmetic_v<T>&& std::is_arithmetic_v<L>&& std::is_arithmetic_v<H> &&
         (std::is_floating_point_v<T> || std::is_floating_point_v<L> ||
          std::is_floating_point_v<H>)) constexpr std::common_type_t<T, L, H> Clamp(T v, L lo,
                                                                                    H hi) {
    using C = std::common_type_t<T, L, H>;
    const C cv = static_cast<C>(v), cl = static_cast<C>(lo), ch = static_cast<C>(hi);
    return cv < cl ? cl : (cv > ch ? ch : cv);
}
constexpr float Clamp01(float v) {
    return Clamp(v, 0.0f, 1.0f);
}

// Exact at both ends (t == 0 gives a, t == 1 gives b) and monotonic in t.
inline float LerpUnclamped(float a, float b, float t) {
    return std::lerp(a, b, t);
}
inline float Lerp(float a, float b, float t) {
    return LerpUnclamped(a, b, Clamp01(t));
}
// Where v lies between a and b, clamped to 0..1; 0 when a == b.
constexpr float InverseLerp(float a, float b, float v) {
    return a != b ? Clamp01((v - a) / (b - a)) : 0.0f;
}
// Hermite ease between 0 and 1 applied to t, then mapped onto from..to.
inline float SmoothStep(float from, float to, float t) {
    t = Clamp01(t);
    t = t * t * (3.0f - 2.0f * t);
    return LerpUnclamped(from, to, t);
}

// Zero counts as positive.
constexpr float Sign(float v) {
    return v >= 0.0f ? 1.0f : -1.0f;
}

// Moves current towards target by at most maxDelta, landing exactly on target.
constexpr float MoveTowards(float current, float target, float maxDelta) {
    if (Abs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
}

// Equal within a relative tolerance of 1e-6, or an absolute one near zero.
inline bool Approximately(float a, float b) {
    const float scale = std::max(std::fabs(a), std::fabs(b));
    return std::fabs(b - a) < std::max(1e-6f * scale, 8.0f * std::numeric_limits<float>::epsilon());
}

// Wraps t into [0, length).
inline float Repeat(float t, float length) {
    const float r = t - std::floor(t / length) * length;
    // Rounding can land exactly on length for tiny negative t.
    return r >= length ? 0.0f : Clamp(r, 0.0f, length);
}
// Bounces t back and forth between 0 and length.
inline float PingPong(float t, float length) {
    t = Repeat(t, length * 2.0f);
    return length - Abs(t - length);
}

// Shortest signed turn from angle a to angle b, in (-180, 180].
inline float DeltaAngle(float a, float b) {
    float d = Repeat(b - a, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    return d;
}
inline float LerpAngle(float a, float b, float t) {
    return a + DeltaAngle(a, b) * Clamp01(t);
}
inline float MoveTowardsAngle(float current, float target, float maxDelta) {
    const float d = DeltaAngle(current, target);
    if (-maxDelta < d && d < maxDelta) return target;
    return MoveTowards(current, current + d, maxDelta);
}

inline int RoundToInt(float v) {
    return static_cast<int>(std::lround(v));
}
inline int FloorToInt(float v) {
    return static_cast<int>(std::floor(v));
}
inline int CeilToInt(float v) {
    return static_cast<int>(std::ceil(v));
}

// Critically damped spring towards target. The step is the exact solution of the spring over
// deltaTime, so it is stable for any step size and a few long steps follow the same curve as many
// short ones. It never passes the target: if a step would cross it, it lands on it and stops.
// maxSpeed limits how far from the target the spring may pull from (maxSpeed * smoothTime).
// A deltaTime of zero or less leaves everything unchanged.
inline float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime,
                        float deltaTime, float maxSpeed = Infinity) {
    if (!(deltaTime > 0.0f)) return current;
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float decay = std::exp(-omega * deltaTime);

    const float maxChange = maxSpeed * smoothTime;
    const float change = Clamp(current - target, -maxChange, maxChange);
    const float pulledTarget = current - change;

    const float temp = (currentVelocity + omega * change) * deltaTime;
    float velocity = (currentVelocity - omega * temp) * decay;
    float output = pulledTarget + (change + temp) * decay;

    // Already on the target, or this step would cross it: settle there.
    const float before = target - current, after = output - target;
    if (before == 0.0f || (before > 0.0f && after > 0.0f) || (before < 0.0f && after < 0.0f)) {
        output = target;
        velocity = 0.0f;
    }
    currentVelocity = velocity;
    return output;
}

}  // namespace Mathf

// Vectors shorter than this have no reliable direction and normalize to zero.
constexpr float kNormalizeEpsilon = 1e-5f;

struct Vector2 {
    float x = 0, y = 0;

    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

    constexpr Vector2 operator+(const Vector2& o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(const Vector2& o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator-() const { return {-x, -y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
    friend constexpr Vector2 operator*(float s, const Vector2& v) { return v * s; }
    constexpr Vector2& operator+=(const Vector2& o) { return *this = *this + o; }
    constexpr Vector2& operator-=(const Vector2& o) { return *this = *this - o; }
    constexpr Vector2& operator*=(float s) { return *this = *this * s; }
    constexpr Vector2& operator/=(float s) { return *this = *this / s; }
    constexpr bool operator==(const Vector2& o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(const Vector2& o) const { return !(*this == o); }

    constexpr float sqrMagnitude() const { return x * x + y * y; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    Vector2 normalized() const {
        const float m = magnitude();
        return m > kNormalizeEpsilon ? *this / m : Vector2{};
    }

    static constexpr Vector2 zero() { return {0, 0}; }
    static constexpr Vector2 one() { return {1, 1}; }
    static constexpr Vector2 up() { return {0, 1}; }
    static constexpr Vector2 down() { return {0, -1}; }
    static constexpr Vector2 right() { return {1, 0}; }
    static constexpr Vector2 left() { return {-1, 0}; }

    static constexpr float Dot(const Vector2& a, const Vector2& b) { return a.x * b.x + a.y * b.y; }
    static float Distance(const Vector2& a, const Vector2& b) { return (a - b).magnitude(); }
    static Vector2 LerpUnclamped(const Vector2& a, const Vector2& b, float t) {
        return {std::lerp(a.x, b.x, t), std::lerp(a.y, b.y, t)};
    }
    static Vector2 Lerp(const Vector2& a, const Vector2& b, float t) {
        return LerpUnclamped(a, b, Mathf::Clamp01(t));
    }
    static Vector2 MoveTowards(const Vector2& current, const Vector2& target, float maxDelta) {
        const Vector2 d = target - current;
        const float dist = d.magnitude();
        if (dist <= maxDelta || dist == 0.0f) return target;
        return current + d * (maxDelta / dist);
    }
    static constexpr Vector2 Scale(const Vector2& a, const Vector2& b) {
        return {a.x * b.x, a.y * b.y};
    }
};

struct Vector3 {
    float x = 0, y = 0, z = 0;

    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    constexpr Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    friend constexpr Vector3 operator*(float s, const Vector3& v) { return v * s; }
    constexpr Vector3& operator+=(const Vector3& o) { return *this = *this + o; }
    constexpr Vector3& operator-=(const Vector3& o) { return *this = *this - o; }
    constexpr Vector3& operator*=(float s) { return *this = *this * s; }
    constexpr Vector3& operator/=(float s) { return *this = *this / s; }
    constexpr bool operator==(const Vector3& o) const { return x == o.x && y == o.y && z == o.z; }
    constexpr bool operator!=(const Vector3& o) const { return !(*this == o); }

    // 0 = x, 1 = y, 2 = z.
    constexpr float& operator[](int i) {
        assert(i >= 0 && i < 3);
        return i == 0 ? x : (i == 1 ? y : z);
    }
    constexpr const float& operator[](int i) const {
        assert(i >= 0 && i < 3);
        return i == 0 ? x : (i == 1 ? y : z);
    }

    constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    Vector3 normalized() const {
        const float m = magnitude();
        return m > kNormalizeEpsilon ? *this / m : Vector3{};
    }

    static constexpr Vector3 zero() { return {0, 0, 0}; }
    static constexpr Vector3 one() { return {1, 1, 1}; }
    static constexpr Vector3 up() { return {0, 1, 0}; }
    static constexpr Vector3 down() { return {0, -1, 0}; }
    static constexpr Vector3 forward() { return {0, 0, 1}; }
    static constexpr Vector3 back() { return {0, 0, -1}; }
    static constexpr Vector3 right() { return {1, 0, 0}; }
    static constexpr Vector3 left() { return {-1, 0, 0}; }

    static constexpr float Dot(const Vector3& a, const Vector3& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z;
    }
    // Cross(up, forward) == right, Cross(forward, right) == up.
    static constexpr Vector3 Cross(const Vector3& a, const Vector3& b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static float Distance(const Vector3& a, const Vector3& b) { return (a - b).magnitude(); }
    static constexpr Vector3 Scale(const Vector3& a, const Vector3& b) {
        return {a.x * b.x, a.y * b.y, a.z * b.z};
    }
    static constexpr Vector3 Min(const Vector3& a, const Vector3& b) {
        return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z)};
    }
    static constexpr Vector3 Max(const Vector3& a, const Vector3& b) {
        return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z)};
    }

    static Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t) {
        return {std::lerp(a.x, b.x, t), std::lerp(a.y, b.y, t), std::lerp(a.z, b.z, t)};
    }
    static Vector3 Lerp(const Vector3& a, const Vector3& b, float t) {
        return LerpUnclamped(a, b, Mathf::Clamp01(t));
    }
    // Moves in a straight line by at most maxDelta, landing exactly on target.
    static Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDelta) {
        const Vector3 d = target - current;
        const float dist = d.magnitude();
        if (dist <= maxDelta || dist == 0.0f) return target;
        return current + d * (maxDelta / dist);
    }

    // The same spring as Mathf::SmoothDamp in 3D. It never passes the target along the line from
    // current to target, and maxSpeed caps the pull by length.
    static Vector3 SmoothDamp(Vector3 current, Vector3 target, Vector3& currentVelocity,
                              float smoothTime, float deltaTime, float maxSpeed = Mathf::Infinity) {
        if (!(deltaTime > 0.0f)) return current;
        smoothTime = std::max(0.0001f, smoothTime);
        const float omega = 2.0f / smoothTime;
        const float decay = std::exp(-omega * deltaTime);

        Vector3 change = current - target;
        const float maxChange = maxSpeed * smoothTime;
        if (change.sqrMagnitude() > maxChange * maxChange)
            change = ClampMagnitude(change, maxChange);
        const Vector3 pulledTarget = current - change;

        const Vector3 temp = (currentVelocity + change * omega) * deltaTime;
        Vector3 velocity = (currentVelocity - temp * omega) * decay;
        Vector3 output = pulledTarget + (change + temp) * decay;

        // Already on the target, or this step would cross it: settle there.
        const Vector3 before = target - current;
        if (before == zero() || Dot(before, output - target) > 0.0f) {
            output = target;
            velocity = zero();
        }
        currentVelocity = velocity;
        return output;
    }

    // Unsigned angle between two directions in degrees, 0..180; 0 if either is zero.
    static float Angle(const Vector3& a, const Vector3& b) {
        if (a.sqrMagnitude() == 0.0f || b.sqrMagnitude() == 0.0f) return 0.0f;
        return std::atan2(Cross(a, b).magnitude(), Dot(a, b)) * Mathf::Rad2Deg;
    }
    // Angle from a to b, signed the way AngleAxis is about axis (forward to right about up is +90).
    static float SignedAngle(const Vector3& a, const Vector3& b, const Vector3& axis) {
        const float angle = Angle(a, b);
        return Dot(Cross(a, b), axis) < 0.0f ? -angle : angle;
    }
    static Vector3 Project(const Vector3& v, const Vector3& onNormal) {
        const float sqr = onNormal.sqrMagnitude();
        if (sqr < std::numeric_limits<float>::min()) return zero();
        return onNormal * (Dot(v, onNormal) / sqr);
    }
    static Vector3 ProjectOnPlane(const Vector3& v, const Vector3& planeNormal) {
        return v - Project(v, planeNormal);
    }
    static Vector3 Reflect(const Vector3& v, const Vector3& normal) {
        return v - normal * (2.0f * Dot(v, normal));
    }
    static Vector3 ClampMagnitude(const Vector3& v, float maxLength) {
        const float sqr = v.sqrMagnitude();
        if (sqr <= maxLength * maxLength) return v;
        return v * (maxLength / std::sqrt(sqr));
    }
};

struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;

    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static constexpr Quaternion identity() { return {0, 0, 0, 1}; }

    // Applies rhs first, then this.
    constexpr Quaternion operator*(const Quaternion& q) const {
        return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y - x * q.z + y * q.w + z * q.x,
                w * q.z + x * q.y - y * q.x + z * q.w, w * q.w - x * q.x - y * q.y - z * q.z};
    }
    // Rotates v.
    constexpr Vector3 operator*(const Vector3& v) const {
        const Vector3 u{x, y, z};
        const Vector3 t = Vector3::Cross(u, v) * 2.0f;
        return v + t * w + Vector3::Cross(u, t);
    }
    constexpr bool operator==(const Quaternion& o) const {
        return x == o.x && y == o.y && z == o.z && w == o.w;
    }
    constexpr bool operator!=(const Quaternion& o) const { return !(*this == o); }

    static constexpr float Dot(const Quaternion& a, const Quaternion& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }

    // Unit length; a zero quaternion becomes identity.
    Quaternion normalized() const {
        const float m = std::sqrt(Dot(*this, *this));
        if (!(m > std::numeric_limits<float>::min())) return identity();
        return {x / m, y / m, z / m, w / m};
    }

    static Quaternion Inverse(const Quaternion& q) {
        const float n = Dot(q, q);
        if (!(n > 0.0f)) return identity();
        return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
    }

    // Turn of `degrees` about axis (see the sign convention above). A zero axis gives identity.
    static Quaternion AngleAxis(float degrees, const Vector3& axis) {
        const float len = axis.magnitude();
        if (!(len > 0.0f)) return identity();
        const float half = degrees * Mathf::Deg2Rad * 0.5f;
        const float s = std::sin(half) / len;
        return {axis.x * s, axis.y * s, axis.z * s, std::cos(half)};
    }

    // Degrees about each axis, applied z first, then x, then y (roll, pitch, yaw).
    static Quaternion Euler(float ex, float ey, float ez) {
        const float hx = ex * Mathf::Deg2Rad * 0.5f;
        const float hy = ey * Mathf::Deg2Rad * 0.5f;
        const float hz = ez * Mathf::Deg2Rad * 0.5f;
        const Quaternion qx{std::sin(hx), 0, 0, std::cos(hx)};
        const Quaternion qy{0, std::sin(hy), 0, std::cos(hy)};
        const Quaternion qz{0, 0, std::sin(hz), std::cos(hz)};
        return qy * qx * qz;
    }
    static Quaternion Euler(const Vector3& e) { return Euler(e.x, e.y, e.z); }

    // The angles Euler() would need to build this rotation, each in [0, 360). Pitch is kept within
    // +-90 degrees; straight up or down, the whole yaw is reported and roll is 0.
    Vector3 eulerAngles() const {
        const Quaternion q = normalized();
        // Rotation matrix entries (row, column) that the decomposition needs.
        const float r02 = 2.0f * (q.x * q.z + q.y * q.w);
        const float r22 = 1.0f - 2.0f * (q.x * q.x + q.y * q.y);
        const float r10 = 2.0f * (q.x * q.y + q.z * q.w);
        const float r11 = 1.0f - 2.0f * (q.x * q.x + q.z * q.z);
        const float r12 = 2.0f * (q.y * q.z - q.x * q.w);
        float ex, ey, ez;
        if (std::fabs(r12) < 0.99999f) {
            ex = std::asin(-r12);
            ey = std::atan2(r02, r22);
            ez = std::atan2(r10, r11);
        } else {
            const float r00 = 1.0f - 2.0f * (q.y * q.y + q.z * q.z);
            const float r20 = 2.0f * (q.x * q.z - q.y * q.w);
            ex = r12 < 0.0f ? Mathf::PI * 0.5f : -Mathf::PI * 0.5f;
            ey = std::atan2(-r20, r00);
            ez = 0.0f;
        }
        return {Mathf::Repeat(ex * Mathf::Rad2Deg, 360.0f),
                Mathf::Repeat(ey * Mathf::Rad2Deg, 360.0f),
                Mathf::Repeat(ez * Mathf::Rad2Deg, 360.0f)};
    }

    // Shortest turn taking direction `from` onto direction `to`.
    static Quaternion FromToRotation(const Vector3& from, const Vector3& to) {
        const Vector3 a = from.normalized(), b = to.normalized();
        if (a == Vector3::zero() || b == Vector3::zero()) return identity();
        const float d = Vector3::Dot(a, b);
        if (d < -0.999999f) {
            // Opposite: any perpendicular axis will do; prefer one in the horizontal plane.
            Vector3 axis = Vector3::Cross(Vector3::up(), a);
            if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::right(), a);
            axis = axis.normalized();
            return {axis.x, axis.y, axis.z, 0.0f};
        }
        const Vector3 c = Vector3::Cross(a, b);
        return Quaternion{c.x, c.y, c.z, 1.0f + d}.normalized();
    }

    // Rotation whose +z points along forward and whose +y leans towards up. A zero forward gives
    // identity; when up is parallel to forward the shortest turn from +z is used instead.
    static Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vector3::up()) {
        const Vector3 f = forward.normalized();
        if (f == Vector3::zero()) return identity();
        Vector3 r = Vector3::Cross(up, f);
        const float rLen = r.magnitude();
        if (!(rLen > 1e-6f)) return FromToRotation(Vector3::forward(), f);
        r = r / rLen;
        const Vector3 u = Vector3::Cross(f, r);
        return FromBasis(r, u, f);
    }

    // Rotation taking +x, +y, +z onto r, u, f (orthonormal, with Cross(u, f) == r).
    static Quaternion FromBasis(const Vector3& r, const Vector3& u, const Vector3& f) {
        // Matrix with columns r, u, f; mRC = row R, column C.
        const float m00 = r.x, m10 = r.y, m20 = r.z;
        const float m01 = u.x, m11 = u.y, m21 = u.z;
        const float m02 = f.x, m12 = f.y, m22 = f.z;
        const float trace = m00 + m11 + m22;
        Quaternion q;
        if (trace > 0.0f) {
            const float s = std::sqrt(trace + 1.0f) * 2.0f;
            q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
        } else if (m00 > m11 && m00 > m22) {
            const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
            q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
        } else if (m11 > m22) {
            const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
            q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
        } else {
            const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
            q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
        }
        return q.normalized();
    }

    // Smallest angle in degrees (0..180) between two orientations.
    static float Angle(const Quaternion& a, const Quaternion& b) {
        const Quaternion d = Inverse(a) * b;
        const float s = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        return 2.0f * std::atan2(s, std::fabs(d.w)) * Mathf::Rad2Deg;
    }

    // Constant-speed turn along the shorter arc.
    static Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
        Quaternion e = b;
        float d = Dot(a, b);
        if (d < 0.0f) {
            d = -d;
            e = {-b.x, -b.y, -b.z, -b.w};
        }
        float wa, wb;
        if (d > 0.9995f) {
            // Nearly equal: the arc is a line, and sin(theta) would lose all precision.
            wa = 1.0f - t;
            wb = t;
        } else {
            const float theta = std::acos(d);
            const float sinTheta = std::sin(theta);
            wa = std::sin((1.0f - t) * theta) / sinTheta;
            wb = std::sin(t * theta) / sinTheta;
        }
        return Quaternion{a.x * wa + e.x * wb, a.y * wa + e.y * wb, a.z * wa + e.z * wb,
                          a.w * wa + e.w * wb}
            .normalized();
    }
    static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) {
        return SlerpUnclamped(a, b, Mathf::Clamp01(t));
    }
    // Cheaper than Slerp, also along the shorter arc, but not at constant speed.
    static Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t) {
        t = Mathf::Clamp01(t);
        const float sb = Dot(a, b) < 0.0f ? -t : t;
        const float sa = 1.0f - t;
        return Quaternion{a.x * sa + b.x * sb, a.y * sa + b.y * sb, a.z * sa + b.z * sb,
                          a.w * sa + b.w * sb}
            .normalized();
    }
    // Turns from towards to by at most maxDegrees, landing exactly on to.
    static Quaternion RotateTowards(const Quaternion& from, const Quaternion& to,
                                    float maxDegrees) {
        const float angle = Angle(from, to);
        if (angle <= maxDegrees || angle == 0.0f) return to;
        return SlerpUnclamped(from, to, maxDegrees / angle);
    }
};

struct Color {
    float r = 0, g = 0, b = 0, a = 1;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color blue() { return {0, 0, 1, 1}; }
    static constexpr Color yellow() { return {1, 1, 0, 1}; }
    static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1}; }

    constexpr Color operator+(const Color& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    constexpr Color operator-(const Color& o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
    // Channel-wise tint.
    constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    friend constexpr Color operator*(float s, const Color& c) { return c * s; }
    constexpr bool operator==(const Color& o) const {
        return r == o.r && g == o.g && b == o.b && a == o.a;
    }
    constexpr bool operator!=(const Color& o) const { return !(*this == o); }

    static Color Lerp(const Color& x, const Color& y, float t) {
        t = Mathf::Clamp01(t);
        return {std::lerp(x.r, y.r, t), std::lerp(x.g, y.g, t), std::lerp(x.b, y.b, t),
                std::lerp(x.a, y.a, t)};
    }
};

struct Matrix4 {
    // Column-major: m[column * 4 + row].
    float m[16] = {};

    constexpr float& operator()(int row, int col) { return m[col * 4 + row]; }
    constexpr float operator()(int row, int col) const { return m[col * 4 + row]; }

    static constexpr Matrix4 identity() {
        Matrix4 r;
        r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1.0f;
        return r;
    }
    static constexpr Matrix4 zero() { return Matrix4{}; }

    // Scales, then rotates, then translates.
    static Matrix4 TRS(const Vector3& t, const Quaternion& rotation, const Vector3& s) {
        const Quaternion q = rotation.normalized();
        const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
        const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
        const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
        Matrix4 r;
        r(0, 0) = (1.0f - 2.0f * (yy + zz)) * s.x;
        r(1, 0) = 2.0f * (xy + wz) * s.x;
        r(2, 0) = 2.0f * (xz - wy) * s.x;
        r(0, 1) = 2.0f * (xy - wz) * s.y;
        r(1, 1) = (1.0f - 2.0f * (xx + zz)) * s.y;
        r(2, 1) = 2.0f * (yz + wx) * s.y;
        r(0, 2) = 2.0f * (xz + wy) * s.z;
        r(1, 2) = 2.0f * (yz - wx) * s.z;
        r(2, 2) = (1.0f - 2.0f * (xx + yy)) * s.z;
        r(0, 3) = t.x;
        r(1, 3) = t.y;
        r(2, 3) = t.z;
        r(3, 3) = 1.0f;
        return r;
    }
    static Matrix4 Translate(const Vector3& t) {
        return TRS(t, Quaternion::identity(), Vector3::one());
    }
    static Matrix4 Rotate(const Quaternion& q) { return TRS(Vector3::zero(), q, Vector3::one()); }
    static Matrix4 Scale(const Vector3& s) {
        return TRS(Vector3::zero(), Quaternion::identity(), s);
    }

    // Applies rhs first, then this.
    constexpr Matrix4 operator*(const Matrix4& o) const {
        Matrix4 r;
        for (int c = 0; c < 4; ++c) {
            for (int row = 0; row < 4; ++row) {
                float sum = 0.0f;
                for (int k = 0; k < 4; ++k) sum += (*this)(row, k) * o(k, c);
                r(row, c) = sum;
            }
        }
        return r;
    }
    constexpr bool operator==(const Matrix4& o) const {
        for (int i = 0; i < 16; ++i)
            if (m[i] != o.m[i]) return false;
        return true;
    }
    constexpr bool operator!=(const Matrix4& o) const { return !(*this == o); }

    // Transforms a point (w = 1), dividing by the resulting w for projective matrices.
    constexpr Vector3 MultiplyPoint(const Vector3& p) const {
        const Vector3 v{m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12],
                        m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                        m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
        const float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
        return (w == 1.0f || w == 0.0f) ? v : v / w;
    }
    // Transforms a direction (w = 0): no translation, no projection.
    constexpr Vector3 MultiplyVector(const Vector3& v) const {
        return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
                m[2] * v.x + m[6] * v.y + m[10] * v.z};
    }

    constexpr Matrix4 transpose() const {
        Matrix4 r;
        for (int c = 0; c < 4; ++c)
            for (int row = 0; row < 4; ++row) r(row, c) = (*this)(c, row);
        return r;
    }

    // Cofactor expansion by 2x2 minors of the top and bottom row pairs.
    constexpr float determinant() const {
        const Minors k = minors();
        return k.s0 * k.c5 - k.s1 * k.c4 + k.s2 * k.c3 + k.s3 * k.c2 - k.s4 * k.c1 + k.s5 * k.c0;
    }

    // Full inverse of any invertible matrix. A singular matrix gives the zero matrix.
    constexpr Matrix4 inverse() const {
        const Minors k = minors();
        const float det =
            k.s0 * k.c5 - k.s1 * k.c4 + k.s2 * k.c3 + k.s3 * k.c2 - k.s4 * k.c1 + k.s5 * k.c0;
        if (det == 0.0f || det != det) return zero();
        const float id = 1.0f / det;
        const Matrix4& a = *this;
        Matrix4 r;
        r(0, 0) = (a(1, 1) * k.c5 - a(1, 2) * k.c4 + a(1, 3) * k.c3) * id;
        r(0, 1) = (-a(0, 1) * k.c5 + a(0, 2) * k.c4 - a(0, 3) * k.c3) * id;
        r(0, 2) = (a(3, 1) * k.s5 - a(3, 2) * k.s4 + a(3, 3) * k.s3) * id;
        r(0, 3) = (-a(2, 1) * k.s5 + a(2, 2) * k.s4 - a(2, 3) * k.s3) * id;
        r(1, 0) = (-a(1, 0) * k.c5 + a(1, 2) * k.c2 - a(1, 3) * k.c1) * id;
        r(1, 1) = (a(0, 0) * k.c5 - a(0, 2) * k.c2 + a(0, 3) * k.c1) * id;
        r(1, 2) = (-a(3, 0) * k.s5 + a(3, 2) * k.s2 - a(3, 3) * k.s1) * id;
        r(1, 3) = (a(2, 0) * k.s5 - a(2, 2) * k.s2 + a(2, 3) * k.s1) * id;
        r(2, 0) = (a(1, 0) * k.c4 - a(1, 1) * k.c2 + a(1, 3) * k.c0) * id;
        r(2, 1) = (-a(0, 0) * k.c4 + a(0, 1) * k.c2 - a(0, 3) * k.c0) * id;
        r(2, 2) = (a(3, 0) * k.s4 - a(3, 1) * k.s2 + a(3, 3) * k.s0) * id;
        r(2, 3) = (-a(2, 0) * k.s4 + a(2, 1) * k.s2 - a(2, 3) * k.s0) * id;
        r(3, 0) = (-a(1, 0) * k.c3 + a(1, 1) * k.c1 - a(1, 2) * k.c0) * id;
        r(3, 1) = (a(0, 0) * k.c3 - a(0, 1) * k.c1 + a(0, 2) * k.c0) * id;
        r(3, 2) = (-a(3, 0) * k.s3 + a(3, 1) * k.s1 - a(3, 2) * k.s0) * id;
        r(3, 3) = (a(2, 0) * k.s3 - a(2, 1) * k.s1 + a(2, 2) * k.s0) * id;
        return r;
    }

    // OpenGL clip space: view space looks down -z; z = -near maps to depth -1, z = -far to +1.
    static Matrix4 Perspective(float fovYDegrees, float aspect, float zNear, float zFar) {
        const float f = 1.0f / std::tan(fovYDegrees * Mathf::Deg2Rad * 0.5f);
        Matrix4 r;
        r(0, 0) = f / aspect;
        r(1, 1) = f;
        r(2, 2) = (zFar + zNear) / (zNear - zFar);
        r(2, 3) = 2.0f * zFar * zNear / (zNear - zFar);
        r(3, 2) = -1.0f;
        return r;
    }
    // Maps the box l..r, b..t, -n..-f of view space onto the -1..+1 cube.
    static constexpr Matrix4 Ortho(float l, float r, float b, float t, float n, float f) {
        Matrix4 o;
        o(0, 0) = 2.0f / (r - l);
        o(1, 1) = 2.0f / (t - b);
        o(2, 2) = -2.0f / (f - n);
        o(0, 3) = -(r + l) / (r - l);
        o(1, 3) = -(t + b) / (t - b);
        o(2, 3) = -(f + n) / (f - n);
        o(3, 3) = 1.0f;
        return o;
    }
    // World-to-view matrix for a camera at eye facing target: the camera's right becomes +x, its
    // up +y and its facing direction -z. Degenerate input falls back as LookRotation does.
    static Matrix4 LookAt(const Vector3& eye, const Vector3& target, const Vector3& up) {
        const Quaternion q = Quaternion::LookRotation(target - eye, up);
        const Vector3 r = q * Vector3::right();
        const Vector3 u = q * Vector3::up();
        const Vector3 f = q * Vector3::forward();
        Matrix4 v;
        v(0, 0) = r.x;
        v(0, 1) = r.y;
        v(0, 2) = r.z;
        v(1, 0) = u.x;
        v(1, 1) = u.y;
        v(1, 2) = u.z;
        v(2, 0) = -f.x;
        v(2, 1) = -f.y;
        v(2, 2) = -f.z;
        v(0, 3) = -Vector3::Dot(r, eye);
        v(1, 3) = -Vector3::Dot(u, eye);
        v(2, 3) = Vector3::Dot(f, eye);
        v(3, 3) = 1.0f;
        return v;
    }

  private:
    // 2x2 determinants of rows 0-1 (s) and rows 2-3 (c) over each column pair.
    struct Minors {
        float s0, s1, s2, s3, s4, s5, c0, c1, c2, c3, c4, c5;
    };
    constexpr Minors minors() const {
        const Matrix4& a = *this;
        return {a(0, 0) * a(1, 1) - a(1, 0) * a(0, 1), a(0, 0) * a(1, 2) - a(1, 0) * a(0, 2),
                a(0, 0) * a(1, 3) - a(1, 0) * a(0, 3), a(0, 1) * a(1, 2) - a(1, 1) * a(0, 2),
                a(0, 1) * a(1, 3) - a(1, 1) * a(0, 3), a(0, 2) * a(1, 3) - a(1, 2) * a(0, 3),
                a(2, 0) * a(3, 1) - a(3, 0) * a(2, 1), a(2, 0) * a(3, 2) - a(3, 0) * a(2, 2),
                a(2, 0) * a(3, 3) - a(3, 0) * a(2, 3), a(2, 1) * a(3, 2) - a(3, 1) * a(2, 2),
                a(2, 1) * a(3, 3) - a(3, 1) * a(2, 3), a(2, 2) * a(3, 3) - a(3, 2) * a(2, 3)};
    }
};

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float w_, float h_) : x(x_), y(y_), width(w_), height(h_) {}

    constexpr float xMin() const { return Mathf::Min(x, x + width); }
    constexpr float xMax() const { return Mathf::Max(x, x + width); }
    constexpr float yMin() const { return Mathf::Min(y, y + height); }
    constexpr float yMax() const { return Mathf::Max(y, y + height); }
    constexpr Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }

    // Inclusive of the minimum edges, exclusive of the maximum ones, so rects that share an edge
    // never both contain a point. Negative sizes extend the other way.
    constexpr bool Contains(const Vector2& p) const {
        return p.x >= xMin() && p.x < xMax() && p.y >= yMin() && p.y < yMax();
    }
    constexpr bool Overlaps(const Rect& o) const {
        return o.xMax() > xMin() && o.xMin() < xMax() && o.yMax() > yMin() && o.yMin() < yMax();
    }
    constexpr bool operator==(const Rect& o) const {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
    constexpr bool operator!=(const Rect& o) const { return !(*this == o); }
};

// Text form for logs and test failure messages, e.g. "(1, 2, 3)". Needs <ostream> where used.
template <class C, class T>
std::basic_ostream<C, T>& operator<<(std::basic_ostream<C, T>& os, const Vector2& v) {
    return os << '(' << v.x << ", " << v.y << ')';
}
template <class C, class T>
std::basic_ostream<C, T>& operator<<(std::basic_ostream<C, T>& os, const Vector3& v) {
    return os << '(' << v.x << ", " << v.y << ", " << v.z << ')';
}
template <class C, class T>
std::basic_ostream<C, T>& operator<<(std::basic_ostream<C, T>& os, const Quaternion& q) {
    return os << '(' << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ')';
}
template <class C, class T>
std::basic_ostream<C, T>& operator<<(std::basic_ostream<C, T>& os, const Color& c) {
    return os << "rgba(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ')';
}
template <class C, class T>
std::basic_ostream<C, T>& operator<<(std::basic_ostream<C, T>& os, const Rect& r) {
    return os << "rect(" << r.x << ", " << r.y << ", " << r.width << " x " << r.height << ')';
}

}  // namespace host
