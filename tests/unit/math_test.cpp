/*
 * Checks the host's math: scalar helpers, damped springs, vectors, quaternions, 4x4 matrices,
 * colours and rectangles. Most tests walk a table of cases and name the current one with
 * SCOPED_TRACE, so a failure tells which row broke. Exact comparison is used where a result must
 * land precisely, such as the ends of a blend, and the tolerance helpers below are used where
 * rounding is expected. Together the tests fix the conventions other code builds on: +y up, +z
 * forward, angles in degrees, the right operand of a product applied first, and views that look
 * down -z.
 */
#include "host/math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

namespace {

using host::Color;
using host::Matrix4;
using host::Quaternion;
using host::Rect;
using host::Vector2;
using host::Vector3;
namespace Mathf = host::Mathf;

// The tolerance is absolute, so it suits values of ordinary size. Around 1000 neighbouring floats
// are already about 6e-5 apart, and larger results would need a wider one.
constexpr float kTol = 1e-4f;

::testing::AssertionResult Near(const Vector3& a, const Vector3& b, float tol = kTol) {
    // The components are compared one by one, so the allowed error is a small box and not a
    // distance. A NaN makes its comparison false and so counts as a mismatch.
    if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << a << " vs " << b;
}

// Same orientation: q and -q count as equal.
::testing::AssertionResult SameRotation(const Quaternion& a, const Quaternion& b,
                                        float tolDegrees = 0.01f) {
    // The difference is measured as one angle in degrees, which does not depend on which
    // quaternion components it is spread over.
    const float angle = Quaternion::Angle(a, b);
    if (angle <= tolDegrees) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "rotations differ by " << angle << " degrees";
}

::testing::AssertionResult NearMatrix(const Matrix4& a, const Matrix4& b, float tol = kTol) {
    for (int i = 0; i < 16; ++i) {
        // Elements are numbered down the columns, so a report about element 12 concerns the x of
        // the translation. The first mismatch ends the search.
        if (std::fabs(a.m[i] - b.m[i]) > tol)
            return ::testing::AssertionFailure()
                   << "element " << i << ": " << a.m[i] << " vs " << b.m[i];
    }
    return ::testing::AssertionSuccess();
}

float Length(const Quaternion& q) {
    // The dot product of a quaternion with itself is its squared length. For (0, 3, 0, 4) that is
    // 9 + 16 = 25, so the length is 5, while a rotation should give 1.
    return std::sqrt(Quaternion::Dot(q, q));
}

// Orientations used across several tests, chosen to include awkward ones (half turns, steep
// pitch, negative angles).
const std::vector<Vector3> kEulerSamples = {
    {0, 0, 0},     {30, 0, 0},      {0, 45, 0},     {0, 0, 60},   {10, 20, 30},
    {-35, 170, 5}, {80, -120, 200}, {45, 180, 180}, {-89, 10, 0}, {0, 359, 1},
};

// ---------------------------------------------------------------------------------------------
// Scalars

TEST(Mathf, ClampLerpAndInverseLerp) {
    // Each row holds the clamped and the unclamped answer. For 0 to 10 at t = 2 these are 10 and
    // 20, and at t = -1 they are 0 and -10.
    struct Case {
        float a, b, t, lerp, lerpUnclamped;
    };
    const Case cases[] =
        {
            {0, 10, 0, 0, 0},
            {0, 10, 1, 10, 10},
            {0, 10, 0.25f, 2.5f, 2.5f},
            {0, 10, -1, 0, -10},
            {0, 10, 2, 10, 20},
            {10, -10, 0.5f, 0, 0},
            {0.1f, 0.7f, 1, 0.7f, 0.7f},  // exact at the far end, not a + (b - a)
        };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << ".." << c.b << " t=" << c.t);
        EXPECT_FLOAT_EQ(Mathf::Lerp(c.a, c.b, c.t), c.lerp);
        EXPECT_FLOAT_EQ(Mathf::LerpUnclamped(c.a, c.b, c.t), c.lerpUnclamped);
        // The way back is tested just for t inside 0 to 1, because clamping loses the original t
        // outside it. Equal ends are left out since they have no unique t. For 10 to -10 the value
        // 0 gives (0 - 10) / -20 = 0.5.
        if (c.t >= 0 && c.t <= 1 && c.a != c.b) {
            EXPECT_NEAR(Mathf::InverseLerp(c.a, c.b, c.lerp), c.t, 1e-6f);
        }
    }
    // EXPECT_FLOAT_EQ above accepts a few units of rounding, so the far end is checked again with
    // an exact comparison.
    EXPECT_EQ(Mathf::Lerp(0.1f, 0.7f, 1.0f), 0.7f);
    // Equal ends would divide by zero, and the agreed answer is 0.
    EXPECT_EQ(Mathf::InverseLerp(3, 3, 5), 0.0f);
    EXPECT_EQ(Mathf::InverseLerp(0, 10, 20), 1.0f);
    EXPECT_EQ(Mathf::InverseLerp(0, 10, -5), 0.0f);

    EXPECT_EQ(Mathf::Clamp(5.0f, 0.0f, 1.0f), 1.0f);
    EXPECT_EQ(Mathf::Clamp(-5.0f, 0.0f, 1.0f), 0.0f);
    EXPECT_EQ(Mathf::Clamp(0.5f, 0.0f, 1.0f), 0.5f);
    EXPECT_EQ(Mathf::Clamp(7, 0, 3), 3);
    EXPECT_EQ(Mathf::Clamp(-7, 0, 3), 0);
    EXPECT_EQ(Mathf::Clamp01(1.5f), 1.0f);
    EXPECT_EQ(Mathf::Clamp01(-0.5f), 0.0f);
    // Mixed literal types must compile and clamp as floating point.
    EXPECT_EQ(Mathf::Clamp(2.5f, 0, 1), 1.0f);
    EXPECT_EQ(Mathf::Clamp(0.25, 0.0, 1.0), 0.25);
    // These are checked by the compiler. Three ints stay an int, and a float value with int limits
    // stays a float, so a change of the template's result type breaks the build here.
    static_assert(std::is_same_v<decltype(Mathf::Clamp(7, 0, 3)), int>);
    static_assert(std::is_same_v<decltype(Mathf::Clamp(1.0f, 0, 1)), float>);
}

TEST(Mathf, MoveTowardsLandsExactlyAndNeverPasses) {
    struct Case {
        float current, target, maxDelta, expected;
    };
    // The step is a distance without a sign. From 5 towards -5 by 4 gives 1, and a step longer
    // than the gap stops at the target.
    const Case cases[] = {
        {0, 10, 3, 3}, {0, 10, 10, 10},  {0, 10, 50, 10},
        {5, -5, 4, 1}, {5, -5, 100, -5}, {2, 2, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.current << " -> " << c.target << " by " << c.maxDelta);
        EXPECT_EQ(Mathf::MoveTowards(c.current, c.target, c.maxDelta), c.expected);
    }
    // Stepping repeatedly ends exactly on the target.
    float v = 0.0f;
    // After 33 steps v is about 0.99, and the next one lands on 1. The remaining steps must leave
    // it there, which fails if the function steps back and forth around the target.
    for (int i = 0; i < 100; ++i) v = Mathf::MoveTowards(v, 1.0f, 0.03f);
    EXPECT_EQ(v, 1.0f);
}

