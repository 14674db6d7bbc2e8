// Change stamps: a transform moved in any way, or a collider's settings changed in any way, is
// seen by the physics at the next step, which passes over every collider that did not change.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "host/object.h"
#include "host/physics.h"
#include "host/registry.h"
#include "host/sequence.h"
#include "runtime/physics/physics.h"
#include "world_fixture.h"

using namespace host;

namespace {

// A transform keeps its world matrix while its stamp stands: whatever moves it or one above it,
// read after a stamp reading or before the next, shows in where a leaf is at once.
TEST(ChangeStamp, TheKeptWorldMatrixFollowsEveryMoveAboveIt) {
    struct Case {
        const char* name;
        std::function<void(GameObject& top, GameObject& mid, GameObject& other)> change;
        Vector3 leaf;  // where the leaf is afterwards
    };
    const std::vector<Case> cases = {
        {"the leaf's parent moved",
         [](GameObject&, GameObject& m, GameObject&) {
             m.transform().setLocalPosition({2, 0, 0});
         },
         {3, 1, 0}},
        {"the top turned",
         [](GameObject& t, GameObject&, GameObject&) {
             t.transform().setLocalRotation(Quaternion::Euler(0, 0, 90));
         },
         {0, 1, 0}},
        {"the top scaled",
         [](GameObject& t, GameObject&, GameObject&) {
             t.transform().setLocalScale({2, 2, 2});
         },
         {3, 2, 0}},
        {"the leaf's parent put under another",
         [](GameObject&, GameObject& m, GameObject& o) {
             m.transform().SetParent(&o.transform(), false);
         },
         {11, 1, 0}},
    };
    for (const Case& c : cases) {
        for (bool readFirst : {false, true}) {
            runtime::World world(vyktest::OneStepPerFrame());
            world.SetSceneSource([](int, const std::string&) { return true; });
            world.Boot();
            auto top = GameObject::Create("Top");
            top->transform().setLocalPosition({1, 0, 0});
            auto mid = vyktest::Child(top, "Mid");
            mid->transform().setLocalPosition({1, 0, 0});
            auto leaf = vyktest::Child(mid, "Leaf");
            leaf->transform().setLocalPosition({0, 1, 0});
            auto other = GameObject::Create("Other");
            other->transform().setLocalPosition({10, 0, 0});
            // Read once in the same stamp as the set-up, once after a reading (kept from then).
            if (readFirst) Transform::TakeStamp();
            EXPECT_EQ(leaf->transform().position(), Vector3(2, 1, 0)) << c.name;
            c.change(*top, *mid, *other);
            const Vector3 at = leaf->transform().position();
            EXPECT_NEAR(at.x, c.leaf.x, 1e-5f) << c.name << (readFirst ? ", kept" : "");
            EXPECT_NEAR(at.y, c.leaf.y, 1e-5f) << c.name << (readFirst ? ", kept" : "");
            EXPECT_NEAR(at.z, c.leaf.z, 1e-5f) << c.name << (readFirst ? ", kept" : "");
            // A second change in the same stamp, after the first was read, shows as well.
            mid->transform().setLocalPosition(mid->transform().localPosition() + Vector3(0, 0, 5));
            EXPECT_NEAR(leaf->transform().position().z,
                        c.leaf.z + 5 * top->transform().lossyScale().z, 1e-4f)
                << c.name;
        }
    }
}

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
        ground->AddComponent<BoxCollider>()->setSize({100, 1, 100});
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
        t->setTrigger(true);
        t->setRadius(0.25f);
        // Settled: the body asleep, the world at rest.
        world().RunFrames(150);
        physics = world().Get<runtime::PhysicsWorld>();
    }

  public:
    // The collider of `g` is found by a ray straight down onto `at`.
    bool FoundAt(const Ref<GameObject>& g, Vector3 at) {
        RaycastHit hit;
        if (!host::Physics::Raycast(at + Vector3(0, 5, 0), Vector3::down(), hit, 10,
                                    LayerMask::Everything(), true))
            return false;
        return &hit.collider->gameObject() == g.get();
    }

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

