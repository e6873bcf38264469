// Physics cost of a battle: soldiers that walk and animate every frame (a moved static
// capsule and three kinematic body parts joined by two joints each), arrows in flight, dead
// soldiers' ragdolls and the pointer and camera rays of a frame, on a flat height grid.
//
//   physics_bench --benchmark_filter=BattleStep      one physics step, N soldiers per side
//   physics_bench --benchmark_filter=Raycast         one ray among the crowd
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/Physics.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace vx;

// The battle's layers and what meets what.
constexpr int kSoldier = 8, kBodyPart = 9, kProjectile = 10;

void SetBattleLayers(PhysicsWorld& w) {
    w.SetLayerCollision(kProjectile, kSoldier, false);
    w.SetLayerCollision(kProjectile, kProjectile, false);
    w.SetLayerCollision(kSoldier, kBodyPart, false);
    w.SetLayerCollision(kSoldier, kSoldier, false);
    w.SetLayerCollision(kBodyPart, kBodyPart, false);
}

struct Soldier {
    GameObject* root;
    GameObject* hips;
    GameObject* chest;
    Vec3 velocity;
};

Rigidbody* KinematicPart(GameObject* part) {
    part->SetLayer(kBodyPart);
    auto* rb = part->AddComponent<Rigidbody>();
    rb->SetKinematic(true);
    rb->SetUseGravity(false);
    return rb;
}

class Battle {
public:
    explicit Battle(int perSide, int ragdolls = 0) {
        Log::SetQuiet(true);
        scene_.MakeCurrent();
        world_ = &scene_.GetOrCreateSystem<PhysicsWorld>();
        SetBattleLayers(*world_);

        const int res = 65;
        std::vector<float> heights(size_t(res * res), 0.0f);
        GameObject* ground = scene_.CreateObject("Terrain");
        ground->GetTransform().SetPosition(Vec3(-200, 0, -200));
        ground->AddComponent<TerrainCollider>()->SetHeightfield(res, Vec3(400, 10, 400), heights.data());

        // Two armies in ranks 1.8 m apart, facing each other across 20 m.
        const int columns = std::max(1, int(std::sqrt(float(perSide)) * 2.0f));
        for (int side = 0; side < 2; ++side)
            for (int i = 0; i < perSide; ++i) {
                float x = (side == 0 ? -10.0f : 10.0f) + (side == 0 ? -1.0f : 1.0f) * float(i / columns) * 1.8f;
                float z = (float(i % columns) - float(columns) * 0.5f) * 1.8f;
                soldiers_.push_back(MakeSoldier(Vec3(x, 0, z), Vec3(side == 0 ? 1.5f : -1.5f, 0, 0)));
            }
        for (int i = 0; i < ragdolls; ++i) MakeRagdoll(Vec3(float(i % 20) * 2.0f - 20.0f, 0.3f, 40.0f + float(i / 20) * 2.0f));
        world_->SyncTransforms();
    }

    // One frame's worth of game-side motion, then one physics step.
    void Frame() {
        ++frame_;
        const float dt = 0.02f;
        float swing = std::sin(float(frame_) * 0.3f) * 20.0f;
        for (Soldier& s : soldiers_) {
            Transform& t = s.root->GetTransform();
            t.SetPosition(t.GetPosition() + s.velocity * dt);
            s.hips->GetTransform().SetLocalRotation(Euler(0, swing, 0));
            s.chest->GetTransform().SetLocalRotation(Euler(swing * 0.5f, 0, 0));
        }
        // A volley every half second: twenty arrows leave the first rank of each side.
        if (frame_ % 25 == 1)
            for (int i = 0; i < 20 && i < int(soldiers_.size()); ++i) FireArrow(soldiers_[size_t(i) * 7 % soldiers_.size()]);
        world_->FixedStep(dt);
        // The frame's pointer and camera rays.
        RaycastHit hit;
        for (int i = 0; i < 4; ++i)
            world_->Raycast(Vec3(float(i) * 3.0f, 30, -5), Vec3(0.1f, -1, 0.2f), 100.0f, kDefaultRaycastLayers, &hit);
        world_->Raycast(Vec3(0, 1, -100), Vec3(0, 0, 1), 200.0f, 1u << kBodyPart, &hit);
        // Spent arrows are cleared away.
        while (arrows_.size() > 200) {
            scene_.Destroy(arrows_.front());
            arrows_.erase(arrows_.begin());
        }
    }

