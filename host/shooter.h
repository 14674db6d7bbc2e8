#pragma once
// The third-person shooter kit: health, damage and its receivers, the heads-up display's death
// handler, the generic animation, the shooter manager, the item manager and its equipped-item
// checker, the ragdoll and the AI shooter controller.
//
// The game extends a few operations of the kit. Those that the game rewrites with fields of its
// own are virtual (the health controller's current-health setter and dead-state query, the
// equipped-item checker's set-up); those where the game adds rules at a fixed step of the kit's
// own work take a hook that the game registers once (the death handler, the ragdoll's
// activation). The kit never includes the game.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/animation.h"
#include "host/controls.h"
#include "host/math.h"
#include "host/navigation.h"
#include "host/object.h"
#include "host/ref.h"
#include "host/statics.h"
#include "host/ui.h"

namespace host {

class WeaponController;
class Ragdoll;

// What one hit does: how much, where, from whom, and whether it throws the character into its
// ragdoll.
struct DamageRecord {
    int damageValue = 0;
    Vector3 hitPosition;
    // The object that dealt the damage (a weapon's holder, a projectile's shooter); may be gone.
    Ref<GameObject> sender;
    bool activeRagdoll = false;

    // The sender's transform while the sender exists, else null.
    Transform* senderTransform() const { return sender.alive() ? &sender->transform() : nullptr; }
};

// Something that weapons can damage. Weapons look for the nearest one on the hit collider's
// object or its parents.
class DamageReceiver : public Component {
  public:
    // Raised by receivers that report hits (the health controller raises it for every hit it
    // takes).
    Event<const DamageRecord&> onReceiveDamage;

    virtual void TakeDamage(const DamageRecord& damage) = 0;

    void OnReleased() override { onReceiveDamage.RemoveAllListeners(); }
};

// A character's health: damage, recovery, the change-health and on-dead events.
class HealthController : public DamageReceiver {
  public:
    float maxHealth = 100;
    float _currentHealth = 100;
    bool _isDead = false;
    // Scene bindings run when the character dies (after the on-dead event's listeners).
    std::vector<ButtonBinding> onDead;

    // Raised with the character's object when it dies.
    Event<Ref<GameObject>> onDeadEvent;
    // Raised with the new health by the setter.
    Event<float> onChangeHealth;

    float currentHealth() const { return _currentHealth; }
    // The kit's setter: stores the value, raises the change-health event when it changed, dies
    // at 0 or less, lives again above 0.
    virtual void setCurrentHealth(float v);
    // The kit's dead-state query.
    virtual bool isDead();

    // Damage from a weapon or a script. Nothing happens to a dead character. Lethal damage, or
    // damage that asks for it, switches a ragdoll on the same object on.
    void TakeDamage(const DamageRecord& damage) override;
    // Handler form: damage without a sender.
    void Damage(float amount);
    // Recovery, up to the maximum health.
    void AddHealth(float amount);
    // Back to the maximum health, alive.
    void ResetHealth();

    void OnCreated() override;
    void OnReleased() override;

  protected:
    void RaiseChangeHealth(float v) { onChangeHealth.Invoke(v); }
    // Marks nothing: raises the on-dead event and the scene bindings with the character's object.
    void RaiseOnDead();
};

// The heads-up display's death handler: it follows a character's on-dead event (by default the
// health controller of the object tagged "Player") and shows the death panel. The game adds what
// a death means to the level through the death hook.
class ShooterHud : public Component {
  public:
    Ref<HealthController> healthController;
    Ref<GameObject> deathPanel;

    using DeathHook = std::function<void(ShooterHud& hud, const Ref<GameObject>& character)>;
    // Registered once by the game; returns the hook it replaces.
    static DeathHook SetDeathHook(DeathHook hook);

    // The on-dead handler.
    void OnDead(Ref<GameObject> character);
    int deaths() const { return deaths_; }

    void OnStart() override;
    void OnReleased() override;