TEST(Mathf, RepeatAndDeltaAngle) {
    struct RepeatCase {
        float t, length, expected;
    };
    // The result is measured up from the multiple of the length below t. For -10 that multiple is
    // -360, so the answer is 350, and an exact multiple gives 0.
    const RepeatCase repeats[] = {
        {0, 360, 0},    {360, 360, 0}, {370, 360, 10},  {-10, 360, 350},
        {-360, 360, 0}, {725, 360, 5}, {2.5f, 1, 0.5f}, {-0.25f, 1, 0.75f},
    };
    for (const RepeatCase& c : repeats) {
        SCOPED_TRACE(testing::Message() << "Repeat(" << c.t << ", " << c.length << ")");
        EXPECT_NEAR(Mathf::Repeat(c.t, c.length), c.expected, 1e-4f);
    }
    // Tiny negative inputs must not round up to the length itself.
    const float r = Mathf::Repeat(-1e-7f, 360.0f);
    // Adding 360 to -1e-7 in float gives 360 itself, since floats near 360 are about 3e-5 apart.
    // The result has to stay below the length, because callers may rely on the range being half
    // open.
    EXPECT_GE(r, 0.0f);
    EXPECT_LT(r, 360.0f);

    struct DeltaCase {
        float a, b, expected;
    };
    // The answer is the short way round with its sign. From 350 to 10 the plain difference is
    // -340, which wraps to 20. A half turn is expected as +180, also when a full turn is added, as
    // in 0 to 540.
    const DeltaCase deltas[] = {
        {0, 90, 90},   {90, 0, -90},  {350, 10, 20},  {10, 350, -20},
        {0, 180, 180}, {0, 540, 180}, {-720, 30, 30}, {179, -179, 2},
    };
    for (const DeltaCase& c : deltas) {
        SCOPED_TRACE(testing::Message() << "DeltaAngle(" << c.a << ", " << c.b << ")");
        EXPECT_NEAR(Mathf::DeltaAngle(c.a, c.b), c.expected, 1e-4f);
    }
}

TEST(Mathf, SignAndApproximately) {
    EXPECT_EQ(Mathf::Sign(3.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(-0.001f), -1.0f);
    // Zero counts as positive, so the result can be used as a factor without wiping out a value.
    EXPECT_EQ(Mathf::Sign(0.0f), 1.0f);

    struct Case {
        float a, b;
        bool equal;
    };
    // The tolerance grows with the values but keeps a small floor near zero. So 0 and 1e-7 are
    // equal, while 1e6 and 1e6 + 10 differ by one part in 100000 and are not.
    const Case cases[] = {
        {1.0f, 1.0f, true},          {0.1f + 0.2f, 0.3f, true}, {0.0f, 1e-7f, true},
        {1000.0f, 1000.0001f, true}, {1.0f, 1.001f, false},     {0.0f, 1e-3f, false},
        {1e6f, 1e6f + 10.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " ~ " << c.b);
        EXPECT_EQ(Mathf::Approximately(c.a, c.b), c.equal);
        // The arguments are swapped to show that the order does not matter.
        EXPECT_EQ(Mathf::Approximately(c.b, c.a), c.equal);
    }
}

// ---------------------------------------------------------------------------------------------
// SmoothDamp

struct DampCase {
    // velocity is the speed the spring starts with, signed along the number line, so a positive
    // one moves away from a target that lies below the start.
    float start, target, velocity, smoothTime, dt;
};
// Rest starts, starts already moving towards the target (hard to keep from overshooting) and away
// from it, short and very long frames.
const DampCase kDampCases[] = {
    {0, 10, 0, 0.3f, 1.0f / 60},   {0, 10, 0, 0.3f, 0.5f},      {0, 10, 0, 0.3f, 10.0f},
    {0, 10, 0, 0.01f, 1.0f},       {5, -3, 0, 1.0f, 1.0f / 30}, {5, -3, 0, 1.0f, 1000.0f},
    {0, 10, 100, 0.3f, 1.0f / 60}, {0, 10, 100, 0.3f, 0.25f},   {0, 10, -50, 0.5f, 0.1f},
    {10, 0, -1000, 2.0f, 0.05f},   {0, 1, 0, 0.0f, 0.02f},
};

TEST(SmoothDamp, ReachesTargetWithoutOvershootAndSettles) {
    for (const DampCase& c : kDampCases) {
        SCOPED_TRACE(testing::Message() << c.start << " -> " << c.target << " v0=" << c.velocity
                                        << " smooth=" << c.smoothTime << " dt=" << c.dt);
        float x = c.start, v = c.velocity;
        // dir turns both directions into one check. Going from 5 to -3 it is -1, so a position of
        // -3.1 gives (-0.1) * (-1) = 0.1, which is above zero and means the target was passed.
        const float dir = c.target > c.start ? 1.0f : -1.0f;
        bool crossed = false;
        // Enough frames to cover 30 smoothing times, with at least 0.1 seconds standing in for a
        // smoothing time of zero. For 0.3 at 60 frames a second that is about 540 steps, and for a
        // frame of 1000 seconds a single one, to which ten more are added.
        const int steps = static_cast<int>(std::ceil(30.0f * std::max(c.smoothTime, 0.1f) / c.dt));
        for (int i = 0; i < steps + 10; ++i) {
            // v is passed by reference and carries the spring's speed to the next call, so the
            // same variable has to be used throughout one motion.
            x = Mathf::SmoothDamp(x, c.target, v, c.smoothTime, c.dt);
            ASSERT_TRUE(std::isfinite(x));
            ASSERT_TRUE(std::isfinite(v));
            // A crossing is remembered and reported once after the loop, instead of failing again
            // on each later frame.
            if ((x - c.target) * dir > 0.0f) crossed = true;
        }
        EXPECT_FALSE(crossed) << "went past the target";
        EXPECT_NEAR(x, c.target, 1e-3f);
        EXPECT_NEAR(v, 0.0f, 1e-2f);
    }
}

TEST(SmoothDamp, FromRestApproachesMonotonically) {
    float x = 0.0f, v = 0.0f, prev = 0.0f;
    // Ten seconds at 60 frames a second, which is 25 smoothing times. Starting at rest, the value
    // may stand still through rounding but must not fall back or exceed 1.
    for (int i = 0; i < 600; ++i) {
        x = Mathf::SmoothDamp(x, 1.0f, v, 0.4f, 1.0f / 60);
        ASSERT_GE(x, prev);
        ASSERT_LE(x, 1.0f);
        prev = x;
    }
}

// One long step must give the same position and speed as many short ones over the same time. A
// spring that adds up speed times frame time would drift here, and motion would then depend on the
// frame rate.
TEST(SmoothDamp, StepSizeDoesNotChangeTheCurve) {
    struct Case {
        float smoothTime, span;
        int fineSteps;
    };
    const Case cases[] = {
        {0.3f, 0.3f, 30}, {0.3f, 1.0f, 100}, {1.0f, 0.5f, 500}, {0.05f, 0.1f, 64}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "smooth=" << c.smoothTime << " span=" << c.span);
        float coarseV = 0.0f;
        const float coarse = Mathf::SmoothDamp(0.0f, 10.0f, coarseV, c.smoothTime, c.span);
        float fine = 0.0f, fineV = 0.0f;
        // For the first case this takes 30 steps of 0.01 seconds against the single step of 0.3
        // above.
        for (int i = 0; i < c.fineSteps; ++i)
            fine = Mathf::SmoothDamp(fine, 10.0f, fineV, c.smoothTime, c.span / c.fineSteps);
        EXPECT_NEAR(coarse, fine, 1e-3f);
        EXPECT_NEAR(coarseV, fineV, 1e-2f);
        // The value must still be on its way, otherwise two results resting at the start or at the
        // target would agree without proving anything.
        EXPECT_GT(coarse, 0.0f);
        EXPECT_LT(coarse, 10.0f);
    }
}

