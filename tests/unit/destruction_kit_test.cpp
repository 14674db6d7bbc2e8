// The destruction kit: a prop that breaks into pieces that fly and fade, and hit effects by kind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/destruction.h"
#include "host/physics.h"
#include "host/weapons.h"
#include "kits_fixture.h"

using namespace host;

namespace {

class DestructionKit : public vyktest::KitsTest {
  protected:
    // Built inactive so that health, piece count and fade times are set before the prop is
    // switched on. The pieces stay whole for 1 s and fade over the next 0.5 s, which fixes the
    // times the tests wait for. The fixed seed makes the break repeatable.
    Ref<DestructibleProp> Crate(Vector3 at, float health = 50) {
        auto go = GameObject::Create("Crate");
        go->SetActive(false);
        go->transform().setPosition(at);
        go->AddComponent<BoxCollider>();
        auto prop = go->AddComponent<DestructibleProp>();
        prop->health = health;
        prop->pieceCount = 4;
        prop->fadeDelay = 1;
        prop->fadeTime = 0.5f;
        prop->seed = 9;
        go->SetActive(true);
        return prop;
    }
};

TEST_F(DestructionKit, APropBreaksAtZeroIntoPiecesThatFlyFadeAndGo) {
    auto floor = Wall("Floor", Vector3(0, -0.5f, 0), Vector3(100, 1, 100));
    auto prop = Crate(Vector3(0, 0.5f, 0));
    int breaks = 0;
    prop->onBreak.AddListener([&breaks] { ++breaks; });
    // The first hit leaves 50 - 30 = 20 and breaks nothing; the second takes more than is left, so
    // the prop breaks without needing an exact zero.
    prop->ApplyDamage(30, Vector3(-1, 0.5f, 0));
    EXPECT_FALSE(prop->broken());
    EXPECT_FLOAT_EQ(prop->currentHealth(), 20);
    EXPECT_TRUE(prop->pieces().empty());
    prop->ApplyDamage(30, Vector3(-1, 0.5f, 0));
    EXPECT_TRUE(prop->broken());
    EXPECT_FALSE(prop->gameObject().activeSelf());
    ASSERT_EQ(prop->pieces().size(), 4u);
    prop->ApplyDamage(30);  // broken once only
    EXPECT_EQ(breaks, 1);
    // Taken before any frame runs, so the later distances are measured from where the pieces
    // appeared.
    std::vector<Vector3> start;
    for (const auto& p : prop->pieces()) {
        ASSERT_TRUE(p->GetComponent<Rigidbody>());
        start.push_back(p->transform().position());
    }
    // Half a second is still inside the fade delay of 1 s, so the pieces have moved but must be
    // fully opaque.
    world().RunSeconds(0.5);
    // Pushed away from the hit (on the -x side): every piece moved, on average towards +x.
    float dx = 0;
    for (size_t i = 0; i < start.size(); ++i) {
        const auto& p = prop->pieces()[i];
        EXPECT_GT(Vector3::Distance(p->transform().position(), start[i]), 0.1f);
        dx += p->transform().position().x - start[i].x;
        EXPECT_FLOAT_EQ(p->GetComponent<DebrisPiece>()->opacity(), 1);
    }
    EXPECT_GT(dx, 0);
    // 0.5 + 0.75 = 1.25 s, which is 0.25 s into a fade of 0.5 s, hence an opacity near 0.5.
    world().RunSeconds(0.75);  // 1.25 s: half faded
    for (const auto& p : prop->pieces()) {
        EXPECT_NEAR(p->GetComponent<DebrisPiece>()->opacity(), 0.5f, 0.05f);
        EXPECT_LT(p->transform().localScale().x, 0.6f);
    }
    // Now at 1.75 s, past the end of the fade at 1.5 s. The prop's list still holds its refs, so
    // each piece can be asked whether it was destroyed.
    world().RunSeconds(0.5);
    for (const auto& p : prop->pieces()) EXPECT_TRUE(p->destroyed());
}

TEST_F(DestructionKit, ABrokenTemplatesChildrenAreThePieces) {
    auto prop = Crate(Vector3(5, 0.5f, 0), 10);
    prop->brokenTemplate = vyktest::CodeTemplate::Make("CrateBroken", [](GameObject& g) {
        // Planks at local x of -1, 0 and 1 come out at world x of 4, 5 and 6 for a prop at 5,
        // which is why the check below allows a distance of just over 1.
        for (int i = 0; i < 3; ++i) {
            auto part = GameObject::Create("Plank");
            part->transform().SetParent(&g.transform(), false);
            part->transform().setLocalPosition(Vector3(float(i) - 1, 0, 0));
        }
    });
    // Damage equal to the whole health of 10 is enough, and this call gives no hit point.
    prop->Damage(10);
    ASSERT_EQ(prop->pieces().size(), 3u);
    for (const auto& p : prop->pieces()) {
        EXPECT_EQ(p->name(), "Plank");
        // The pieces are detached from the broken object, so that they can move on their own.
        EXPECT_EQ(p->parent(), nullptr);
        EXPECT_TRUE(p->GetComponent<Collider>());  // given a box to fly with
        EXPECT_NEAR(p->transform().position().x, 5, 1.01f);
    }
}

TEST_F(DestructionKit, AGunShotDamagesAPropThatHasNoReceiver) {
    auto prop = Crate(Vector3(0, 1, 10), 15);
    WeaponData w;
    w.damage = 10;
    w.rateOfFire = 0;
    // Without spread the shot runs straight along +z and must meet the crate, 10 units ahead at
    // the same height.
    w.spread = 0;
    auto gun = GameObject::Create("Gun")->AddComponent<WeaponController>();
    gun->weapons = {w};
    // No frame runs between placing the crate and shooting, so its transform has to be handed to
    // physics here or the shot could miss it.
    Physics::SyncTransforms();
    gun->Launch(Vector3(0, 1, 0), Vector3::forward());
    // 15 - 10 leaves 5, and the second shot takes the rest.
    EXPECT_FLOAT_EQ(prop->currentHealth(), 5);
    gun->Launch(Vector3(0, 1, 0), Vector3::forward());
    EXPECT_TRUE(prop->broken());
}

TEST_F(DestructionKit, AShotPlaysTheBulletEffectOfWhatItHits) {
    auto tree = Wall("Tree", Vector3(0, 1, 10), Vector3(1, 4, 1));
    auto fx = tree->AddComponent<HitEffects>();
    // Both kinds are present, so the test also shows that the shot picks the effect by kind and
    // not by its place in the list.
    fx->effects = {{HitKind::Axe, vyktest::CodeTemplate::Make("Chips")},
                   {HitKind::Bullet, vyktest::CodeTemplate::Make("Splinters")}};
    WeaponData w;
    w.spread = 0;
    auto gun = GameObject::Create("Gun")->AddComponent<WeaponController>();
    gun->weapons = {w};
    Physics::SyncTransforms();
    gun->Launch(Vector3(0, 1, 0), Vector3::forward());
    EXPECT_EQ(fx->played(), 1);
    auto splinters = GameObject::Find("Splinters");
    ASSERT_TRUE(splinters);
    // The tree is 1 deep around z = 10, so its near face is at 9.5.
    EXPECT_NEAR(splinters->transform().position().z, 9.5f, 1e-3f);
    // Facing out of the surface, back towards the gun.
    EXPECT_NEAR(Vector3::Angle(splinters->transform().forward(), Vector3::back()), 0, 0.01f);
}

TEST_F(DestructionKit, HitEffectsPlayTheKindsEffectOrTheDefault) {
    auto go = GameObject::Create("Tree");
    auto fx = go->AddComponent<HitEffects>();
    // With an empty list there is nothing to play: the result is an empty ref, and the call is not
    // counted, as the total of 3 after the loop shows.
    EXPECT_FALSE(fx->PlayEffect(HitKind::Axe, Vector3(), Vector3::forward()));
    fx->effects = {{HitKind::Default, vyktest::CodeTemplate::Make("Dust")},
                   {HitKind::Axe, vyktest::CodeTemplate::Make("Chips")}};
    struct Case {
        HitKind kind;
        const char* effect;
    };
    // Bullet has no entry of its own and falls back to Dust, while Axe finds Chips although the
    // default stands before it in the list.
    for (const Case& c : {Case{HitKind::Axe, "Chips"}, Case{HitKind::Bullet, "Dust"},
                          Case{HitKind::Default, "Dust"}}) {
        auto e = fx->PlayEffect(c.kind, Vector3(1, 2, 3), Vector3(0, 0, -1));
        ASSERT_TRUE(e);
        EXPECT_EQ(e->name(), c.effect);
        EXPECT_EQ(e->transform().position(), Vector3(1, 2, 3));
        EXPECT_NEAR(Vector3::Angle(e->transform().forward(), Vector3(0, 0, -1)), 0, 0.01f);
    }
    EXPECT_EQ(fx->played(), 3);
    auto last = fx->PlayEffect(HitKind::Axe, Vector3(), Vector3::forward());
    world().RunSeconds(fx->effectLifetime + 0.1);
    EXPECT_TRUE(last->destroyed());
}

}  // namespace
