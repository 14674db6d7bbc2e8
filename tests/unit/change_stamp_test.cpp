// Change stamps: a transform moved in any way is seen by the physics at the next step, which
// passes over every collider that did not move.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "host/object.h"
#include "host/physics.h"
#include "host/sequence.h"
#include "runtime/physics/physics.h"
#include "world_fixture.h"

using namespace host;

namespace {

TEST(ChangeStamp, AMoveStampsTheTransformAndEverythingUnderItButNothingElse) {
    runtime::World world(vyktest::OneStepPerFrame());
    world.SetSceneSource([](int, const std::string&) { return true; });
    world.Boot();
    auto top = GameObject::Create("Top");
    auto mid = vyktest::Child(top, "Mid");
    auto leaf = vyktest::Child(mid, "Leaf");
    auto other = GameObject::Create("Other");
    const uint64_t since = Transform::TakeStamp();
    for (auto* g : {top.get(), mid.get(), leaf.get(), other.get()})
        EXPECT_FALSE(g->transform().ChangedSince(since)) << g->name();

    mid->transform().setLocalPosition({1, 0, 0});
    EXPECT_FALSE(top->transform().ChangedSince(since));
    EXPECT_TRUE(mid->transform().ChangedSince(since));
    EXPECT_TRUE(leaf->transform().ChangedSince(since));
    EXPECT_FALSE(other->transform().ChangedSince(since));

    // A second move before the next reading, higher up, still reaches the whole subtree.
    top->transform().Rotate({0, 90, 0});
    EXPECT_TRUE(top->transform().ChangedSince(since));
    const uint64_t later = Transform::TakeStamp();
    for (auto* g : {top.get(), mid.get(), leaf.get()})
        EXPECT_FALSE(g->transform().ChangedSince(later)) << g->name();

    // Reparented: the object and what hangs from it, not its old or new parent.
    leaf->transform().SetParent(&other->transform());
    EXPECT_TRUE(leaf->transform().ChangedSince(later));
    EXPECT_FALSE(other->transform().ChangedSince(later));
    EXPECT_FALSE(mid->transform().ChangedSince(later));

    // A new layer counts: it changes what the collider may touch.
    const uint64_t third = Transform::TakeStamp();
    other->setLayer(other->layer());
    EXPECT_FALSE(other->transform().ChangedSince(third));
    other->setLayer(5);
    EXPECT_TRUE(other->transform().ChangedSince(third));
    EXPECT_TRUE(leaf->transform().ChangedSince(third));
}

// A new object right on its parent (local placement zero).
Ref<GameObject> Under(const Ref<GameObject>& parent, const std::string& name) {
    auto g = GameObject::Create(name);
    g->transform().SetParent(&parent->transform(), false);
    return g;
}

// Moves a transform along over a few frames, as a scripted animation would.
struct Slide final : Component {
    Transform* target = nullptr;
    Sequence Run() {
        for (int i = 0; i < 5; ++i) {
            target->setLocalPosition(target->localPosition() + Vector3(0.5f, 0, 0));
            co_await NextFrame();
        }
    }
};

// A scene of crates three levels deep under a block, as the city hangs them, a body resting on
// one with a trigger on a child of the body, and a free crate under no parent.
class MovedIsSeen : public vyktest::WorldTest {
  protected:
    MovedIsSeen() : WorldTest(vyktest::OneStepPerFrame()) {}
    void SetUp() override {
        world().Boot();
        auto ground = GameObject::Create("Ground");
        ground->transform().setPosition({0, -0.5f, 0});
        ground->AddComponent<BoxCollider>()->size = {100, 1, 100};
        block = GameObject::Create("Block");
        block->transform().setPosition({10, 0, 0});
        row = Under(block, "Row");
        crate = Under(row, "Crate");
        crate->transform().setLocalPosition({0, 0.5f, 0});
        crate->AddComponent<BoxCollider>();
        loose = GameObject::Create("Loose");
        loose->transform().setPosition({-10, 0.5f, 0});
        loose->AddComponent<BoxCollider>();
        elsewhere = GameObject::Create("Elsewhere");
        elsewhere->transform().setPosition({0, 0, 20});
        body = GameObject::Create("Body");
        body->transform().setPosition({0, 0.5f, 0});
        body->AddComponent<BoxCollider>();
        rb = body->AddComponent<Rigidbody>();
        sensor = Under(body, "Sensor");
        sensor->transform().setLocalPosition({0, 1, 0});
        auto t = sensor->AddComponent<SphereCollider>();
        t->isTrigger = true;
        t->radius = 0.25f;
        // Settled: the body asleep, the world at rest.
        world().RunFrames(150);
        physics = world().Get<runtime::PhysicsWorld>();
    }
    // The collider of `g` is found by a ray straight down onto `at`.
    bool FoundAt(const Ref<GameObject>& g, Vector3 at) {
        RaycastHit hit;
        if (!host::Physics::Raycast(at + Vector3(0, 5, 0), Vector3::down(), hit, 10,
                                    LayerMask::Everything(), true))
            return false;
        return &hit.collider->gameObject() == g.get();
    }