  private:
    Ref<HealthController> watched_;
    ListenerId listener_ = 0;
    int deaths_ = 0;
};

// Plays one animation of the object's Animator on demand (a victory pose, a taunt). The newest
// one is the static instance.
class GenericAnimation : public Component {
  public:
    static inline Static<Ref<GenericAnimation>> instance;

    // The Animator to drive; empty: the first on this object or below it.
    Ref<Animator> animator;
    // The state to play; with a trigger name, the trigger is set instead.
    std::string animationState;
    std::string trigger;
    // A bool parameter set true while the animation is the character's current action.
    std::string boolParameter;

    // Plays the animation chosen in the scene.
    void PlayAnimation();
    // Plays a named state.
    void PlayState(std::string state);
    int plays() const { return plays_; }

    void OnCreated() override;

  private:
    Animator* Target();
    int plays_ = 0;
};

// The player's shooting: aims along an aim ray (set by the camera, or a script), and fires the
// equipped weapon of the weapon controller while the fire control is held. Its figure's animator
// (on its object or under it) is told whether it aims ("Aiming") and of every shot ("Shoot").
class ShooterManager : public Component {
  public:
    // Aims all the time, not only while the aim control is held.
    bool alwaysAim = false;
    Ref<WeaponController> weaponController;
    // Touch-input controls read while held.
    std::string fireButton{Controls::Fire};
    std::string aimButton{Controls::Aim};
    // A virtual button tapped to fill the clip from the reserve.
    std::string reloadButton{Controls::Reload};
    // Farthest point aimed at when the aim ray hits nothing.
    float aimDistance = 100;

    // Where the player aims from and towards (world space); until set, the object's forward.
    void SetAimRay(const Vector3& origin, const Vector3& direction);
    Vector3 aimOrigin() const;
    Vector3 aimDirection() const;
    bool isAiming() const;
    // Fires the equipped weapon along the aim ray; false when it did not fire (no weapon, rate
    // of fire, ammunition).
    bool Shoot();

    void OnCreated() override;
    void OnUpdate() override;

  private:
    Vector3 origin_, direction_;
    bool hasRay_ = false;
    Ref<Animator> animator_;
};

// One entry of the item list: what an identifier is.
struct ItemDefinition {
    int id = 0;
    std::string name;
    // The weapon of the weapon controller that equipping this item selects; -1 for none.
    int weaponIndex = -1;
    // How many of it stack in one entry.
    int maxStack = 1;

    static void Fields(RecordBuilder<ItemDefinition>& r) {
        r.field("id", &ItemDefinition::id)
            .field("name", &ItemDefinition::name)
            .field("weaponIndex", &ItemDefinition::weaponIndex)
            .field("maxStack", &ItemDefinition::maxStack);
    }
};

// What add-item is asked to add.
struct ItemReference {
    int id = 0;
    int amount = 1;
    bool autoEquip = false;
    bool addToEquipArea = true;
};

// An item the character carries.
struct Item {
    int id = 0;
    std::string name;
    int amount = 0;
    int weaponIndex = -1;
    bool equipped = false;
};

// The character's inventory: items by identifier, an equipment area of slots, equip and unequip
// events.
class ItemManager : public Component {
  public:
    // The item list: every identifier the game may grant.
    std::vector<ItemDefinition> itemListData;
    // Slots of the equipment area.
    int equipSlots = 4;
    // Seconds that equipping takes without the immediate option.
    float equipDelay = 0.5f;
    Ref<WeaponController> weaponController;
    // Items given at creation, by identifier.
    std::vector<int> startItems;

    Event<const Item&> onEquipItem;
    Event<const Item&> onUnequipItem;
    Event<const Item&> onAddItem;

    // Adds an item of the list. Unknown identifiers add nothing (and return false).
    // immediate: equipping (when automatic) happens now rather than after equipDelay.
    bool AddItem(const ItemReference& ref, bool immediate = false);
    // Handler form: one item, equipped at once.
    void AddItemById(int id);
    bool EquipItem(int id, bool immediate = true);
    bool UnequipItem(int id);
    // The carried item, or null.
    const Item* GetItem(int id) const;
    bool ContainsItem(int id) const { return GetItem(id) != nullptr; }
    int ItemAmount(int id) const;
    const std::vector<Item>& items() const { return items_; }
    // The item identifier in each slot of the equipment area, -1 for an empty slot.
    const std::vector<int>& equipArea() const { return area_; }
    // The equipped item, or null.
    const Item* equippedItem() const;
    const ItemDefinition* Definition(int id) const;