    Scene& GetScene() { return scene_; }
    PhysicsWorld& World() { return *world_; }

private:
    Soldier MakeSoldier(Vec3 pos, Vec3 velocity) {
        Soldier s;
        s.root = scene_.CreateObject("Soldier");
        s.root->SetLayer(kSoldier);
        s.root->GetTransform().SetPosition(pos);
        auto* capsule = s.root->AddComponent<CapsuleCollider>();
        capsule->SetRadius(0.45f);
        capsule->SetHeight(2.2f);
        capsule->SetCenter(Vec3(0, 1.1f, 0));

        s.hips = scene_.CreateObject("Hips", s.root);
        s.hips->GetTransform().SetLocalPosition(Vec3(0, 1.05f, 0));
        KinematicPart(s.hips);
        s.hips->AddComponent<BoxCollider>()->SetSize(Vec3(0.42f, 0.3f, 0.26f));

        s.chest = scene_.CreateObject("Chest", s.hips);
        s.chest->GetTransform().SetLocalPosition(Vec3(0, 0.45f, 0));
        KinematicPart(s.chest);
        s.chest->AddComponent<BoxCollider>()->SetSize(Vec3(0.5f, 0.6f, 0.3f));
        s.chest->AddComponent<CharacterJoint>()->SetConnectedBody(s.hips->GetComponent<Rigidbody>());

        GameObject* head = scene_.CreateObject("Head", s.chest);
        head->GetTransform().SetLocalPosition(Vec3(0, 0.5f, 0));
        KinematicPart(head);
        head->AddComponent<SphereCollider>()->SetRadius(0.17f);
        head->AddComponent<CharacterJoint>()->SetConnectedBody(s.chest->GetComponent<Rigidbody>());
        s.velocity = velocity;
        return s;
    }

    // A fallen soldier: three dynamic parts joined together, lying on the ground.
    void MakeRagdoll(Vec3 pos) {
        GameObject* hips = scene_.CreateObject("DeadHips");
        hips->SetLayer(kBodyPart);
        hips->GetTransform().SetPosition(pos);
        hips->AddComponent<BoxCollider>()->SetSize(Vec3(0.42f, 0.3f, 0.26f));
        auto* rb = hips->AddComponent<Rigidbody>();
        rb->SetMass(12);
        GameObject* chest = scene_.CreateObject("DeadChest", hips);
        chest->SetLayer(kBodyPart);
        chest->GetTransform().SetLocalPosition(Vec3(0.45f, 0, 0));
        chest->AddComponent<BoxCollider>()->SetSize(Vec3(0.5f, 0.3f, 0.6f));
        chest->AddComponent<Rigidbody>()->SetMass(16);
        chest->AddComponent<CharacterJoint>()->SetConnectedBody(rb);
    }

    void FireArrow(const Soldier& from) {
        GameObject* a = scene_.CreateObject("Arrow");
        a->SetLayer(kProjectile);
        Vec3 dir = Normalize(from.velocity + Vec3(0, 1.0f, 0));
        a->GetTransform().SetPosition(from.root->GetTransform().GetPosition() + Vec3(0, 1.7f, 0));
        a->GetTransform().SetRotation(LookRotation(dir));
        auto* rb = a->AddComponent<Rigidbody>();
        rb->SetContinuousCollision(true);
        auto* box = a->AddComponent<BoxCollider>();
        box->SetSize(Vec3(0.06f, 0.06f, 0.8f));
        box->SetTrigger(true);
        rb->SetVelocity(dir * 25.0f);
        arrows_.push_back(a);
    }

    Scene scene_{"PhysicsBench"};
    PhysicsWorld* world_ = nullptr;
    std::vector<Soldier> soldiers_;
    std::vector<GameObject*> arrows_;
    int frame_ = 0;
};

void BM_BattleStep(benchmark::State& state) {
    auto battle = std::make_unique<Battle>(int(state.range(0)), 40);
    for (int i = 0; i < 30; ++i) battle->Frame();  // settle: pairs made, ragdolls asleep
    for (auto _ : state) {
        battle->Frame();
        state.PauseTiming();
        battle->GetScene().Step(0.0f);  // end of frame: deferred destroys (time stands still)
        state.ResumeTiming();
    }
    state.counters["colliders"] = battle->World().GetColliderCount();
    state.counters["bodies"] = battle->World().GetBodyCount();
}
BENCHMARK(BM_BattleStep)->Arg(300)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_Raycast(benchmark::State& state) {
    auto battle = std::make_unique<Battle>(int(state.range(0)));
    for (int i = 0; i < 30; ++i) battle->Frame();  // the armies on the move for a while
    RaycastHit hit;
    float x = 0.0f;
    for (auto _ : state) {
        x = x > 20.0f ? -20.0f : x + 0.37f;
        bool found = battle->World().Raycast(Vec3(x, 30, 0.5f), Vec3(0.05f, -1, 0.1f), 100.0f, kDefaultRaycastLayers, &hit);
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_Raycast)->Arg(1000)->Arg(5000);

}  // namespace

BENCHMARK_MAIN();
