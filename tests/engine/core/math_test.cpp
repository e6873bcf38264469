// Angle conventions and the seedable random source.
#include "engine/core/Random.h"
#include "engine/math/Math.h"

#include <gtest/gtest.h>

namespace {

TEST(Math, YawTurnsForwardTowardRightAndPitchTipsItDown) {
    // Angles are in degrees, and a yaw of 90 carries +Z onto +X.
    vx::Vec3 f = vx::Euler(0, 90, 0) * vx::Vec3s::Forward;
    EXPECT_NEAR(f.x, 1.0f, 1e-5f);
    EXPECT_NEAR(f.z, 0.0f, 1e-5f);
    vx::Vec3 d = vx::Euler(30, 0, 0) * vx::Vec3s::Forward;
    EXPECT_LT(d.y, 0.0f);
}

TEST(Math, EulerRoundTripsThroughQuaternions) {
    const vx::Vec3 cases[] = {{0, 0, 0}, {10, 20, 30}, {350, 45, 0}, {0, 270, 15}, {80, 190, 300}};
    for (vx::Vec3 e : cases) {
        vx::Quat q = vx::Euler(e);
        // Compares rotations, not angle triples, because several triples describe one rotation:
        // 350 and -10 degrees of pitch are the same.
        vx::Quat back = vx::Euler(vx::ToEuler(q));
        EXPECT_LT(vx::Angle(q, back), 0.01f) << e.x << "," << e.y << "," << e.z;
    }
}

TEST(Math, LookRotationAndNlerpClampTheirInputs) {
    // The direction is not of unit length, and equal x and z give a yaw of 45.
    vx::Quat q = vx::LookRotation({1, 0, 1});
    EXPECT_NEAR(vx::ToEuler(q).y, 45.0f, 1e-3f);
    vx::Quat a = vx::Euler(0, 0, 0), b = vx::Euler(0, 90, 0);
    // A weight of 2 acts as 1 and -1 acts as 0, so the result never passes either end.
    EXPECT_LT(vx::Angle(vx::Nlerp(a, b, 2.0f), b), 1e-3f);
    EXPECT_LT(vx::Angle(vx::Nlerp(a, b, -1.0f), a), 1e-3f);
    // The shorter way across 360: +20, not -340.
    EXPECT_NEAR(vx::DeltaAngle(350, 10), 20.0f, 1e-4f);
}

TEST(Random, SameSeedSameSequenceAndRangesHonourTheirEnds) {
    vx::RandomSource a(42), b(42);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(a.NextU64(), b.NextU64());
    bool sawMin = false, sawTop = false;
    for (int i = 0; i < 2000; ++i) {
        int v = a.Range(3, 7);
        ASSERT_GE(v, 3);
        // The integer range leaves out its top, so 3 to 6 can come up; the float range may include
        // it.
        ASSERT_LT(v, 7);
        sawMin |= v == 3;
        sawTop |= v == 6;
        float f = a.Range(-1.0f, 1.0f);
        ASSERT_GE(f, -1.0f);
        ASSERT_LE(f, 1.0f);
    }
    EXPECT_TRUE(sawMin && sawTop);
    // An empty range returns its lower end.
    EXPECT_EQ(a.Range(5, 5), 5);
}

}  // namespace