    void OnCreated() override;
    void OnReleased() override;

  private:
    Item* Find(int id);
    void PlaceInArea(int id);
    void DoEquip(int id);
    std::vector<Item> items_;
    std::vector<int> area_;
};

// Carries its object in a figure's hand: after every frame's poses it is placed at `position`
// and `rotation` (degrees) in `hand`'s space, so the hand carries it (a gun raised and aimed with
// the arm, dropped with it) while it stays where the scene put it in the hierarchy. Without a
// hand, or with a hand under its own object, it stays where it is.
class HeldItem : public Component {
  public:
    Ref<GameObject> hand;
    Vector3 position;
    Vector3 rotation;

    // In the hand as of the last frame.
    bool held() const { return held_; }
    // Puts it in the hand now.
    void Follow();

    void OnStart() override { Follow(); }
    void OnLateUpdate() override { Follow(); }
    void OnReleased() override { hand = nullptr; }

  private:
    bool held_ = false;
};

// Watches an item manager's equip and unequip events and keeps what is equipped. The newest one
// is the static instance. Its set-up is virtual so that a game can choose what it watches.
class EquippedItemChecker : public Component {
  public:
    static inline Static<Ref<EquippedItemChecker>> instance;

    // The item manager watched; set by Setup (the kit's: the one on this object or a parent).
    Ref<ItemManager> itemManager;

    // Chooses the item manager and subscribes (runs before the first frame).
    virtual void Setup();
    // Watches another manager (leaving the old one).
    void Watch(const Ref<ItemManager>& manager);
    // The kit's own check, run on every equip and unequip.
    void CheckItem(const Item& item);
    // The identifier equipped last through the watched manager, -1 when nothing is.
    int equippedId() const { return equipped_; }
    int checks() const { return checks_; }

    void OnCreated() override;
    void OnStart() override;
    void OnReleased() override;

  private:
    void Leave();
    Ref<ItemManager> watched_;
    ListenerId onEquip_ = 0, onUnequip_ = 0;
    int equipped_ = -1;
    int checks_ = 0;
};

// The physical bodies of a ragdoll: switched on when the ragdoll activates and off when the
// character gets up. The kit's own ragdoll has none yet; a physics layer can plug bodies and
// joints in here.
class RagdollBodies {
  public:
    virtual ~RagdollBodies() = default;
    virtual void SetSimulated(bool simulated, const DamageRecord& damage) = 0;
    // Whether the bodies came to rest (the character may get up).
    virtual bool AtRest() const { return true; }
};

// Knock-down and death: a damage record that ragdolls switches the character into its ragdoll
// state for a time; a character that lives gets up again.
class Ragdoll : public Component {
  public:
    // Seconds the character stays down before it gets up (when it lives).
    float timeToStayRagdolled = 3;
    // Animator state played when getting up; empty: none.
    std::string getUpState = "GetUp";
    // Scene bindings run at the end of every activation (a fall sound).
    std::vector<ButtonBinding> onRagdolled;

    // The game's rules, run once per activation after the kit has switched the ragdoll on and
    // recorded whether the character is dead, before the kit finishes the activation.
    using ActivationHook = std::function<void(Ragdoll& ragdoll, const DamageRecord& damage)>;
    // Registered once by the game; returns the hook it replaces.
    static ActivationHook SetActivationHook(ActivationHook hook);

    // The activation. A second one while active, or a record that does not ragdoll, does
    // nothing.
    void ActivateRagdoll(const DamageRecord& damage);
    // Back on the feet, at once (the timer does it for a living character).
    void GetUp();

