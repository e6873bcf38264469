// The capsule character mover: ground, walls, ledges, slopes, and being met by others.
#include "tests/engine/physics/PhysicsFixture.h"

namespace vx::test {
namespace {

class MoverTest : public PhysicsTest {
protected:
    MoverTest() {
        Floor();
        player = Object("Player", Vec3(0, 1.0f, 0));  // capsule 2 m tall: feet at y = 0
        mover = player->AddComponent<CharacterController>();
    }
    // Moves for n physics steps at `velocity` m/s, pressed down as a walking character is.
    uint32_t Walk(Vec3 velocity, int n) {
        uint32_t all = 0;
        for (int i = 0; i < n; ++i) all |= mover->Move((velocity + Vec3(0, -5, 0)) * 0.02f);
        return all;
    }
    Vec3 Pos() { return player->GetTransform().GetPosition(); }

    GameObject* player;
    CharacterController* mover;
};

TEST_F(MoverTest, ReportsGroundOnlyWhenStandingOnIt) {
    EXPECT_FALSE(mover->IsGrounded());
    Walk(Vec3(0), 1);
    EXPECT_TRUE(mover->IsGrounded());
    // Standing on the floor, a skin's width above it.
    EXPECT_GE(Pos().y, 1.0f);
    EXPECT_LE(Pos().y, 1.0f + 2.0f * mover->GetSkinWidth());
    float ground = Pos().y;
    mover->Move(Vec3(0, 3, 0));  // a jump
    EXPECT_FALSE(mover->IsGrounded());
    EXPECT_NEAR(Pos().y, ground + 3.0f, 0.01f);
    for (int i = 0; i < 100 && !mover->IsGrounded(); ++i) mover->Move(Vec3(0, -0.17f, 0));
    EXPECT_TRUE(mover->IsGrounded());
    EXPECT_GE(Pos().y, 1.0f);
    EXPECT_LE(Pos().y, 1.0f + 2.0f * mover->GetSkinWidth());
}

TEST_F(MoverTest, SlidesAlongAWall) {
    StaticBox("Wall", Vec3(2.5f, 1, 0), Vec3(1, 4, 40));  // face at x = 2
    uint32_t flags = Walk(Vec3(5, 0, 5), 100);            // 10 m diagonally into the wall
    EXPECT_TRUE(flags & kCollisionSides);
    EXPECT_LE(Pos().x, 2.0f - 0.5f + 1e-3f);  // never inside the wall
    EXPECT_GT(Pos().x, 1.2f);                 // but right at it
    EXPECT_GT(Pos().z, 8.0f);                 // slid along it
    EXPECT_TRUE(mover->IsGrounded());
}

TEST_F(MoverTest, StepsOverSmallLedgesOnly) {
    StaticBox("Kerb", Vec3(0, 0.1f, 3), Vec3(4, 0.2f, 1));     // 0.2 m: below the 0.3 m step offset
    StaticBox("Wall", Vec3(10, 0.3f, 3), Vec3(4, 0.6f, 1));   // 0.6 m: too high
    Walk(Vec3(0, 0, 5), 60);
    EXPECT_GT(Pos().z, 5.0f);  // crossed the kerb
    EXPECT_TRUE(mover->IsGrounded());

    player->GetTransform().SetPosition(Vec3(10, 1, 0));
    Walk(Vec3(0, 0, 5), 60);
    EXPECT_LT(Pos().z, 2.5f - 0.5f + 0.01f);  // stopped at the high one
}

TEST_F(MoverTest, WalksUpGentleSlopesButNotSteepOnes) {
    auto ramp = [&](const std::string& name, Vec3 at, float degrees) {
        GameObject* r = Object(name, at);
        r->GetTransform().SetRotation(Euler(-degrees, 0, 0));  // rising toward +Z
        Box(r, Vec3(4, 0.2f, 20));
        return r;
    };
    ramp("Gentle", Vec3(0, 0, 10), 20);
    ramp("Steep", Vec3(10, 0, 10), 70);
    Walk(Vec3(0, 0, 6), 150);
    EXPECT_GT(Pos().y, 3.0f);  // climbed
    EXPECT_TRUE(mover->IsGrounded());

    player->GetTransform().SetPosition(Vec3(10, 1, 0));
    Walk(Vec3(0, 0, 6), 150);
    EXPECT_LT(Pos().y, 2.0f);  // stayed at the foot
}

TEST_F(MoverTest, SimpleMoveFallsWithGravity) {
    player->GetTransform().SetPosition(Vec3(0, 5, 0));
    bool grounded = false;
    for (int i = 0; i < 100 && !grounded; ++i) {
        scene.GetTime().deltaTime = 0.02f;
        grounded = mover->SimpleMove(Vec3(1, 50, 0));  // the Y of the speed is ignored
    }
    EXPECT_TRUE(grounded);
    EXPECT_GE(Pos().y, 1.0f);
    EXPECT_LE(Pos().y, 1.0f + 2.0f * mover->GetSkinWidth());
    EXPECT_GT(Pos().x, 0.5f);
}

TEST_F(MoverTest, OthersMeetTheMover) {
    RaycastHit hit;
    ASSERT_TRUE(World().Raycast(Vec3(0, 1, -5), Vec3(0, 0, 1), 10.0f, Layers::kAll, &hit));
    EXPECT_EQ(hit.gameObject, player);
    EXPECT_NEAR(hit.distance, 4.5f, 0.01f);
    mover->Move(Vec3(3, 0, 0));
    ASSERT_TRUE(World().Raycast(Vec3(3, 1, -5), Vec3(0, 0, 1), 10.0f, Layers::kAll, &hit));
    EXPECT_EQ(hit.gameObject, player);

    // A trigger walked into reports the mover.
    GameObject* zone = StaticBox("Zone", Vec3(6, 1, 0), Vec3(1, 2, 1));
    zone->GetComponent<Collider>()->SetTrigger(true);
    auto* rec = zone->AddComponent<EventRecorder>();
    for (int i = 0; i < 30; ++i) {
        mover->Move(Vec3(0.1f, -0.1f, 0));
        Steps(1);
    }
    EXPECT_EQ(rec->enters, std::vector<std::string>{"Player"});
}

}  // namespace
}  // namespace vx::test