TEST(SmoothDamp, MaxSpeedLimitsMotionAndZeroStepChangesNothing) {
    float x = 0.0f, v = 0.0f;
    // The target is 100 away, but 2000 frames at speed 2 cover at most about 66.7, so the motion
    // stays under the cap for the whole run.
    const float dt = 1.0f / 60, maxSpeed = 2.0f;
    for (int i = 0; i < 2000; ++i) {
        const float before = x;
        x = Mathf::SmoothDamp(x, 100.0f, v, 0.5f, dt, maxSpeed);
        // The extra 0.1 percent allows for rounding when the speed is worked out again from two
        // positions.
        ASSERT_LE((x - before) / dt, maxSpeed * 1.001f);
    }
    EXPECT_NEAR(x, 2000 * dt * maxSpeed, 2.0f);  // cruised close to the cap

    Vector3 p{}, pv{};
    // The point is 100 away along a slanted line. The cap has to hold for the length of the
    // motion, and capping x and y separately would let the combined speed go above 2.
    const Vector3 far{60, -80, 0};
    for (int i = 0; i < 600; ++i) {
        const Vector3 before = p;
        p = Vector3::SmoothDamp(p, far, pv, 0.5f, dt, maxSpeed);
        ASSERT_LE(Vector3::Distance(p, before) / dt, maxSpeed * 1.001f);
    }
    // 600 frames at speed 2 cover 20 units, and the tolerance allows for the slower start.
    EXPECT_NEAR(p.magnitude(), 600 * dt * maxSpeed, 1.0f);

    float vel = 3.0f;
    // A frame of zero length returns the current value and keeps the velocity. Working the speed
    // out as distance over time would divide by zero here.
    EXPECT_EQ(Mathf::SmoothDamp(4.0f, 9.0f, vel, 0.3f, 0.0f), 4.0f);
    EXPECT_EQ(vel, 3.0f);
}

TEST(SmoothDamp, VectorMatchesScalarOnAxisAndNeverPasses) {
    for (const DampCase& c : kDampCases) {
        SCOPED_TRACE(testing::Message()
                     << c.start << " -> " << c.target << " v0=" << c.velocity << " dt=" << c.dt);
        // Along one axis the vector spring is the scalar one.
        float x = c.start, v = c.velocity;
        // The motion is placed on y, with the other components at zero, so the vector version can
        // be compared with the scalar one step by step.
        Vector3 p{0, c.start, 0}, pv{0, c.velocity, 0};
        const Vector3 target{0, c.target, 0};
        for (int i = 0; i < 50; ++i) {
            x = Mathf::SmoothDamp(x, c.target, v, c.smoothTime, c.dt);
            p = Vector3::SmoothDamp(p, target, pv, c.smoothTime, c.dt);
            // The allowed error grows with the value once it passes 1, because some rows start
            // with speeds of 100 or 1000.
            ASSERT_NEAR(p.y, x, 1e-4f * std::max(1.0f, std::fabs(x)));
            ASSERT_NEAR(pv.y, v, 1e-3f * std::max(1.0f, std::fabs(v)));
        }
    }
    // Off axis: it settles on the target and velocity dies away.
    Vector3 p{3, -2, 7}, v{5, 5, -5};
    const Vector3 target{-1, 4, 2};
    for (int i = 0; i < 400; ++i) {
        const Vector3 toTarget = target - p;
        p = Vector3::SmoothDamp(p, target, v, 0.25f, 1.0f / 30);
        // The direction to the target before the step is compared with the offset from it
        // afterwards. A positive dot product means the point has gone beyond the plane through the
        // target.
        ASSERT_LE(Vector3::Dot(toTarget, p - target), 1e-6f) << "crossed the target";
    }
    EXPECT_TRUE(Near(p, target, 1e-3f));
    EXPECT_LT(v.magnitude(), 1e-2f);

    // One huge step lands close to the target instead of flying off.
    Vector3 q{0, 0, 0}, qv{};
    // The step is 500 smoothing times long, so the spring has to be finished and not thrown far
    // past the target.
    q = Vector3::SmoothDamp(q, {10, 0, 0}, qv, 0.2f, 100.0f);
    EXPECT_TRUE(Near(q, {10, 0, 0}, 1e-3f));
}

// ---------------------------------------------------------------------------------------------
// Vectors

TEST(Vector3, AxesAndCrossFollowLeftHandedConvention) {
    // The three products follow the cycle x, y, z. Up (0, 1, 0) crossed with forward (0, 0, 1)
    // gives (1, 0, 0), which is right, and swapping the operands would give left.
    EXPECT_EQ(Vector3::Cross(Vector3::up(), Vector3::forward()), Vector3::right());
    EXPECT_EQ(Vector3::Cross(Vector3::forward(), Vector3::right()), Vector3::up());
    EXPECT_EQ(Vector3::Cross(Vector3::right(), Vector3::up()), Vector3::forward());
    EXPECT_EQ(Vector3::forward(), Vector3(0, 0, 1));
    EXPECT_EQ(Vector3::right(), Vector3(1, 0, 0));
    EXPECT_EQ(-Vector3::forward(), Vector3::back());
    EXPECT_EQ(-Vector3::right(), Vector3::left());
    EXPECT_EQ(-Vector3::up(), Vector3::down());
    // This compiles only while the constructor, one() and the comparison can be evaluated at
    // compile time.
    static_assert(Vector3::one() == Vector3(1, 1, 1));
}

TEST(Vector3, ArithmeticAndIndexing) {
    Vector3 a{1, 2, 3};
    const Vector3 b{4, -5, 6};
    EXPECT_EQ(a + b, Vector3(5, -3, 9));
    EXPECT_EQ(a - b, Vector3(-3, 7, -3));
    EXPECT_EQ(a * 2.0f, Vector3(2, 4, 6));
    EXPECT_EQ(2.0f * a, Vector3(2, 4, 6));
    EXPECT_EQ(b / 2.0f, Vector3(2, -2.5f, 3));
    EXPECT_EQ(Vector3::Scale(a, b), Vector3(4, -10, 18));
    EXPECT_EQ(Vector3::Dot(a, b), 4 - 10 + 18);
    EXPECT_NE(a, b);
    // Equality has no tolerance, so a difference of 0.0001 already counts. Code that compares
    // computed positions needs a distance check instead.
    EXPECT_NE(a, Vector3(1, 2, 3.0001f));  // exact compare

    // The four steps change a from (1, 2, 3) to (5, -3, 9), then (4, -4, 8), (8, -8, 16) and at
    // last (2, -2, 4).
    a += b;
    a -= Vector3{1, 1, 1};
    a *= 2.0f;
    a /= 4.0f;
    EXPECT_EQ(a, Vector3(2, -2, 4));

    EXPECT_EQ(a[0], 2);
    EXPECT_EQ(a[1], -2);
    EXPECT_EQ(a[2], 4);
    // Indexing returns a reference into the vector, so writing to index 1 changes y.
    a[1] = 9;
    EXPECT_EQ(a.y, 9);
}