  public:
    Ref<GameObject> block, row, crate, loose, elsewhere, body, sensor;
    Ref<Rigidbody> rb;
    runtime::PhysicsWorld* physics = nullptr;
};

struct MoveCase {
    const char* name;
    std::function<void(MovedIsSeen&)> move;
    // Whose collider should now be where, and who, looking from above.
    std::function<Ref<GameObject>(MovedIsSeen&)> who;
    Vector3 where;
    bool atOnce = true;  // there after the first step (not moved over several)
};
void PrintTo(const MoveCase& c, std::ostream* os) {
    *os << c.name;
}

TEST_F(MovedIsSeen, TheSceneSettlesWithEveryColliderInPlace) {
    ASSERT_TRUE(physics->Misplaced().empty());
    ASSERT_TRUE(rb->IsSleeping());
    ASSERT_TRUE(FoundAt(crate, {10, 0, 0}));
}

const MoveCase kMoves[] = {
    {"script sets the collider's own position",
     [](MovedIsSeen& t) {
         t.loose->transform().setPosition({-12, 0.5f, 0});
     },
     [](MovedIsSeen& t) { return t.loose; },
     {-12, 0, 0}},
    {"script moves the block two levels up",
     [](MovedIsSeen& t) {
         t.block->transform().setPosition({14, 0, 0});
     },
     [](MovedIsSeen& t) { return t.crate; },
     {14, 0, 0}},
    {"script turns the row in the middle",
     [](MovedIsSeen& t) {
         t.crate->transform().setLocalPosition({0, 0.5f, 3});
         t.row->transform().setLocalRotation(Quaternion::Euler({0, 90, 0}));
     },
     [](MovedIsSeen& t) { return t.crate; },
     {13, 0, 0}},
    {"script scales the block",
     [](MovedIsSeen& t) {
         t.crate->transform().setLocalPosition({2, 0.5f, 0});
         t.block->transform().setLocalScale({2, 1, 1});
     },
     [](MovedIsSeen& t) { return t.crate; },
     {14, 0, 0}},
    {"reparented, its local placement kept",
     [](MovedIsSeen& t) { t.crate->transform().SetParent(&t.elsewhere->transform(), false); },
     [](MovedIsSeen& t) { return t.crate; },
     {0, 0, 20}},
    {"the row reparented, its world placement kept, then the new parent moved",
     [](MovedIsSeen& t) {
         t.row->transform().SetParent(&t.elsewhere->transform(), true);
         t.elsewhere->transform().setPosition({0, 0, 25});
     },
     [](MovedIsSeen& t) { return t.crate; },
     {10, 0, 5}},
    {"a sequence slides the block over frames",
     [](MovedIsSeen& t) {
         auto s = t.block->AddComponent<Slide>();
         s->target = &t.block->transform();
         s->StartSequence(s->Run());
     },
     [](MovedIsSeen& t) { return t.crate; },
     {12.5f, 0, 0},
     false},
    {"the physics moves the body, its trigger child with it",
     [](MovedIsSeen& t) {
         t.rb->velocity = {0, 0, 10};
     },
     [](MovedIsSeen& t) { return t.sensor; },
     {0, 0, 0},
     false},
};

class MovedIsSeenAfter : public MovedIsSeen, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(MovedIsSeenAfter, TheNextStep) {
    const MoveCase& c = GetParam();
    ASSERT_TRUE(physics->Misplaced().empty());
    const Vector3 bodyBefore = body->transform().position();
    c.move(*this);
    // Frame by frame, the stamps against the full walk of every collider's parents.
    for (int frame = 0; frame < 8; ++frame) {
        world().RunFrames(1);
        if (frame == 0 && c.atOnce) {
            EXPECT_TRUE(FoundAt(c.who(*this), c.where)) << "at once";
        }
        const auto wrong = physics->Misplaced();
        EXPECT_TRUE(wrong.empty()) << "frame " << frame << ": "
                                   << (wrong.empty() ? "" : wrong.front()->gameObject().path());
    }
    const Ref<GameObject> who = c.who(*this);
    if (who == sensor) {
        // Where the body went, one unit up.
        const Vector3 now = body->transform().position();
        EXPECT_GT((now - bodyBefore).magnitude(), 0.5f);
        EXPECT_TRUE(FoundAt(sensor, {now.x, 0, now.z}));
    } else {
        EXPECT_TRUE(FoundAt(who, c.where)) << "looking at " << c.where.x << "," << c.where.z;
    }
}

INSTANTIATE_TEST_SUITE_P(Moves, MovedIsSeenAfter, ::testing::ValuesIn(kMoves),
                         [](const ::testing::TestParamInfo<MoveCase>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                             return name;
                         });

}  // namespace
