// The shooter kit: health and its events, the death handler, the generic animation, the item
// manager and its checker, the ragdoll's activation, the shooter manager and the AI shooter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/animation.h"
#include "host/input.h"
#include "host/registry.h"
#include "host/shooter.h"
#include "host/ui.h"
#include "host/weapons.h"
#include "kits_fixture.h"

using namespace host;

namespace {

// The registry calls the handler on a component that the test does not inspect, so the count lives
// at file scope. It survives from one test to the next, and a test that reads it must first set it
// to 0.
int g_mourned = 0;

// A scene's receiver of a character's death.
struct KitMourner : Component {
    void Mourn() { ++g_mourned; }
};

}  // namespace

// Ties the string "Mourn" to the member function. A ButtonBinding names its handler by text, so
// this string and the one in the binding must stay the same.
VYK_REGISTER(KitMourner) {
    type.handler("Mourn", &KitMourner::Mourn);
}

namespace {

class ShooterKit : public vyktest::KitsTest {};

// Logs events in the order they are raised, so a test can compare whole sequences and see an extra
// event as well as a missing one.
struct Recorded {
    std::vector<float> changes;
    std::vector<std::string> deaths;
};

// Both listeners keep a reference to r, so r must outlive every event that h raises after this
// call.
void Listen(HealthController& h, Recorded& r) {
    h.onChangeHealth.AddListener([&r](float v) { r.changes.push_back(v); });
    h.onDeadEvent.AddListener([&r](Ref<GameObject> g) { r.deaths.push_back(g->name()); });
}

// One row of the damage table. The hits are applied in order to a character that starts at 100,
// changes holds the health reported after a hit that altered it, and deaths counts the death
// events.
struct HealthCase {
    // Becomes the suffix of the generated test's name, so it must be unique in the table and hold
    // only characters GoogleTest accepts there.
    const char* name;
    std::vector<int> hits;
    std::vector<float> changes;
    int deaths;
    float health;
};

class HealthEvents : public ShooterKit, public ::testing::WithParamInterface<HealthCase> {};

TEST_P(HealthEvents, RaiseChangeAndDeathOnce) {
    const HealthCase& c = GetParam();
    auto go = Character("Guard", Vector3());
    auto h = go->GetComponent<HealthController>();
    Recorded r;
    Listen(*h, r);
    // The last field is the request to ragdoll. It is false here, so the cases exercise health
    // alone.
    for (int hit : c.hits) h->TakeDamage({hit, Vector3(), nullptr, false});
    EXPECT_EQ(r.changes, c.changes);
    EXPECT_EQ(int(r.deaths.size()), c.deaths);
    EXPECT_EQ(h->isDead(), c.deaths > 0);
    EXPECT_FLOAT_EQ(h->currentHealth(), c.health);
}

// Health is not clamped at 0: Overkill takes 150 from 100 and both reports and keeps -50.
// ExactlyZero goes 100, 60, 0 and shows that reaching 0 is already death. NoDamage shows that a
// hit of 0 raises no change event.
INSTANTIATE_TEST_SUITE_P(
    Cases, HealthEvents,
    ::testing::Values(HealthCase{"Wound", {30}, {70}, 0, 70},
                      HealthCase{"NoDamage", {0}, {}, 0, 100},
                      HealthCase{"ExactlyZero", {40, 60}, {60, 0}, 1, 0},
                      HealthCase{"Overkill", {150}, {-50}, 1, -50},
                      // Once dead, further hits change nothing and do not die again.
                      HealthCase{"HitWhileDead", {100, 10, 10}, {0}, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShooterKit, TheDeathRunsTheScenesBindingsOnce) {
    g_mourned = 0;
    auto go = Character("Guard", Vector3());
    auto mourner = GameObject::Create("Widow")->AddComponent<KitMourner>();
    auto h = go->GetComponent<HealthController>();
    ButtonBinding b;
    b.target = mourner;
    b.handler = "Mourn";
    h->onDead = {b};
    // Leaves 1 of 100, one point short of death, so the binding must not have run yet. The next
    // hit reaches 0 and runs it, and the one after lands on a dead character and must not run it
    // again.
    h->Damage(99);
    EXPECT_EQ(g_mourned, 0);
    h->Damage(1);
    h->Damage(1);
    EXPECT_EQ(g_mourned, 1);
}

TEST_F(ShooterKit, SetterDiesAtZeroAndLivesAgainAbove) {
    auto h = Character("Guard", Vector3())->GetComponent<HealthController>();
    Recorded r;
    Listen(*h, r);
    h->setCurrentHealth(100);  // same value: no event
    EXPECT_TRUE(r.changes.empty());
    h->setCurrentHealth(-1);
    EXPECT_TRUE(h->isDead());
    // Raising the health above 0 clears the dead state but raises no second death, so the list of
    // deaths stays at one entry while the changes hold both -1 and 20.
    h->setCurrentHealth(20);
    EXPECT_FALSE(h->isDead());
    EXPECT_EQ(r.changes, (std::vector<float>{-1, 20}));
    EXPECT_EQ(r.deaths.size(), 1u);
    h->AddHealth(500);  // recovery stops at the maximum
    EXPECT_FLOAT_EQ(h->currentHealth(), 100);
}

// A game's health controller that, like a revive offer, keeps the character alive at 0 until
// its own rules say otherwise: the kit's damage goes through the game's setter and query.
struct OfferingHealth : HealthController {
    int offers = 0;
    bool dead_ = false;
    void setCurrentHealth(float v) override {
        // The event is raised only on a real change, and after the value is stored, so a listener
        // that reads the health back sees the new one.
        if (v != _currentHealth) {
            _currentHealth = v;
            RaiseChangeHealth(v);
        }
        // Stands outside the change test, so setting the same value at or below 0 again counts as
        // another offer until Expire has run.
        if (!_isDead && _currentHealth <= 0) ++offers;
    }
    bool isDead() override { return _isDead; }
    // Sets the flag before raising the event, so a listener that asks isDead gets true. From then
    // on the kit's damage is refused, because it asks the overridden query.
    void Expire() {
        _isDead = true;
        RaiseOnDead();
    }
};

TEST_F(ShooterKit, GameSetterAndQueryReplaceTheKitsDeath) {
    auto go = GameObject::Create("Player");
    auto h = go->AddComponent<OfferingHealth>();
    Recorded r;
    Listen(*h, r);
    // 100 - 120 gives -20, which the kit alone would treat as death. Here it yields one offer, and
    // the next hit of 5 goes on to -25 and a second offer.
    h->Damage(120);
    EXPECT_EQ(h->offers, 1);
    EXPECT_TRUE(r.deaths.empty());
    EXPECT_FALSE(h->isDead());
    h->Damage(5);  // still counted alive: the damage goes through
    EXPECT_EQ(h->offers, 2);
    EXPECT_EQ(r.changes, (std::vector<float>{-20, -25}));
    h->Expire();
    EXPECT_EQ(r.deaths, (std::vector<std::string>{"Player"}));
    // Refused now that the query answers dead, so the changes stay at the two recorded before.
    h->Damage(5);
    EXPECT_EQ(r.changes.size(), 2u);
}

TEST_F(ShooterKit, HudDeathHandlerRunsTheGamesHookOnThePlayersDeath) {
    auto player = Character("Player", Vector3());
    player->setTag("Player");
    auto panel = GameObject::Create("DeathPanel");
    // Starts hidden, so that finding it active at the end proves the death handler showed it.
    panel->SetActive(false);
    auto hudObject = GameObject::Create("Hud");
    auto hud = hudObject->AddComponent<ShooterHud>();
    hud->deathPanel = panel;
    std::vector<std::string> seen;
    // The hook is static and shared by all huds, and this one refers to a local vector. The
    // previous hook is kept and put back before the vector goes out of scope.
    auto previous = ShooterHud::SetDeathHook(
        [&seen](ShooterHud&, const Ref<GameObject>& who) { seen.push_back(who->name()); });
    world().RunFrames(1);  // the handler finds the player before its first frame
    auto h = player->GetComponent<HealthController>();
    h->Damage(60);
    EXPECT_TRUE(seen.empty());
    // The first hit left 40, so this one brings the player to -20 and kills. The third hit must
    // not run the hook or count a second death.
    h->Damage(60);
    h->Damage(60);
    ShooterHud::SetDeathHook(previous);
    EXPECT_EQ(seen, (std::vector<std::string>{"Player"}));
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(hud->deaths(), 1);
}

TEST_F(ShooterKit, GenericAnimationIsTheNewestAndPlaysItsStateOrTrigger) {
    auto first = GameObject::Create("Old");
    first->AddComponent<Animator>();
    first->AddComponent<GenericAnimation>()->animationState = "Victory";
    auto second = GameObject::Create("Player");
    auto animator = second->AddComponent<Animator>();
    auto anim = second->AddComponent<GenericAnimation>();
    anim->animationState = "Victory";
    anim->boolParameter = "Celebrating";
    // ASSERT stops the test here on a mismatch, since the next line calls through the instance.
    ASSERT_EQ(GenericAnimation::instance.get(), anim);
    GenericAnimation::instance->PlayAnimation();
    EXPECT_EQ(animator->currentState(), "Victory");
    EXPECT_TRUE(animator->GetBool("Celebrating"));
    // The same component now has a trigger as well as a state. Playing sets the trigger, and
    // plays() counts both ways of playing, hence 2.
    anim->trigger = "Dance";
    anim->PlayAnimation();
    EXPECT_TRUE(animator->IsTriggerSet("Dance"));
    EXPECT_EQ(anim->plays(), 2);
}

// ---- item manager -------------------------------------------------------------------------

class Items : public ShooterKit {
  protected:
    void SetUp() override {
        ShooterKit::SetUp();
        auto go = GameObject::Create("Player");
        // The object stays inactive until its components and their settings are in place, so that
        // they start with the item list, the slots and the weapons already filled in.
        go->SetActive(false);
        items = go->AddComponent<ItemManager>();
        // The fields are the id, the name, the weapon's index and the largest stack. Rifle selects
        // weapon 1, while -1 marks an item without a weapon, such as Medkit, which stacks to 5.
        items->itemListData = {{3, "Pistol", 0, 1}, {11, "Rifle", 1, 1}, {20, "Medkit", -1, 5}};
        items->equipSlots = 2;
        auto weapons = go->AddComponent<WeaponController>();
        // Two entries, so that the indexes 0 and 1 used by Pistol and Rifle both exist.
        weapons->weapons.resize(2);
        checker = go->AddComponent<EquippedItemChecker>();
        go->SetActive(true);
        world().RunFrames(1);
        // Listening begins after the first frame, so the log holds what the tests cause and
        // nothing from start-up.
        items->onEquipItem.AddListener([this](const Item& i) { log.push_back("equip " + i.name); });
        items->onUnequipItem.AddListener(
            [this](const Item& i) { log.push_back("unequip " + i.name); });
    }
    Ref<ItemManager> items;
    Ref<EquippedItemChecker> checker;
    std::vector<std::string> log;
};

TEST_F(Items, AddItemPlacesEquipsAndStacksByItsOptions) {
    // The steps run on one manager and build on each other, so log and area are the totals
    // expected after the step, not what it adds. The reference reads as id, amount, equip, place
    // in the equipment area.
    struct Step {
        ItemReference ref;
        bool immediate;
        bool added;
        std::vector<std::string> log;
        std::vector<int> area;
    };
    // An empty slot reads -1. The third step asks to place Rifle again, but it already holds a
    // slot and the area stays {11, 3}. Id 99 is not in the item list, so AddItem returns false and
    // changes nothing.
    const std::vector<Step> steps = {
        // A shop grant: into the equipment area, not equipped.
        {{11, 1, false, true}, false, true, {}, {11, -1}},
        {{3, 1, true, true}, true, true, {"equip Pistol"}, {11, 3}},
        // Equipping another unequips the one in hand.
        {{11, 1, true, true},
         true,
         true,
         {"equip Pistol", "unequip Pistol", "equip Rifle"},
         {11, 3}},
        // Not placed: the area keeps its slots.
        {{20, 3, false, false},
         true,
         true,
         {"equip Pistol", "unequip Pistol", "equip Rifle"},
         {11, 3}},
        {{99, 1, true, true},
         true,
         false,
         {"equip Pistol", "unequip Pistol", "equip Rifle"},
         {11, 3}},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(items->AddItem(steps[i].ref, steps[i].immediate), steps[i].added);
        EXPECT_EQ(log, steps[i].log);
        EXPECT_EQ(items->equipArea(), steps[i].area);
    }
    // 3 are held already, so 4 more would make 7, and the stack limit cuts that to 5. Rifle, added
    // twice with a limit of 1, stays at 1.
    items->AddItem({20, 4, false, false});  // stacks up to 5
    EXPECT_EQ(items->ItemAmount(20), 5);
    EXPECT_EQ(items->ItemAmount(11), 1);
    EXPECT_EQ(items->weaponController->currentWeapon, 1);
    EXPECT_EQ(checker->equippedId(), 11);
    EXPECT_EQ(EquippedItemChecker::instance.get(), checker);
}

TEST_F(Items, WithoutTheImmediateOptionEquippingWaitsItsDelay) {
    items->equipDelay = 0.5f;
    items->AddItem({3, 1, true, true}, false);
    EXPECT_TRUE(log.empty());
    // The item is owned at once; only the equipping waits. After 0.4 s the 0.5 s delay is still
    // running, and after 0.6 s it has passed.
    EXPECT_TRUE(items->ContainsItem(3));
    world().RunSeconds(0.4);
    EXPECT_TRUE(log.empty());
    world().RunSeconds(0.2);
    EXPECT_EQ(log, (std::vector<std::string>{"equip Pistol"}));
    items->UnequipItem(3);
    EXPECT_EQ(checker->equippedId(), -1);
    // One check for the equip and one for the unequip.
    EXPECT_EQ(checker->checks(), 2);
}

// A game's checker that watches another character's manager.
struct OtherChecker : EquippedItemChecker {
    Ref<ItemManager> other;
    // Replaces the kit's own choice, which is the manager on the checker's object.
    void Setup() override { Watch(other); }
};

TEST_F(Items, ACheckerSetUpByTheGameWatchesWhatItChooses) {
    auto go = GameObject::Create("Watcher");
    // Setup reads other, so the object must stay inactive until that field is set.
    go->SetActive(false);
    auto mine = go->AddComponent<ItemManager>();
    mine->itemListData = {{3, "Pistol", -1, 1}};
    auto c = go->AddComponent<OtherChecker>();
    c->other = items;
    go->SetActive(true);
    world().RunFrames(1);
    mine->AddItem({3, 1, true, true}, true);
    // The manager on the checker's own object has just equipped an item, and the checker must not
    // have noticed.
    EXPECT_EQ(c->checks(), 0);
    items->AddItem({3, 1, true, true}, true);
    EXPECT_EQ(c->equippedId(), 3);
    // The newest checker takes over the shared instance from the fixture's one.
    EXPECT_EQ(EquippedItemChecker::instance.get(), c);
}

// ---- ragdoll ------------------------------------------------------------------------------

struct Bodies : RagdollBodies {
    std::vector<bool> calls;
    void SetSimulated(bool on, const DamageRecord&) override { calls.push_back(on); }
};

class Ragdolls : public ShooterKit {
  protected:
    void SetUp() override {
        ShooterKit::SetUp();
        car = GameObject::Create("Car");
        go = Character("Enemy", Vector3());
        // Gives the character a parent, so the tests can see it detached during the fall and put
        // back afterwards.
        go->transform().SetParent(&car->transform());
        animator = go->AddComponent<Animator>();
        ragdoll = go->AddComponent<Ragdoll>();
        ragdoll->timeToStayRagdolled = 1;
        ragdoll->SetBodies(bodies);
        // The hook is static and captures this fixture, so TearDown must restore the previous one
        // before the fixture is gone.
        previous = Ragdoll::SetActivationHook([this](Ragdoll& r, const DamageRecord& d) {
            // Writes the damage and the state the hook sees, for example "10 alive active". The
            // word active shows that the ragdoll is already marked as such when the game's rules
            // run.
            rules.push_back(std::to_string(d.damageValue) + (r.isDead() ? " dead" : " alive") +
                            (r.isActive() ? " active" : ""));
        });
    }
    void TearDown() override { Ragdoll::SetActivationHook(previous); }
    Ref<GameObject> car, go;
    Ref<Animator> animator;
    Ref<Ragdoll> ragdoll;
    // Shared with the ragdoll, so the test can read the recorded calls while the ragdoll uses the
    // same object.
    std::shared_ptr<Bodies> bodies = std::make_shared<Bodies>();
    Ragdoll::ActivationHook previous;
    std::vector<std::string> rules;
};

TEST_F(Ragdolls, ActivationRunsTheGamesRulesOnceWhileActive) {
    ragdoll->ActivateRagdoll({10, Vector3(), nullptr, false});  // does not ragdoll
    EXPECT_FALSE(ragdoll->isActive());
    ragdoll->ActivateRagdoll({10, Vector3(1, 1, 0), nullptr, true});
    EXPECT_TRUE(ragdoll->isActive());
    ragdoll->ActivateRagdoll({20, Vector3(), nullptr, true});  // already active
    EXPECT_EQ(rules, (std::vector<std::string>{"10 alive active"}));
    EXPECT_EQ(bodies->calls, (std::vector<bool>{true}));
    EXPECT_EQ(go->parent(), nullptr);  // detached from the car
    EXPECT_FALSE(animator->enabled());
    EXPECT_EQ(ragdoll->lastDamage().hitPosition, Vector3(1, 1, 0));
    // A living character gets up after its stay time, back under its parent.
    world().RunSeconds(0.9);
    // The stay time is 1 s, so 0.9 s is too early and 1.1 s is past it.
    EXPECT_TRUE(ragdoll->isActive());
    world().RunSeconds(0.2);
    EXPECT_FALSE(ragdoll->isActive());
    EXPECT_EQ(go->parent(), car.get());
    EXPECT_TRUE(animator->enabled());
    EXPECT_EQ(animator->currentState(), "GetUp");
    EXPECT_EQ(bodies->calls, (std::vector<bool>{true, false}));
    // A new activation after getting up runs the rules again.
    ragdoll->ActivateRagdoll({5, Vector3(), nullptr, true});
    EXPECT_EQ(rules.size(), 2u);
}

TEST_F(Ragdolls, LethalDamageAlwaysFallsAndTheDeadStayDown) {
    auto h = go->GetComponent<HealthController>();
    h->TakeDamage({30, Vector3(), nullptr, false});  // a wound that does not knock down
    EXPECT_FALSE(ragdoll->isActive());
    // 70 - 80 is below 0, so the character falls even though the record does not ask for a
    // ragdoll.
    h->TakeDamage({80, Vector3(), nullptr, false});
    EXPECT_TRUE(ragdoll->isActive());
    EXPECT_TRUE(ragdoll->isDead());
    EXPECT_EQ(rules, (std::vector<std::string>{"80 dead active"}));
    // Three times the stay time, long enough for a living character to have got up.
    world().RunSeconds(3);
    EXPECT_TRUE(ragdoll->isActive());
}

// ---- shooter manager and AI ---------------------------------------------------------------

WeaponData Rifle(int damage = 10) {
    WeaponData w;
    w.name = "Rifle";
    w.rateOfFire = 10;
    w.damage = damage;
    w.range = 50;
    w.spread = 0;
    w.ammo.infinite = true;
    return w;
}

TEST_F(ShooterKit, ShooterManagerFiresAlongTheAimRayWhileFireIsHeld) {
    auto player = GameObject::Create("Player");
    auto gun = player->AddComponent<WeaponController>();
    gun->weapons = {Rifle(25)};
    auto shooter = player->AddComponent<ShooterManager>();
    shooter->weaponController = gun;
    auto target = Character("Target", Vector3(10, 0, 0));
    EXPECT_FALSE(shooter->isAiming());
    shooter->alwaysAim = true;
    EXPECT_TRUE(shooter->isAiming());
    // Starts 1 above the ground and points along x, through the target 10 away and well inside the
    // range of 50. One hit of 25 leaves 75.
    shooter->SetAimRay(Vector3(0, 1, 0), Vector3(1, 0, 0));
    EXPECT_TRUE(shooter->Shoot());
    EXPECT_FLOAT_EQ(target->GetComponent<HealthController>()->currentHealth(), 75);
    EXPECT_FALSE(shooter->Shoot());  // the rate of fire: not twice in one frame
}

class Enemies : public ShooterKit {
  protected:
    // Inactive until the gun and the AI are set up. Both take the same seed, so one number fixes a
    // whole run.
    Ref<GameObject> Enemy(Vector3 at, int seed) {
        auto go = Character("Enemy", at);
        go->SetActive(false);
        auto gun = go->AddComponent<WeaponController>();
        gun->weapons = {Rifle(5)};
        gun->seed = seed;
        auto ai = go->AddComponent<AIShooterController>();
        ai->seed = seed;
        ai->inaccuracy = 3;
        go->SetActive(true);
        return go;
    }
    Ref<GameObject> Player(Vector3 at) {
        // The tag lets an enemy find the player by itself, which the tests that set no target
        // depend on.
        auto p = Character("Player", at);
        p->setTag("Player");
        return p;
    }
};

TEST_F(Enemies, SeesThePlayerOnlyInTheOpenAndWithinRange) {
    auto player = Player(Vector3(0, 0, 20));
    auto ai = Enemy(Vector3(), 7)->GetComponent<AIShooterController>();
    // Set by hand because no frame has run in which the AI could look for the player.
    ai->target = player;
    EXPECT_TRUE(ai->CanSeeTarget());
    auto wall = Wall("Wall", Vector3(0, 1, 10), Vector3(4, 4, 0.5f));
    // Brings the new wall into the physics world at once, since no frame runs between its creation
    // and the sight test.
    Physics::SyncTransforms();
    EXPECT_FALSE(ai->CanSeeTarget());
    wall->SetActive(false);
    // The wall is off and the player stands 20 away, so a range of 15 is now what hides it.
    ai->sightRange = 15;
    EXPECT_FALSE(ai->CanSeeTarget());
}

TEST_F(Enemies, ClosesToItsFightingDistanceAndShootsThePlayer) {
    auto player = Player(Vector3(0, 0, 20));
    auto enemy = Enemy(Vector3(), 7);
    auto ai = enemy->GetComponent<AIShooterController>();
    ai->fightDistance = 8;
    // Time enough to walk the 12 units from 20 down to 8 and still fire.
    world().RunSeconds(6);
    const float left =
        Vector3::Distance(enemy->transform().position(), player->transform().position());
    EXPECT_NEAR(left, 8, 0.2f);
    EXPECT_GT(ai->shots(), 0);
    EXPECT_LT(player->GetComponent<HealthController>()->currentHealth(), 100);
    // The player dead, it stops shooting.
    player->GetComponent<HealthController>()->setCurrentHealth(0);
    // Read straight after the death, so a single later shot would change the count.
    const int shots = ai->shots();
    world().RunSeconds(1);
    EXPECT_EQ(ai->shots(), shots);
}

TEST_F(Enemies, TheSameSeedMissesTheSameWay) {
    // Builds a fresh pair, lets it fight for 5 s and returns the health left. The result depends
    // on the seed alone, as the rest of the setup is the same in each run.
    auto run = [this](int seed) {
        auto player = Player(Vector3(0, 0, 25));
        player->GetComponent<HealthController>()->maxHealth = 1e6f;
        // Written to the field directly, which raises no change event. The value is large enough
        // that the player outlives the run, yet a float still holds each loss of 5 exactly.
        player->GetComponent<HealthController>()->_currentHealth = 1e6f;
        auto enemy = Enemy(Vector3(), seed);
        auto ai = enemy->GetComponent<AIShooterController>();
        ai->inaccuracy = 3;
        ai->fightDistance = 100;  // stays where it is: 25 away, so some shots miss
        world().RunSeconds(5);
        const float health = player->GetComponent<HealthController>()->currentHealth();
        // Removed at once and not at the end of a frame, so the next run's enemy cannot find this
        // player by its tag.
        GameObject::DestroyImmediate(player);
        GameObject::DestroyImmediate(enemy);
        return health;
    };
    const float a = run(11), b = run(11), c = run(12);
    EXPECT_FLOAT_EQ(a, b);
    EXPECT_LT(a, 1e6f);
    // At 10 shots a second, 5 s allow 50 shots of 5 damage, 250 in total. Losing less than that
    // means some missed.
    EXPECT_GT(a, 1e6f - 5 * 50);  // not every shot hits
    // Compares total damage, so the two seeds must land a different number of hits. A change to
    // the weapon or the inaccuracy may call for another seed here.
    EXPECT_NE(a, c);
}

TEST_F(Enemies, MaximumHealthIsHandedToTheHealthController) {
    auto enemy = Enemy(Vector3(), 3);
    auto ai = enemy->GetComponent<AIShooterController>();
    auto h = enemy->GetComponent<HealthController>();
    // Sets both the maximum and the current health, so the character is at full health under the
    // new limit. A maximum of 0 therefore leaves it at 0, which counts as dead.
    ai->SetMaxHealth(40);
    EXPECT_FLOAT_EQ(h->maxHealth, 40);
    EXPECT_FLOAT_EQ(h->currentHealth(), 40);
    ai->SetMaxHealth(0);
    EXPECT_EQ(ai->maxHealth, 0);
    EXPECT_TRUE(h->isDead());
}

}  // namespace