TEST(Vector3, LengthsAndNormalizing) {
    // The squares 9 + 16 + 144 add up to 169, so the length is exactly 13.
    const Vector3 v{3, 4, 12};
    EXPECT_FLOAT_EQ(v.magnitude(), 13);
    EXPECT_FLOAT_EQ(v.sqrMagnitude(), 169);
    EXPECT_NEAR(v.normalized().magnitude(), 1.0f, 1e-6f);
    EXPECT_TRUE(Near(v.normalized(), v / 13.0f, 1e-6f));
    EXPECT_EQ(Vector3::zero().normalized(), Vector3::zero());
    // A vector this short has no dependable direction, so it is treated like zero and gives zero,
    // with no division by a tiny length.
    EXPECT_EQ(Vector3(1e-7f, 0, 0).normalized(), Vector3::zero());
    EXPECT_FLOAT_EQ(Vector3::Distance({1, 1, 1}, {4, 5, 1}), 5);

    struct ClampCase {
        Vector3 v;
        float maxLength;
        Vector3 expected;
    };
    // A vector that is too long keeps its direction. (30, 40, 0) has length 50 and is scaled by 5
    // / 50 to (3, 4, 0), while shorter ones, including zero, come back as they were.
    const ClampCase clamps[] = {
        {{30, 40, 0}, 5, {3, 4, 0}},     {{1, 1, 0}, 5, {1, 1, 0}},
        {{1.5f, 0, 0}, 2, {1.5f, 0, 0}}, {{0, 0, -0.5f}, 0.25f, {0, 0, -0.25f}},
        {{0, 0, 0}, 1, {0, 0, 0}},
    };
    for (const ClampCase& c : clamps) {
        EXPECT_TRUE(Near(Vector3::ClampMagnitude(c.v, c.maxLength), c.expected)) << c.maxLength;
    }
}

TEST(Vector3, AnglesAndProjections) {
    struct Case {
        Vector3 a, b;
        float degrees;
    };
    // An angle against the zero vector is taken as 0. In the last row the cosine differs from 1 by
    // about 5e-9, which a float cannot hold, so an arc cosine alone would return 0 and miss the
    // expected value.
    const Case cases[] = {
        {{1, 0, 0}, {1, 0, 0}, 0},
        {{1, 0, 0}, {0, 1, 0}, 90},
        {{1, 0, 0}, {-1, 0, 0}, 180},
        {{1, 0, 0}, {1, 1, 0}, 45},
        {{0, 0, 5}, {0, 3, 3}, 45},
        {{2, 0, 0}, {0, 0, 0}, 0},
        {{1, 1e-4f, 0}, {1, 0, 0}, 0.0057296f},  // tiny angles keep their precision
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "Angle " << c.degrees);
        EXPECT_NEAR(Vector3::Angle(c.a, c.b), c.degrees, 1e-3f);
        EXPECT_NEAR(Vector3::Angle(c.b, c.a), c.degrees, 1e-3f);
    }
    // The sign depends on the axis and on the order. Forward to right about up is +90, the same
    // sense as a positive yaw, and the reverse is -90.
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward(), Vector3::right(), Vector3::up()), 90,
                1e-4f);
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::right(), Vector3::forward(), Vector3::up()), -90,
                1e-4f);

    const Vector3 v{3, 4, 5};
    // The axis need not have length 1. The dot product 8 divided by the squared length 4 gives 2,
    // and 2 times (0, 2, 0) is (0, 4, 0).
    EXPECT_TRUE(Near(Vector3::Project(v, {0, 2, 0}), {0, 4, 0}));
    EXPECT_TRUE(Near(Vector3::ProjectOnPlane(v, {0, 2, 0}), {3, 0, 5}));
    // A zero axis would divide by zero, so the projection onto it is defined as zero.
    EXPECT_EQ(Vector3::Project(v, Vector3::zero()), Vector3::zero());
    EXPECT_TRUE(Near(Vector3::Reflect({1, -1, 0}, Vector3::up()), {1, 1, 0}));
}

TEST(Vector3, LerpAndMoveTowards) {
    const Vector3 a{0, 10, -4}, b{10, -10, 4};
    EXPECT_EQ(Vector3::Lerp(a, b, 0), a);
    EXPECT_EQ(Vector3::Lerp(a, b, 1), b);
    EXPECT_EQ(Vector3::Lerp(a, b, -3), a);
    EXPECT_EQ(Vector3::Lerp(a, b, 3), b);
    EXPECT_TRUE(Near(Vector3::Lerp(a, b, 0.5f), {5, 0, 0}));
    // At t = 2 the result goes as far past b as b is from a: 0 + 20, 10 - 40 and -4 + 16.
    EXPECT_TRUE(Near(Vector3::LerpUnclamped(a, b, 2), {20, -30, 12}));

    EXPECT_TRUE(Near(Vector3::MoveTowards({0, 0, 0}, {0, 0, 10}, 3), {0, 0, 3}));
    EXPECT_EQ(Vector3::MoveTowards({0, 0, 0}, {0.1f, 0.2f, 10}, 100), Vector3(0.1f, 0.2f, 10));
    Vector3 p{1, 2, 3};
    const Vector3 target{-4, 7, 0.5f};
    // The distance is 7.5, so 21 steps of 0.37 reach the target. The other steps must leave the
    // point exactly there, as the exact comparison below demands.
    for (int i = 0; i < 100; ++i) p = Vector3::MoveTowards(p, target, 0.37f);
    EXPECT_EQ(p, target);
}

TEST(Vector2, Basics) {
    const Vector2 a{3, 4};
    EXPECT_FLOAT_EQ(a.magnitude(), 5);
    EXPECT_FLOAT_EQ(a.sqrMagnitude(), 25);
    EXPECT_TRUE(std::fabs(a.normalized().x - 0.6f) < 1e-6f &&
                std::fabs(a.normalized().y - 0.8f) < 1e-6f);
    EXPECT_EQ(Vector2::zero().normalized(), Vector2::zero());
    EXPECT_EQ(a + Vector2::one(), Vector2(4, 5));
    EXPECT_EQ(a - Vector2::one(), Vector2(2, 3));
    EXPECT_EQ(-a, Vector2(-3, -4));
    EXPECT_EQ(a * 2.0f, Vector2(6, 8));
    EXPECT_EQ(2.0f * a, Vector2(6, 8));
    EXPECT_EQ(a / 2.0f, Vector2(1.5f, 2));
    EXPECT_NE(a, Vector2(3, 4.0001f));
    // (3, 4) and (-4, 3) are at right angles, since -12 + 12 is 0.
    EXPECT_EQ(Vector2::Dot(a, {-4, 3}), 0);
    EXPECT_FLOAT_EQ(Vector2::Distance({0, 0}, a), 5);
    // The blend is clamped at both ends, so t = 2 gives the second point and t = -1 the first.
    EXPECT_EQ(Vector2::Lerp({0, 0}, a, 2), a);
    EXPECT_EQ(Vector2::Lerp({0, 0}, a, -1), Vector2::zero());
    EXPECT_EQ(Vector2::Lerp({0, 0}, {4, 8}, 0.25f), Vector2(1, 2));
}

// ---------------------------------------------------------------------------------------------
// Quaternions