    bool isActive() const { return active_; }
    // The character's health was 0 or less at the activation.
    bool isDead() const { return dead_; }
    const DamageRecord& lastDamage() const { return damage_; }
    // Seconds this activation keeps the character down.
    float stayTime() const { return stay_; }
    int activations() const { return activations_; }
    void SetBodies(std::shared_ptr<RagdollBodies> bodies) { bodies_ = std::move(bodies); }

    void OnUpdate() override;
    void OnReleased() override;

  private:
    bool active_ = false;
    bool dead_ = false;
    DamageRecord damage_;
    float stay_ = 0;
    float down_ = 0;
    int activations_ = 0;
    Ref<GameObject> formerParent_;
    std::shared_ptr<RagdollBodies> bodies_;
};

// Enemies and police: walks its patrol until it sees the player by line of sight, then hunts it
// along the navigation mesh (to where it was last seen while out of sight), closes in to a
// fighting distance (nearer while something stands in its line of fire) and shoots with some
// inaccuracy; when hit, it runs for a while to a nearby
// point of the mesh that the player cannot see, if there is one. Its figure's animator (on its
// object or under it) follows: the speed it walks at ("Speed"), aiming while it sees the target
// ("Aiming"), every shot ("Shoot").
class AIShooterController : public Component {
  public:
    // Whom it fights; empty: the object tagged "Player".
    Ref<GameObject> target;
    Ref<WeaponController> weaponController;
    float sightRange = 30;
    // It stops closing in at this distance, and backs off when nearer than half of it.
    float fightDistance = 8;
    float moveSpeed = 3;
    // Degrees off the line to the target, drawn per shot.
    float inaccuracy = 4;
    // Height of the eyes above the object's position.
    float eyeHeight = 1.6f;
    // The seed of its inaccuracy; 0: drawn from the game's random numbers at creation.
    int seed = 0;
    // Walked in turn, round and round, until it sees the target; empty: it waits.
    std::vector<Ref<GameObject>> patrolPoints;
    // Seconds it stays in cover after a hit; 0: it never takes cover.
    float coverTime = 0;
    // How far it looks for cover.
    float coverRange = 10;
    // It knows where the target is from the start and hunts it without having seen it (units
    // sent after the player).
    bool alerted = false;

    // The maximum health, handed to the health controller on the same object.
    int maxHealth = 100;
    void SetMaxHealth(int value);

    bool CanSeeTarget() const;
    // Its shots would reach the target's body: the lines from its eyes to the middle of the
    // target's chest and to either side of it meet nothing on the way. A seen target half
    // hidden by a lamp post is not a clear shot: it closes in rather than shoot the post.
    bool HasClearShot() const;
    bool seesTarget() const { return sees_; }
    int shots() const { return shots_; }
    // It has seen the target and hunts it.
    bool isChasing() const { return alerted_; }
    bool isInCover() const { return coverLeft_ > 0; }
    // The path it walks now (corners on the mesh).
    const NavMeshPath& path() const { return path_; }

    void OnCreated() override;
    void OnUpdate() override;

    void OnReleased() override;

  protected:
    // Walks at most `distance` towards a point on the ground, along the navigation mesh (in a
    // straight line where there is no mesh).
    virtual void MoveTowards(const Vector3& destination, float distance);

  private:
    // One frame of its rules; OnUpdate then hands its figure the motion that came of it.
    void Think();
    float NextRandom();
    GameObject* Target() const;
    void Patrol();
    bool FindCover(const Vector3& threat, Vector3& cover);
    uint32_t state_ = 0;  // 0: not seeded yet
    bool sees_ = false;
    bool alerted_ = false;
    int shots_ = 0;
    size_t patrolIndex_ = 0;
    Vector3 lastSeen_;
    Vector3 cover_;
    float coverLeft_ = 0;
    ListenerId hitListener_ = 0;
    Ref<HealthController> health_;
    NavMeshPath path_;
    Vector3 pathGoal_;
    size_t corner_ = 0;
    float repathIn_ = 0;
    // The last clear-shot check, made a few times a second while it stands to fight.
    bool clearShot_ = true;
    float clearCheckIn_ = 0;
    Ref<Animator> animator_;
};

}  // namespace host