std::string CaseName(const char* text) {
    std::string name;
    for (const char* p = text; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
    return name;
}

INSTANTIATE_TEST_SUITE_P(Moves, MovedIsSeenAfter, ::testing::ValuesIn(kMoves),
                         [](const ::testing::TestParamInfo<MoveCase>& info) {
                             return CaseName(info.param.name);
                         });

// ---- settings ---------------------------------------------------------------------------------

// Grows a box at its first update, as a game component would.
struct GrowOnUpdate final : Component {
    Ref<BoxCollider> box;
    void OnUpdate() override {
        if (box && box->size().x < 5) box->setSize({5, 1, 1});
    }
};

// Grows a box along over a few frames, as a tween would.
struct GrowOverFrames final : Component {
    Ref<BoxCollider> box;
    Sequence Run() {
        for (int i = 0; i < 5; ++i) {
            box->setSize(box->size() + Vector3(0.5f, 0, 0));
            co_await NextFrame();
        }
    }
};

// The scene above, a post (a standing capsule) by itself, and the floor on a layer of its own
// once it is asked to (layer 5 ignores layer 0).
class SettingsAreSeen : public MovedIsSeen {
  protected:
    void SetUp() override {
        MovedIsSeen::SetUp();
        host::Physics::IgnoreLayerCollision(5, 0);
        post = GameObject::Create("Post");
        post->transform().setPosition({0, 0, -10});
        auto capsule = post->AddComponent<CapsuleCollider>();
        capsule->setRadius(0.25f);
        capsule->setHeight(2);
        capsule->setCenter({0, 1, 0});
        world().RunFrames(2);
    }

  public:
    BoxCollider& LooseBox() { return *loose->GetComponent<BoxCollider>(); }
    // A solid collider (no trigger) of `g` is found by a ray straight down onto `at`.
    bool SolidAt(const Ref<GameObject>& g, Vector3 at) {
        RaycastHit hit;
        if (!host::Physics::Raycast(at + Vector3(0, 5, 0), Vector3::down(), hit, 10)) return false;
        return &hit.collider->gameObject() == g.get();
    }
    // A collider of `g` (a trigger too) overlaps a small ball at `at`.
    bool Touches(const Ref<GameObject>& g, Vector3 at) {
        for (const auto& c : host::Physics::OverlapSphere(at, 0.05f))
            if (&c->gameObject() == g.get()) return true;
        return false;
    }

    Ref<GameObject> post;
};

struct SettingCase {
    const char* name;
    std::function<void(SettingsAreSeen&)> change;
    // What the physics should show once the change is seen.
    std::function<bool(SettingsAreSeen&)> seen;
    bool atOnce = true;  // after the first step (not changed over several)
};
void PrintTo(const SettingCase& c, std::ostream* os) {
    *os << c.name;
}

const SettingCase kSettings[] = {
    {"code grows a box",
     [](SettingsAreSeen& t) {
         t.LooseBox().setSize({5, 1, 1});
     },
     [](SettingsAreSeen& t) {
         return t.FoundAt(t.loose, {-12, 0, 0});
     }},
    {"code moves a box's centre",
     [](SettingsAreSeen& t) {
         t.LooseBox().setCenter({0, 0, 3});
     },
     [](SettingsAreSeen& t) {
         return t.FoundAt(t.loose, {-10, 0, 3}) && !t.FoundAt(t.loose, {-10, 0, 0});
     }},
    {"code makes a crate three levels down a trigger",
     [](SettingsAreSeen& t) { t.crate->GetComponent<BoxCollider>()->setTrigger(true); },
     [](SettingsAreSeen& t) {
         return !t.SolidAt(t.crate, {10, 0, 0}) && t.FoundAt(t.crate, {10, 0, 0});
     }},
    {"code makes a sleeping body's trigger solid",
     [](SettingsAreSeen& t) { t.sensor->GetComponent<SphereCollider>()->setTrigger(false); },
     [](SettingsAreSeen& t) {
         const Vector3 at = t.body->transform().position();
         return t.SolidAt(t.sensor, {at.x, 0, at.z});
     }},
    {"code grows the trigger a sleeping body carries",
     [](SettingsAreSeen& t) { t.sensor->GetComponent<SphereCollider>()->setRadius(1); },
     [](SettingsAreSeen& t) {
         return t.Touches(t.sensor, t.sensor->transform().position() + Vector3(0.9f, 0, 0));
     }},
    {"code lays a capsule on its side",
     [](SettingsAreSeen& t) { t.post->GetComponent<CapsuleCollider>()->setDirection(0); },
     [](SettingsAreSeen& t) {
         return t.Touches(t.post, {0.85f, 1, -10}) && !t.Touches(t.post, {0, 1.9f, -10});
     }},
    {"a script's update grows a box",
     [](SettingsAreSeen& t) {
         t.loose->AddComponent<GrowOnUpdate>()->box = t.loose->GetComponent<BoxCollider>();
     },
     // Updates run after the frame's step: seen at the next one.
     [](SettingsAreSeen& t) {
         return t.FoundAt(t.loose, {-12, 0, 0});
     },
     false},
    {"a sequence grows a box over frames",
     [](SettingsAreSeen& t) {
         auto g = t.loose->AddComponent<GrowOverFrames>();
         g->box = t.loose->GetComponent<BoxCollider>();
         g->StartSequence(g->Run());
     },
     [](SettingsAreSeen& t) {
         return t.FoundAt(t.loose, {-11.6f, 0, 0}) && t.LooseBox().size().x == 3.5f;
     },
     false},
    {"the floor goes to a layer that ignores the body's",
     [](SettingsAreSeen& t) {
         GameObject::Find("Ground")->setLayer(5);
         t.rb->WakeUp();
     },
     [](SettingsAreSeen& t) { return t.body->transform().position().y < 0.45f; }, false},
    {"a crate reparented onto the body becomes part of it",
     [](SettingsAreSeen& t) {
         t.crate->transform().SetParent(&t.body->transform(), false);
         t.crate->transform().setLocalPosition({1.5f, 0, 0});
     },
     [](SettingsAreSeen& t) {
         const Vector3 at = t.body->transform().position() + Vector3(1.5f, 0, 0);
         return t.SolidAt(t.crate, {at.x, 0, at.z}) &&
                t.crate->GetComponent<BoxCollider>()->attachedRigidbody() == t.rb;
     }},
    {"a kinematic body added above a crate carries it",
     [](SettingsAreSeen& t) {
         auto rb = t.block->AddComponent<Rigidbody>();
         rb->isKinematic = true;
         rb->MovePosition({14, 0, 0});
     },
     [](SettingsAreSeen& t) {
         return t.FoundAt(t.crate, {14, 0, 0});
     }},
    {"the body under a trigger removed, the trigger stays",
     [](SettingsAreSeen& t) { GameObject::Destroy(Ref<Component>(t.rb.get())); },
     [](SettingsAreSeen& t) {
         const Vector3 at = t.sensor->transform().position();
         return t.Touches(t.sensor, at) && !t.sensor->GetComponent<Collider>()->attachedRigidbody();
     }},
    {"a box switched off", [](SettingsAreSeen& t) { t.LooseBox().setEnabled(false); },
     [](SettingsAreSeen& t) {
         return !t.FoundAt(t.loose, {-10, 0, 0});
     }},
    {"a box switched off, grown and switched on in one frame",
     [](SettingsAreSeen& t) {
         t.LooseBox().setEnabled(false);
         t.LooseBox().setSize({5, 1, 1});
         t.LooseBox().setEnabled(true);
     },
     [](SettingsAreSeen& t) {
         return t.FoundAt(t.loose, {-12, 0, 0});
     }},
};

class SettingsAreSeenAfter : public SettingsAreSeen,
                             public ::testing::WithParamInterface<SettingCase> {};

TEST_P(SettingsAreSeenAfter, TheNextStep) {
    const SettingCase& c = GetParam();
    ASSERT_TRUE(physics->Misplaced().empty());
    c.change(*this);
    // Frame by frame, the lists of what changed against the full compare of every collider's
    // settings and parents.
    for (int frame = 0; frame < 8; ++frame) {
        world().RunFrames(1);
        if (frame == 0 && c.atOnce) {
            EXPECT_TRUE(c.seen(*this)) << "at once";
        }
        const auto wrong = physics->Misplaced();
        EXPECT_TRUE(wrong.empty()) << "frame " << frame << ": "
                                   << (wrong.empty() ? "" : wrong.front()->gameObject().path());
    }
    EXPECT_TRUE(c.seen(*this));
}

INSTANTIATE_TEST_SUITE_P(Settings, SettingsAreSeenAfter, ::testing::ValuesIn(kSettings),
                         [](const ::testing::TestParamInfo<SettingCase>& info) {
                             return CaseName(info.param.name);
                         });

// The full compare catches a setting written past the setters (which the step would miss).
TEST_F(SettingsAreSeen, TheFullCompareNamesASettingWrittenPastItsSetter) {
    ASSERT_TRUE(physics->Misplaced().empty());
    const host::TypeInfo* type = host::Registry::Find("BoxCollider");
    ASSERT_NE(type, nullptr);
    const host::FieldInfo* size = type->FindField("size");
    ASSERT_NE(size, nullptr);
    Component* box = loose->GetComponent<BoxCollider>().get();
    *static_cast<Vector3*>(size->address(static_cast<void*>(box))) = {5, 1, 1};
    const auto wrong = physics->Misplaced();
    ASSERT_EQ(wrong.size(), 1u);
    EXPECT_EQ(&wrong.front()->gameObject(), loose.get());
    // Through the setter it is seen, and all is in place again.
    LooseBox().setSize({5, 1, 1});
    world().RunFrames(1);
    EXPECT_TRUE(physics->Misplaced().empty());
    EXPECT_TRUE(FoundAt(loose, {-12, 0, 0}));
}

}  // namespace