TEST(Quaternion, RotationDirectionsMatchConvention) {
    struct Case {
        float degrees;
        Vector3 axis, in, out;
    };
    // The first rows fix the signs: a positive yaw turns forward to the right, a positive pitch
    // turns it down, and a positive roll turns right up. The 120 degree turn about (1, 1, 1)
    // carries x to y.
    const Case cases[] = {
        {90, Vector3::up(), Vector3::forward(), Vector3::right()},
        {-90, Vector3::up(), Vector3::forward(), Vector3::left()},
        {180, Vector3::up(), Vector3::forward(), Vector3::back()},
        {90, Vector3::right(), Vector3::forward(), Vector3::down()},
        {90, Vector3::right(), Vector3::up(), Vector3::forward()},
        {90, Vector3::forward(), Vector3::right(), Vector3::up()},
        {90, {0, 5, 0}, Vector3::forward(), Vector3::right()},  // axis length does not matter
        {120, {1, 1, 1}, Vector3::right(), Vector3::up()},
        {0, Vector3::up(), {1, 2, 3}, {1, 2, 3}},
        {45, Vector3::zero(), {1, 2, 3}, {1, 2, 3}},  // zero axis: no rotation
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.degrees << " about " << c.axis);
        const Quaternion q = Quaternion::AngleAxis(c.degrees, c.axis);
        // The quaternion must have unit length whatever the axis was, including the one of length
        // 5 and the zero axis, because rotating with another length would scale the vector.
        EXPECT_NEAR(Length(q), 1.0f, 1e-6f);
        EXPECT_TRUE(Near(q * c.in, c.out));
    }
    EXPECT_TRUE(Near(Quaternion::Euler(0, 90, 0) * Vector3::forward(), Vector3::right()));
    EXPECT_TRUE(Near(Quaternion::Euler(90, 0, 0) * Vector3::forward(), Vector3::down()));
    EXPECT_TRUE(Near(Quaternion::Euler(0, 0, 90) * Vector3::right(), Vector3::up()));
    // Rotation keeps lengths.
    EXPECT_NEAR((Quaternion::Euler(10, 20, 30) * Vector3{3, 4, 12}).magnitude(), 13.0f, 1e-4f);
}

TEST(Quaternion, CompositionAppliesRightOperandFirst) {
    const Quaternion yaw = Quaternion::Euler(0, 90, 0);
    const Quaternion pitch = Quaternion::Euler(90, 0, 0);
    // Pitch first turns forward down, and yaw leaves down alone.
    EXPECT_TRUE(Near((yaw * pitch) * Vector3::forward(), Vector3::down()));
    // Yaw first turns forward right, and pitch leaves right alone.
    EXPECT_TRUE(Near((pitch * yaw) * Vector3::forward(), Vector3::right()));

    // The components are all different and none is zero, so a swapped axis or a lost sign changes
    // the result.
    const Vector3 v{0.3f, -1.2f, 2.5f};
    for (const Vector3& ea : kEulerSamples) {
        for (const Vector3& eb : kEulerSamples) {
            // Every sample is combined with every other and with itself, which gives 100 ordered
            // pairs.
            const Quaternion a = Quaternion::Euler(ea), b = Quaternion::Euler(eb);
            ASSERT_TRUE(Near((a * b) * v, a * (b * v))) << ea << " * " << eb;
        }
    }
    // Multiplying by the identity must change no component, so this comparison is exact.
    EXPECT_EQ(Quaternion::identity() * Quaternion::Euler(10, 20, 30),
              Quaternion::Euler(10, 20, 30));
}

TEST(Quaternion, EulerAppliesRollThenPitchThenYaw) {
    for (const Vector3& e : kEulerSamples) {
        SCOPED_TRACE(testing::Message() << e);
        // In a product the rightmost factor acts first, so the roll about z comes first, then the
        // pitch about x, then the yaw about y.
        const Quaternion composed = Quaternion::AngleAxis(e.y, Vector3::up()) *
                                    Quaternion::AngleAxis(e.x, Vector3::right()) *
                                    Quaternion::AngleAxis(e.z, Vector3::forward());
        EXPECT_TRUE(SameRotation(Quaternion::Euler(e), composed));
        EXPECT_TRUE(SameRotation(Quaternion::Euler(e.x, e.y, e.z), composed));
    }
}

TEST(Quaternion, EulerAnglesRoundTrip) {
    for (const Vector3& e : kEulerSamples) {
        SCOPED_TRACE(testing::Message() << e);
        const Quaternion q = Quaternion::Euler(e);
        const Vector3 back = q.eulerAngles();
        // Angles come back in the half-open range from 0 to 360, so a pitch of -35 returns as 325.
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            EXPECT_LT(back[i], 360.0f);
        }
        // Always the same orientation.
        EXPECT_TRUE(SameRotation(Quaternion::Euler(back), q, 0.05f));
        // With pitch inside +-90 the decomposition is unique, so the angles come back too.
        if (std::fabs(Mathf::DeltaAngle(0, e.x)) < 89.0f) {
            // The comparison goes through DeltaAngle because 325 and -35 are the same angle. The
            // sample with pitch -89 is left out by the strict bound above, as it is too close to
            // straight up.
            for (int i = 0; i < 3; ++i) EXPECT_NEAR(Mathf::DeltaAngle(back[i], e[i]), 0.0f, 0.02f);
        }
    }
    // Looking straight up or down: yaw survives, orientation survives.
    for (float pitch : {90.0f, -90.0f}) {
        // At a pitch of 90 degrees yaw and roll turn about the same line, so many pairs describe
        // one orientation. The test therefore compares the orientation and the pitch.
        const Quaternion q = Quaternion::Euler(pitch, 30, 0);
        const Vector3 back = q.eulerAngles();
        EXPECT_TRUE(SameRotation(Quaternion::Euler(back), q, 0.1f)) << pitch;
        EXPECT_NEAR(Mathf::DeltaAngle(back.x, pitch), 0.0f, 0.1f);
    }
    EXPECT_EQ(Quaternion::identity().eulerAngles(), Vector3::zero());
}

TEST(Quaternion, LookRotationRoundTrip) {
    const Vector3 forwards[] = {
        {0, 0, 1}, {1, 0, 0},  {0, 0, -1},    {-1, 0, 0}, {1, 2, 3},     {-0.2f, -0.9f, 0.4f},
        {0, 1, 0}, {0, -1, 0}, {0, 3, 1e-3f}, {5, 0, -5}, {0.01f, 0, 0},
    };
    // Up is not always vertical here, and some pairs are parallel, such as forward (0, 1, 0) with
    // the usual up. The function must then choose an up of its own.
    const Vector3 ups[] = {Vector3::up(), {0.2f, 1, 0.1f}, Vector3::right(), Vector3::forward()};
    for (const Vector3& up : ups) {
        for (const Vector3& f : forwards) {
            SCOPED_TRACE(testing::Message() << "forward " << f << " up " << up);
            const Quaternion q = Quaternion::LookRotation(f, up);
            EXPECT_NEAR(Length(q), 1.0f, 1e-5f);
            // This holds for parallel pairs too: forward is met exactly, and up is what gives way.
            EXPECT_TRUE(Near(q * Vector3::forward(), f.normalized()));
            const Vector3 newUp = q * Vector3::up();
            EXPECT_NEAR(Vector3::Dot(newUp, f.normalized()), 0.0f, 1e-4f);
            // Unless up is parallel to forward, up stays on the side of the requested up and the
            // new right stays level with respect to it.
            if (Vector3::Cross(up.normalized(), f.normalized()).magnitude() > 1e-3f) {
                // Near-parallel pairs are skipped by the condition above. Forward (0, 3, 0.001)
                // against straight up gives a cross product of about 0.0003, below the limit of
                // 0.001.
                EXPECT_GT(Vector3::Dot(newUp, up), 0.0f);
                EXPECT_NEAR(Vector3::Dot(q * Vector3::right(), up.normalized()), 0.0f, 1e-4f);
            }
        }
    }
    // Identity cases.
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::forward()), Quaternion::identity()));
    // A zero direction gives no heading, so the result is the identity and not a quaternion of
    // NaNs.
    EXPECT_EQ(Quaternion::LookRotation(Vector3::zero()), Quaternion::identity());
    // Looking right is a yaw of 90.
    EXPECT_TRUE(
        SameRotation(Quaternion::LookRotation(Vector3::right()), Quaternion::Euler(0, 90, 0)));
    // Every Euler orientation is recovered from its own forward and up.
    for (const Vector3& e : kEulerSamples) {
        // Forward and up together fix an orientation completely, so the roll has to come back as
        // well.
        const Quaternion q = Quaternion::Euler(e);
        EXPECT_TRUE(SameRotation(
            Quaternion::LookRotation(q * Vector3::forward(), q * Vector3::up()), q, 0.02f))
            << e;
    }
}

TEST(Quaternion, AngleInverseAndNormalize) {
    struct Case {
        float degrees;
        Vector3 axis;
        float expected;
    };
    // The angle is the shortest one and has no sign, so a turn of 270 is reported as 90, 359 as 1
    // and -30 as 30.
    const Case cases[] = {
        {0, {0, 1, 0}, 0},    {30, {0, 1, 0}, 30}, {-30, {1, 0, 0}, 30},      {180, {1, 2, 3}, 180},
        {270, {0, 0, 1}, 90}, {359, {0, 1, 0}, 1}, {0.01f, {0, 1, 0}, 0.01f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        const Quaternion a = Quaternion::Euler(10, 20, 30);
        // Both rotations share a, so the angle between them is that of the extra turn alone,
        // whatever a is.
        const Quaternion b = Quaternion::AngleAxis(c.degrees, c.axis) * a;
        EXPECT_NEAR(Quaternion::Angle(a, b), c.expected, 2e-3f);
        EXPECT_NEAR(Quaternion::Angle(b, a), c.expected, 2e-3f);
    }
    const Quaternion q = Quaternion::Euler(-35, 170, 5);
    const Quaternion neg{-q.x, -q.y, -q.z, -q.w};
    EXPECT_NEAR(Quaternion::Angle(q, neg), 0.0f, 1e-3f);  // the same orientation
    EXPECT_NEAR(Quaternion::Angle(q, q), 0.0f, 1e-3f);

    EXPECT_TRUE(SameRotation(q * Quaternion::Inverse(q), Quaternion::identity()));
    EXPECT_TRUE(SameRotation(Quaternion::Inverse(q) * q, Quaternion::identity()));
    const Vector3 v{1, -2, 3};
    // Rotating and then applying the inverse returns the vector, with the inverse on the left
    // because it acts last.
    EXPECT_TRUE(Near(Quaternion::Inverse(q) * (q * v), v));

    const Quaternion big{0, 3, 0, 4};
    const Quaternion n = big.normalized();
    EXPECT_NEAR(Length(n), 1.0f, 1e-6f);
    // The length is 5, so y becomes 3 / 5.
    EXPECT_FLOAT_EQ(n.y, 0.6f);
    // A quaternion of zeros cannot be scaled to length 1, and the identity stands in for it.
    EXPECT_EQ(Quaternion(0, 0, 0, 0).normalized(), Quaternion::identity());
    // The equality operator tells q and -q apart although Angle calls them the same orientation,
    // so orientations should be compared by angle.
    EXPECT_NE(Quaternion(0, 0, 0, 1), Quaternion(0, 0, 0, -1));  // exact compare
}

TEST(Quaternion, SlerpEndpointsSpeedAndShortestPath) {
    // The nearly equal and the equal pair matter because the Slerp formula divides by the sine of
    // the angle, which goes to zero there.
    const Quaternion pairs[][2] = {
        {Quaternion::identity(), Quaternion::Euler(0, 90, 0)},
        {Quaternion::Euler(10, 20, 30), Quaternion::Euler(-40, 200, 10)},
        {Quaternion::Euler(0, 0, 0), Quaternion::Euler(0, 170, 0)},
        {Quaternion::Euler(5, 5, 5), Quaternion::Euler(5.01f, 5, 5)},  // nearly equal
        {Quaternion::Euler(5, 5, 5), Quaternion::Euler(5, 5, 5)},      // equal
    };
    for (const auto& p : pairs) {
        const Quaternion a = p[0], b = p[1];
        const float total = Quaternion::Angle(a, b);
        SCOPED_TRACE(total);
        EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 0), a));
        EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 1), b));
        EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, -2), a));  // clamped
        EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 5), b));
        EXPECT_TRUE(SameRotation(Quaternion::Lerp(a, b, 0), a));
        EXPECT_TRUE(SameRotation(Quaternion::Lerp(a, b, 1), b));
        for (float t : {0.1f, 0.25f, 0.5f, 0.9f}) {
            const Quaternion s = Quaternion::Slerp(a, b, t);
            EXPECT_NEAR(Length(s), 1.0f, 1e-5f);
            // Constant angular speed along one arc.
            EXPECT_NEAR(Quaternion::Angle(a, s), total * t, 0.02f) << t;
            EXPECT_NEAR(Quaternion::Angle(s, b), total * (1 - t), 0.02f) << t;
            const Quaternion l = Quaternion::Lerp(a, b, t);
            EXPECT_NEAR(Length(l), 1.0f, 1e-5f);
            // Lerp need not move at an even speed, so its angle is not compared with t. The two
            // parts adding up to the whole shows that it stays on the same arc.
            EXPECT_NEAR(Quaternion::Angle(a, l) + Quaternion::Angle(l, b), total, 0.02f) << t;
        }
    }
    // b written with the opposite sign is the same orientation; blending must still take the
    // 90 degree way round, not the 270 degree one.
    const Quaternion a = Quaternion::identity();
    const Quaternion b = Quaternion::Euler(0, 90, 0);
    const Quaternion negB{-b.x, -b.y, -b.z, -b.w};
    // Both signs of b must give a yaw of 45 halfway. Without flipping the sign when the dot
    // product is negative, the second target would be reached the long way round.
    for (const Quaternion& target : {b, negB}) {
        EXPECT_TRUE(Near(Quaternion::Slerp(a, target, 0.5f) * Vector3::forward(),
                         Quaternion::Euler(0, 45, 0) * Vector3::forward()));
        EXPECT_TRUE(Near(Quaternion::Lerp(a, target, 0.5f) * Vector3::forward(),
                         Quaternion::Euler(0, 45, 0) * Vector3::forward()));
    }
}

TEST(Quaternion, RotateTowardsStepsAndLandsExactly) {
    const Quaternion from = Quaternion::Euler(0, 0, 0);
    const Quaternion to = Quaternion::Euler(0, 100, 0);
    // Of the 100 degrees between the two, 30 are covered and 70 remain.
    const Quaternion step = Quaternion::RotateTowards(from, to, 30);
    EXPECT_NEAR(Quaternion::Angle(from, step), 30, 0.01f);
    EXPECT_NEAR(Quaternion::Angle(step, to), 70, 0.01f);
    // When the step reaches the goal, the goal itself is returned, so an exact comparison can end
    // a loop like the one below.
    EXPECT_EQ(Quaternion::RotateTowards(from, to, 100), to);
    EXPECT_EQ(Quaternion::RotateTowards(from, to, 1000), to);

    Quaternion q = Quaternion::Euler(80, -120, 200);
    const Quaternion goal = Quaternion::Euler(-10, 30, 5);
    int steps = 0;
    // The step limit keeps a function that never quite reaches the goal from hanging the test.
    while (q != goal && steps < 1000) {
        q = Quaternion::RotateTowards(q, goal, 5);
        ++steps;
    }
    EXPECT_EQ(q, goal);
    // Two orientations are at most 180 degrees apart, which takes 36 steps of 5, and one more is
    // allowed for rounding.
    EXPECT_LE(steps, 37);  // at most 180 degrees away, 5 per step, plus rounding
}

// ---------------------------------------------------------------------------------------------
// Matrices

TEST(Matrix4, TrsAgreesWithQuaternionRotation) {
    const Vector3 points[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1.5f, -2, 3}};
    // Uneven and mirrored scales are included, because a scale applied after the rotation would go
    // unnoticed with equal factors.
    const Vector3 scales[] = {{1, 1, 1}, {2, 3, 4}, {-1, 1, 0.5f}};
    const Vector3 t{4, -5, 6};
    for (const Vector3& e : kEulerSamples) {
        const Quaternion q = Quaternion::Euler(e);
        for (const Vector3& s : scales) {
            const Matrix4 m = Matrix4::TRS(t, q, s);
            for (const Vector3& p : points) {
                // The point is scaled first, then rotated, then moved. MultiplyVector on the next
                // line leaves out the move, as suits directions.
                ASSERT_TRUE(Near(m.MultiplyPoint(p), t + q * Vector3::Scale(s, p))) << e;
                ASSERT_TRUE(Near(m.MultiplyVector(p), q * Vector3::Scale(s, p)));
            }
        }
    }
    // Column-major: translation sits in the last column.
    const Matrix4 m = Matrix4::TRS({7, 8, 9}, Quaternion::identity(), Vector3::one());
    // Code that passes the 16 floats on to a graphics API depends on this layout, with x, y and z
    // of the translation at 12, 13 and 14.
    EXPECT_EQ(m.m[12], 7);
    EXPECT_EQ(m.m[13], 8);
    EXPECT_EQ(m.m[14], 9);
    EXPECT_EQ(m.m[15], 1);
    EXPECT_TRUE(
        NearMatrix(Matrix4::TRS({}, Quaternion::identity(), Vector3::one()), Matrix4::identity()));
}

TEST(Matrix4, ProductAppliesRightOperandFirst) {
    const Matrix4 parent = Matrix4::TRS({10, 0, 0}, Quaternion::Euler(0, 90, 0), {2, 2, 2});
    // The child's origin (0, 0, 1) is doubled by the parent to (0, 0, 2), turned by the yaw to (2,
    // 0, 0) and moved by 10, which gives (12, 0, 0).
    const Matrix4 child = Matrix4::TRS({0, 0, 1}, Quaternion::Euler(30, 0, 0), {1, 1, 1});
    const Vector3 p{0.5f, 1, -1};
    EXPECT_TRUE(
        Near((parent * child).MultiplyPoint(p), parent.MultiplyPoint(child.MultiplyPoint(p))));
    // The child's origin sits one unit ahead of the parent, which faces right, at double scale.
    EXPECT_TRUE(Near((parent * child).MultiplyPoint({0, 0, 0}), {12, 0, 0}));
    EXPECT_TRUE(NearMatrix(Matrix4::identity() * parent, parent));
    EXPECT_TRUE(NearMatrix(parent * Matrix4::identity(), parent));
}

TEST(Matrix4, InverseUndoesTransforms) {
    std::vector<Matrix4> matrices;
    for (const Vector3& e : kEulerSamples)
        matrices.push_back(Matrix4::TRS({e.z, -e.x, 0.5f}, Quaternion::Euler(e), {1.5f, 0.5f, 2}));
    matrices.push_back(Matrix4::Perspective(60, 16.0f / 9, 0.1f, 100));
    matrices.push_back(Matrix4::Ortho(-4, 4, -3, 3, 0.5f, 50));
    matrices.push_back(Matrix4::LookAt({1, 2, 3}, {0, 0, 0}, Vector3::up()));
    Matrix4 general;  // no structure at all
    // The bottom row of this matrix is not 0, 0, 0, 1, so an inverse that takes a shortcut for
    // plain transforms would fail on it.
    const float values[16] = {2, 1, -1, 3, -1, 4, 2, -2, 0.5f, 1.5f, 3, 1, 1, -2, 1, 5};
    for (int i = 0; i < 16; ++i) general.m[i] = values[i];
    matrices.push_back(general);

    for (size_t i = 0; i < matrices.size(); ++i) {
        SCOPED_TRACE(i);
        const Matrix4& m = matrices[i];
        const Matrix4 inv = m.inverse();
        // Both orders are checked, with the inverse on the right and on the left.
        EXPECT_TRUE(NearMatrix(m * inv, Matrix4::identity(), 1e-4f));
        EXPECT_TRUE(NearMatrix(inv * m, Matrix4::identity(), 1e-4f));
    }
    const Matrix4 trs = Matrix4::TRS({1, 2, 3}, Quaternion::Euler(10, 20, 30), {2, 3, 4});
    const Vector3 p{-3, 0.5f, 8};
    EXPECT_TRUE(Near(trs.inverse().MultiplyPoint(trs.MultiplyPoint(p)), p));
    // The rotation and the translation do not change the determinant, so it is the product of the
    // scales, 2 * 3 * 4 = 24.
    EXPECT_NEAR(trs.determinant(), 24.0f, 1e-3f);

    // A flat scale cannot be undone.
    const Matrix4 flat = Matrix4::TRS({1, 2, 3}, Quaternion::Euler(10, 20, 30), {1, 0, 1});
    // The determinant is zero, so there is no inverse. The result is the zero matrix, which a
    // caller can test for, and not a matrix of infinities.
    EXPECT_EQ(flat.inverse(), Matrix4::zero());
}

TEST(Matrix4, PerspectiveMapsFrustumToClipCube) {
    struct Case {
        float fov, aspect, zNear, zFar;
    };
    const Case cases[] = {{60, 16.0f / 9, 0.3f, 1000}, {90, 1, 1, 10}, {40, 0.5f, 0.01f, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "fov " << c.fov << " near " << c.zNear << " far " << c.zFar);
        const Matrix4 p = Matrix4::Perspective(c.fov, c.aspect, c.zNear, c.zFar);
        // The camera looks down -z, so a point at the near distance has a negative z. Near maps to
        // -1 and far to +1, after the division by w.
        EXPECT_NEAR(p.MultiplyPoint({0, 0, -c.zNear}).z, -1.0f, 1e-4f);
        EXPECT_NEAR(p.MultiplyPoint({0, 0, -c.zFar}).z, 1.0f, 1e-3f);
        // Depth grows with distance in between.
        const float mid = p.MultiplyPoint({0, 0, -(c.zNear + c.zFar) * 0.5f}).z;
        EXPECT_GT(mid, -1.0f);
        EXPECT_LT(mid, 1.0f);
        // The frustum's top and right edges land on +1.
        const float halfH = std::tan(c.fov * Mathf::Deg2Rad * 0.5f);
        for (float d : {c.zNear, c.zFar * 0.5f}) {
            const Vector3 corner = p.MultiplyPoint({halfH * c.aspect * d, halfH * d, -d});
            EXPECT_NEAR(corner.x, 1.0f, 1e-4f);
            EXPECT_NEAR(corner.y, 1.0f, 1e-4f);
        }
        // Points behind the camera get a negative w.
        EXPECT_GT(p(3, 2) * -c.zNear, 0.0f);
    }
}

TEST(Matrix4, OrthoMapsBoxToClipCube) {
    const Matrix4 o = Matrix4::Ortho(-4, 6, -1, 3, 0.5f, 20);
    EXPECT_TRUE(Near(o.MultiplyPoint({-4, -1, -0.5f}), {-1, -1, -1}));
    EXPECT_TRUE(Near(o.MultiplyPoint({6, 3, -20}), {1, 1, 1}));
    // The middle of the box maps to the origin: (-4 + 6) / 2 = 1, (-1 + 3) / 2 = 1 and (0.5 + 20)
    // / 2 = 10.25.
    EXPECT_TRUE(Near(o.MultiplyPoint({1, 1, -10.25f}), {0, 0, 0}));
}

TEST(Matrix4, LookAtBuildsViewLookingDownNegativeZ) {
    struct Case {
        Vector3 eye, target, up;
    };
    // In the last row up is parallel to the view direction, so LookAt has to pick another up, and
    // it has to agree with the one LookRotation picks, because the checks below compare the two.
    const Case cases[] = {
        {{0, 0, -5}, {0, 0, 0}, Vector3::up()},
        {{3, 4, 5}, {-1, 0, 2}, Vector3::up()},
        {{0, 10, 0}, {0, 0, 0}, Vector3::forward()},  // top-down camera
        {{0, 10, 0}, {0, 0, 0}, Vector3::up()},       // up parallel to the view direction
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "eye " << c.eye << " target " << c.target);
        const Matrix4 view = Matrix4::LookAt(c.eye, c.target, c.up);
        const float dist = Vector3::Distance(c.eye, c.target);
        EXPECT_TRUE(Near(view.MultiplyPoint(c.eye), Vector3::zero()));
        // A view matrix moves and turns but does not scale, so the target keeps its distance and
        // lies straight ahead on -z.
        EXPECT_TRUE(Near(view.MultiplyPoint(c.target), {0, 0, -dist}));
        // The camera's own axes: right -> +x, up -> +y, facing -> -z.
        const Quaternion q = Quaternion::LookRotation(c.target - c.eye, c.up);
        EXPECT_TRUE(Near(view.MultiplyVector(q * Vector3::right()), {1, 0, 0}));
        EXPECT_TRUE(Near(view.MultiplyVector(q * Vector3::up()), {0, 1, 0}));
        // Same as the inverse of the camera's placement, with z flipped into view space.
        const Matrix4 placement = Matrix4::TRS(c.eye, q, Vector3::one());
        EXPECT_TRUE(NearMatrix(view, Matrix4::Scale({1, 1, -1}) * placement.inverse()));
    }
    // A point to the right of a forward-facing camera is on the right of the view.
    const Matrix4 view = Matrix4::LookAt({0, 0, 0}, {0, 0, 1}, Vector3::up());
    EXPECT_GT(view.MultiplyPoint({1, 0, 5}).x, 0.0f);
    EXPECT_GT(view.MultiplyPoint({0, 1, 5}).y, 0.0f);
    // And lands on the right half of the screen through a projection.
    const Matrix4 clip = Matrix4::Perspective(60, 1, 0.1f, 100) * view;
    const Vector3 ndc = clip.MultiplyPoint({1, 0, 5});
    EXPECT_GT(ndc.x, 0.0f);
    EXPECT_GT(ndc.z, -1.0f);
    EXPECT_LT(ndc.z, 1.0f);
}

// ---------------------------------------------------------------------------------------------
// Colours and rectangles

TEST(Color, ConstantsAndLerp) {
    EXPECT_EQ(Color::clear(), Color(0, 0, 0, 0));
    EXPECT_EQ(Color::black(), Color(0, 0, 0));
    // The constructor with three values makes an opaque colour.
    EXPECT_EQ(Color(0.2f, 0.3f, 0.4f).a, 1.0f);
    EXPECT_EQ(Color::white(), Color(1, 1, 1, 1));
    EXPECT_EQ(Color::gray(), Color(0.5f, 0.5f, 0.5f, 1));
    EXPECT_NE(Color::red(), Color::green());
    EXPECT_NE(Color::blue(), Color::yellow());

    const Color a = Color::red(), b{0, 0.5f, 1, 0};
    EXPECT_EQ(Color::Lerp(a, b, 0), a);
    EXPECT_EQ(Color::Lerp(a, b, 1), b);
    EXPECT_EQ(Color::Lerp(a, b, -1), a);
    EXPECT_EQ(Color::Lerp(a, b, 2), b);
    // Alpha is blended like the other channels. Red (1, 0, 0, 1) and (0, 0.5, 1, 0) meet at (0.5,
    // 0.25, 0.5, 0.5), values a float holds exactly, so the comparison can be exact.
    EXPECT_EQ(Color::Lerp(a, b, 0.5f), Color(0.5f, 0.25f, 0.5f, 0.5f));
}

TEST(Rect, ContainsIncludesMinEdgesOnly) {
    struct Case {
        Rect r;
        Vector2 p;
        bool inside;
    };
    // The lower edges belong to the rectangle and the upper ones do not, so one without size
    // contains nothing, not even its own corner. A negative size reaches backwards: from 10 with
    // size -4 the span is 6 to 10, and 8 lies inside.
    const Case cases[] = {
        {{0, 0, 10, 5}, {5, 2}, true},       {{0, 0, 10, 5}, {0, 0}, true},
        {{0, 0, 10, 5}, {10, 2}, false},     {{0, 0, 10, 5}, {5, 5}, false},
        {{0, 0, 10, 5}, {-0.01f, 2}, false}, {{0, 0, 10, 5}, {11, 6}, false},
        {{-5, -5, 2, 2}, {-4, -4}, true},    {{10, 10, -4, -4}, {8, 8}, true},  // negative size
        {{0, 0, 0, 0}, {0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.r << " point " << c.p);
        EXPECT_EQ(c.r.Contains(c.p), c.inside);
    }
    // Neighbours sharing an edge never both claim a point on it.
    const Rect left{0, 0, 5, 5}, right{5, 0, 5, 5};
    const Vector2 onEdge{5, 2};
    // The two answers must differ, so the shared edge belongs to exactly one side. The left
    // rectangle ends before x = 5 and the right one starts with it, which keeps a touch on the
    // edge from reaching both or neither.
    EXPECT_NE(left.Contains(onEdge), right.Contains(onEdge));
}

}  // namespace
