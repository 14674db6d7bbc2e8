// The shooter kit: health, the death handler, the generic animation, the shooter manager, the
// item manager and its checker, the ragdoll and the AI shooter controller.
#include "host/shooter.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "host/input.h"
#include "host/navigation.h"
#include "host/physics.h"
#include "host/services.h"
#include "host/time.h"
#include "host/weapons.h"
#include "runtime/kits/locomotion.h"

namespace host {

namespace {

// One hook serves every display. It is built at first use, so it can be set during static
// initialization in any order.
ShooterHud::DeathHook& DeathHookSlot() {
    static ShooterHud::DeathHook hook;
    return hook;
}

Ragdoll::ActivationHook& ActivationHookSlot() {
    static Ragdoll::ActivationHook hook;
    return hook;
}

// Each binding has its own try block, so one that throws a standard exception is logged and the
// rest still run.
void CallBindings(const std::vector<ButtonBinding>& bindings) {
    for (const auto& b : bindings) {
        try {
            b.Call();
        } catch (const std::exception& e) {
            Log::Error(std::string("event binding ") + b.handler + ": " + e.what());
        }
    }
}

// A small seeded generator of its own, so that one component's draws do not shift another's.
float NextUnit(uint32_t& s) {
    // An xorshift step: a state of zero would stay zero for good, so the caller must seed it with
    // something else. The top 24 bits divided by 2^24 give a value from 0 up to but not including
    // 1, which a float holds exactly.
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return float(s >> 8) / float(1u << 24);
}

}  // namespace

// ---- health -------------------------------------------------------------------------------

void HealthController::setCurrentHealth(float v) {
    // The new value is stored before it is announced, so listeners that read the health see it.
    // Setting the same value again announces nothing.
    if (v != _currentHealth) {
        _currentHealth = v;
        RaiseChangeHealth(v);
    }
    // Checked even when the value did not change. The flag is set before the event, so a listener
    // that sets health to zero or less again does not raise a second death. A later positive value
    // clears the flag.
    if (!_isDead && _currentHealth <= 0) {
        _isDead = true;
        RaiseOnDead();
    } else if (isDead() && _currentHealth > 0) {
        _isDead = false;
    }
}

bool HealthController::isDead() {
    return _isDead;
}

// Listeners added in code run first, then the configured bindings.
void HealthController::RaiseOnDead() {
    onDeadEvent.Invoke(Ref<GameObject>(&gameObject()));
    CallBindings(onDead);
}

void HealthController::TakeDamage(const DamageRecord& damage) {
    if (isDead()) return;
    // Listeners hear of the hit while the health still has its old value. Then the health drops,
    // which may raise the death events, and the ragdoll comes last.
    onReceiveDamage.Invoke(damage);
    setCurrentHealth(_currentHealth - float(damage.damageValue));
    if (auto ragdoll = GetComponent<Ragdoll>()) {
        // The caller's record is const, so the flag is set on a copy. The health is read after the
        // death events: a listener that healed the character in time prevents the forced fall.
        DamageRecord r = damage;
        if (_currentHealth <= 0) r.activeRagdoll = true;  // a death always falls
        if (r.activeRagdoll) ragdoll->ActivateRagdoll(r);
    }
}

// Rounds to whole points, halves away from zero: 2.5 takes 3, while 0.4 takes 0 and is still
// reported as a hit. The character's own position stands for the hit point.
void HealthController::Damage(float amount) {
    DamageRecord d;
    d.damageValue = int(std::lround(amount));
    d.hitPosition = transform().position();
    TakeDamage(d);
}

void HealthController::AddHealth(float amount) {
    // Healing does not raise the dead; ResetHealth does that. Negative amounts are ignored, so
    // this cannot be used to do damage.
    if (_isDead || amount <= 0) return;
    setCurrentHealth(std::min(maxHealth, _currentHealth + amount));
}

void HealthController::ResetHealth() {
    _isDead = false;
    setCurrentHealth(maxHealth);
}

void HealthController::OnCreated() {
    // Written straight to the field, so trimming the starting value is not announced as a change.
    if (_currentHealth > maxHealth) _currentHealth = maxHealth;
}

void HealthController::OnReleased() {
    DamageReceiver::OnReleased();
    onDeadEvent.RemoveAllListeners();
    onChangeHealth.RemoveAllListeners();
}

// ---- the heads-up display's death handler -------------------------------------------------

ShooterHud::DeathHook ShooterHud::SetDeathHook(DeathHook hook) {
    // Hands back the previous hook, so that the caller can restore it or call it from its own.
    return std::exchange(DeathHookSlot(), std::move(hook));
}

void ShooterHud::OnStart() {
    // An assigned controller wins; otherwise the one on or under the object tagged "Player" is
    // watched. With neither, the display hears of no death.
    watched_ = healthController;
    if (!watched_) {
        if (auto player = GameObject::FindWithTag("Player"))
            watched_ = player->GetComponentInChildren<HealthController>();
    }
    if (!watched_) return;
    // The listener holds a checked reference instead of `this`, since the watched character may
    // outlive the display.
    Ref<ShooterHud> self(this);
    listener_ = watched_->onDeadEvent.AddListener([self](Ref<GameObject> character) {
        if (self.alive()) self->OnDead(std::move(character));
    });
}

void ShooterHud::OnDead(Ref<GameObject> character) {
    ++deaths_;
    // The panel is shown before the hook runs, so the hook can still change or hide it.
    if (deathPanel) deathPanel->SetActive(true);
    if (const auto& hook = DeathHookSlot()) hook(*this, character);
}

void ShooterHud::OnReleased() {
    // Removed from watched_, where it was added, because healthController may have been assigned
    // anew since.
    if (watched_ && listener_) watched_->onDeadEvent.RemoveListener(listener_);
    watched_ = nullptr;
}

// ---- generic animation --------------------------------------------------------------------

void GenericAnimation::OnCreated() {
    instance = Ref<GenericAnimation>(this);
}

Animator* GenericAnimation::Target() {
    if (!animator) animator = gameObject().GetComponentInChildren<Animator>(true);
    return animator.alive() ? animator.get() : nullptr;
}

void GenericAnimation::PlayAnimation() {
    Animator* a = Target();
    // Counts requests, including those that find no animator.
    ++plays_;
    if (!a) return;
    // The bool is set in addition to whichever of the two follows. A trigger takes precedence, and
    // the state is played only when no trigger is named.
    if (!boolParameter.empty()) a->SetBool(boolParameter, true);
    if (!trigger.empty())
        a->SetTrigger(trigger);
    else if (!animationState.empty())
        a->Play(animationState);
}

void GenericAnimation::PlayState(std::string state) {
    ++plays_;
    if (Animator* a = Target()) a->Play(state);
}

// ---- shooter manager ----------------------------------------------------------------------

void ShooterManager::OnCreated() {
    if (!weaponController)
        weaponController = gameObject().GetComponentInChildren<WeaponController>(true);
}

// A zero direction has nothing to normalize, so it is ignored and the last ray stays. A ray once
// given is used until the next one, so the caller must keep it up to date as the character moves.
void ShooterManager::SetAimRay(const Vector3& origin, const Vector3& direction) {
    if (direction.sqrMagnitude() == 0) return;
    origin_ = origin;
    direction_ = direction.normalized();
    hasRay_ = true;
}

// Until a first ray is given, aiming starts 1.5 above the character's position and, in
// aimDirection, follows its forward direction.
Vector3 ShooterManager::aimOrigin() const {
    return hasRay_ ? origin_ : transform().position() + Vector3::up() * 1.5f;
}

Vector3 ShooterManager::aimDirection() const {
    return hasRay_ ? direction_ : transform().forward();
}

bool ShooterManager::isAiming() const {
    return alwaysAim || Input::ButtonHeld(aimButton);
}

bool ShooterManager::Shoot() {
    if (!weaponController.alive()) return false;
    // The weapon fires from its muzzle towards the point the aim ray reaches.
    const Vector3 from = aimOrigin(), dir = aimDirection();
    // If the ray meets nothing, the shot goes for its far end. With the aim at (0, 1.5, 0) along
    // +Z, a hit 10 away and the muzzle at (0.3, 1.2, 0.5), the shot flies along (-0.3, 0.3, 9.5)
    // and meets the aimed point.
    Vector3 aimed = from + dir * aimDistance;
    RaycastHit hit;
    if (Physics::Raycast(from, dir, hit, aimDistance)) aimed = hit.point;
    GameObject& m = weaponController->muzzle.alive() ? *weaponController->muzzle
                                                     : weaponController->gameObject();
    const Vector3 start = m.transform().position();
    Vector3 toward = aimed - start;
    // A point right at the muzzle leaves no direction to fly in, so the aim's own is used.
    if (toward.sqrMagnitude() < 1e-8f) toward = dir;
    // Launch may refuse the shot, and then no shooting animation plays.
    if (!weaponController->Launch(start, toward.normalized())) return false;
    runtime::kits::AnimateShot(runtime::kits::FigureAnimator(gameObject(), animator_));
    return true;
}

void ShooterManager::OnUpdate() {
    runtime::kits::AnimateAim(runtime::kits::FigureAnimator(gameObject(), animator_), isAiming());
    // A held button tries a shot every frame, and Launch decides which of them leave. With an
    // empty fireButton, shots come only from outside calls to Shoot.
    if (!fireButton.empty() && Input::ButtonHeld(fireButton)) Shoot();
}

// ---- item manager -------------------------------------------------------------------------

void ItemManager::OnCreated() {
    if (!weaponController)
        weaponController = gameObject().GetComponentInChildren<WeaponController>(true);
    // Slots hold item ids, with -1 for a free one. They must exist before the start items are
    // added, as these are placed in them.
    area_.assign(size_t(std::max(0, equipSlots)), -1);
    // There is at most one entry per id, so while the item list keeps its size, adding items does
    // not move the entries.
    items_.reserve(itemListData.size());
    // Each start item is equipped at once and takes off the one before, so the last valid one ends
    // up equipped.
    for (int id : startItems) AddItem({id, 1, true, true}, true);
}

void ItemManager::OnReleased() {
    onEquipItem.RemoveAllListeners();
    onUnequipItem.RemoveAllListeners();
    onAddItem.RemoveAllListeners();
}

const ItemDefinition* ItemManager::Definition(int id) const {
    for (const auto& d : itemListData)
        if (d.id == id) return &d;
    return nullptr;
}

Item* ItemManager::Find(int id) {
    for (auto& i : items_)
        if (i.id == id) return &i;
    return nullptr;
}

const Item* ItemManager::GetItem(int id) const {
    for (const auto& i : items_)
        if (i.id == id) return &i;
    return nullptr;
}

int ItemManager::ItemAmount(int id) const {
    const Item* i = GetItem(id);
    return i ? i->amount : 0;
}

// DoEquip takes off the old item before it puts on a new one, so the first match is the equipped
// item.
const Item* ItemManager::equippedItem() const {
    for (const auto& i : items_)
        if (i.equipped) return &i;
    return nullptr;
}

// Follows changes to equipSlots; when it shrinks, the ids in the last slots are dropped. An item
// already placed keeps its slot. When the area is full the item gets none, though it can still be
// equipped.
void ItemManager::PlaceInArea(int id) {
    if (area_.size() != size_t(std::max(0, equipSlots)))
        area_.resize(size_t(std::max(0, equipSlots)), -1);
    if (std::find(area_.begin(), area_.end(), id) != area_.end()) return;
    auto slot = std::find(area_.begin(), area_.end(), -1);
    if (slot != area_.end()) *slot = id;
}

bool ItemManager::AddItem(const ItemReference& ref, bool immediate) {
    const ItemDefinition* def = Definition(ref.id);
    if (!def || ref.amount <= 0) {
        Log::Warning("ItemManager: no item " + std::to_string(ref.id) + " in the item list");
        return false;
    }
    Item* item = Find(ref.id);
    if (item) {
        // The stack limit is at least 1, and what exceeds it is lost: holding 25 of at most 30 and
        // adding 10 leaves 30, and the call still succeeds.
        item->amount = std::min(std::max(1, def->maxStack), item->amount + ref.amount);
    } else {
        Item fresh;
        fresh.id = def->id;
        fresh.name = def->name;
        fresh.amount = std::min(std::max(1, def->maxStack), ref.amount);
        fresh.weaponIndex = def->weaponIndex;
        items_.push_back(std::move(fresh));
        item = &items_.back();
    }
    // Listeners get a copy, because one that adds items itself may move the entries. For the same
    // reason the steps after the event use the id and not `item`.
    const Item added = *item;
    onAddItem.Invoke(added);
    if (ref.addToEquipArea || ref.autoEquip) PlaceInArea(ref.id);
    if (ref.autoEquip) EquipItem(ref.id, immediate);
    return true;
}

void ItemManager::AddItemById(int id) {
    AddItem({id, 1, true, true}, true);
}

// True means the item is held and the request was accepted; with a delay it is not equipped yet
// when this returns.
bool ItemManager::EquipItem(int id, bool immediate) {
    if (!Find(id)) return false;
    if (immediate || equipDelay <= 0) {
        DoEquip(id);
        return true;
    }
    Ref<ItemManager> self(this);
    // The values are passed as arguments and not captured. A coroutine keeps copies of its
    // parameters, whereas captures live in the lambda object, a temporary that is gone when the
    // wait ends.
    StartSequence([](Ref<ItemManager> self, int id, float delay) -> Sequence {
        co_await Wait(delay);
        self->DoEquip(id);
    }(self, id, equipDelay));
    return true;
}

void ItemManager::DoEquip(int id) {
    Item* item = Find(id);
    // An item already equipped is left alone, so no event is raised twice for it.
    if (!item || item->equipped) return;
    if (const Item* old = equippedItem()) UnequipItem(old->id);
    // Found again, since the listeners called by UnequipItem may have added items and moved the
    // entries.
    item = Find(id);
    item->equipped = true;
    PlaceInArea(id);
    // A negative weaponIndex marks an item that is no weapon, and the current weapon stays
    // selected.
    if (item->weaponIndex >= 0 && weaponController.alive())
        weaponController->SelectWeapon(item->weaponIndex);
    const Item copy = *item;
    onEquipItem.Invoke(copy);
}

// Only the flag changes and the event is raised; the item keeps its slot, and the weapon stays
// selected.
bool ItemManager::UnequipItem(int id) {
    Item* item = Find(id);
    if (!item || !item->equipped) return false;
    item->equipped = false;
    const Item copy = *item;
    onUnequipItem.Invoke(copy);
    return true;
}

// ---- equipped-item checker ----------------------------------------------------------------

void EquippedItemChecker::OnCreated() {
    instance = Ref<EquippedItemChecker>(this);
}

void EquippedItemChecker::OnStart() {
    Setup();
}

void EquippedItemChecker::Setup() {
    Watch(itemManager ? itemManager : gameObject().GetComponentInParent<ItemManager>());
}

void EquippedItemChecker::Watch(const Ref<ItemManager>& manager) {
    // The old manager is left first. Otherwise its events would still arrive, and watching the
    // same manager twice would check each item twice.
    Leave();
    itemManager = manager;
    if (!manager) return;
    watched_ = manager;
    Ref<EquippedItemChecker> self(this);
    // Both events go to CheckItem, which tells them apart by the item's own `equipped` flag.
    onEquip_ = manager->onEquipItem.AddListener([self](const Item& i) {
        if (self.alive()) self->CheckItem(i);
    });
    onUnequip_ = manager->onUnequipItem.AddListener([self](const Item& i) {
        if (self.alive()) self->CheckItem(i);
    });
}

// In a swap from item 3 to item 5 the unequip event comes first, so the id goes from 3 to -1 to 5.
// Taking off an item other than the current one changes nothing.
void EquippedItemChecker::CheckItem(const Item& item) {
    ++checks_;
    if (item.equipped)
        equipped_ = item.id;
    else if (equipped_ == item.id)
        equipped_ = -1;
}

void EquippedItemChecker::Leave() {
    if (watched_) {
        watched_->onEquipItem.RemoveListener(onEquip_);
        watched_->onUnequipItem.RemoveListener(onUnequip_);
    }
    watched_ = nullptr;
    onEquip_ = onUnequip_ = 0;
}

void EquippedItemChecker::OnReleased() {
    Leave();
}

// ---- ragdoll ------------------------------------------------------------------------------

Ragdoll::ActivationHook Ragdoll::SetActivationHook(ActivationHook hook) {
    return std::exchange(ActivationHookSlot(), std::move(hook));
}

// A hit on a character already down neither restarts the clock nor pushes it again. active_ is set
// before the bodies, the hook and the bindings run, so a call made from within them returns at
// once.
void Ragdoll::ActivateRagdoll(const DamageRecord& damage) {
    // Kit steps before the game's rules.
    if (active_ || !damage.activeRagdoll) return;
    damage_ = damage;
    // Copied at the fall, so a change to timeToStayRagdolled counts from the next one.
    stay_ = timeToStayRagdolled;
    down_ = 0;
    active_ = true;
    ++activations_;
    // Taken off its parent, keeping its place in the world, so that a moving parent does not drag
    // it along. GetUp returns it there.
    if (GameObject* p = gameObject().parent()) {
        formerParent_ = Ref<GameObject>(p);
        transform().SetParent(nullptr, true);
    }
    // Switched off before the bodies start, as an animator would keep writing its pose over their
    // motion.
    if (auto animator = gameObject().GetComponentInChildren<Animator>(true))
        animator->setEnabled(false);
    if (bodies_) bodies_->SetSimulated(true, damage);

    auto health = GetComponent<HealthController>();
    // A character without health counts as alive, and so gets up again.
    dead_ = health && health->currentHealth() <= 0;

    if (const auto& hook = ActivationHookSlot()) hook(*this, damage);

    // Kit steps after them: the fall is reported.
    CallBindings(onRagdolled);
}

// Undoes the fall: the bodies put the limbs back first, then the former parent returns if it is
// still alive, and only then does the animator take over the pose.
void Ragdoll::GetUp() {
    if (!active_) return;
    active_ = false;
    if (bodies_) bodies_->SetSimulated(false, damage_);
    if (formerParent_.alive()) transform().SetParent(&formerParent_->transform(), true);
    formerParent_ = nullptr;
    if (auto animator = gameObject().GetComponentInChildren<Animator>(true)) {
        animator->setEnabled(true);
        if (!getUpState.empty()) animator->Play(getUpState);
    }
}

void Ragdoll::OnUpdate() {
    if (!active_) return;
    auto health = GetComponent<HealthController>();
    // Read anew each frame, so a death while lying down keeps it there and a revival lets it rise.
    // The clock below stands still while it is dead.
    dead_ = health && health->currentHealth() <= 0;
    if (dead_) return;  // the dead stay down
    down_ += Time::deltaTime();
    // Both the time and the rest are needed: with a stay of 3 seconds, a body still sliding then
    // lies on until it stops. Without bodies the time alone decides.
    if (down_ >= stay_ && (!bodies_ || bodies_->AtRest())) GetUp();
}

void Ragdoll::OnReleased() {
    bodies_ = nullptr;
    formerParent_ = nullptr;
}

// ---- AI shooter controller ----------------------------------------------------------------

void AIShooterController::OnCreated() {
    // Room for the corners of a long path across the streets, so that hunting does not
    // allocate frame after frame.
    path_.corners.reserve(128);
    if (!weaponController)
        weaponController = gameObject().GetComponentInChildren<WeaponController>(true);
    SetMaxHealth(maxHealth);
}

// Lowering the maximum cuts the current health to it, while raising it heals nothing: 80 of 100
// becomes 50 of 50, and then 50 of 100. The cut goes through setCurrentHealth, so listeners hear
// of it.
void AIShooterController::SetMaxHealth(int value) {
    maxHealth = value;
    if (auto health = GetComponent<HealthController>()) {
        health->maxHealth = float(value);
        if (health->currentHealth() > float(value)) health->setCurrentHealth(float(value));
    }
}

// A state of zero means not yet seeded. The same non-zero `seed` gives the same run of aiming
// errors.
float AIShooterController::NextRandom() {
    if (state_ == 0) {
        // Seeded at the first shot, so that a seed set after creation counts.
        state_ = seed != 0 ? uint32_t(seed) : uint32_t(Random::Range(1, 0x7fffffff));
        if (state_ == 0) state_ = 1;
    }
    return NextUnit(state_);
}

GameObject* AIShooterController::Target() const {
    if (target.alive()) return target.get();
    return nullptr;
}

bool AIShooterController::CanSeeTarget() const {
    GameObject* t = Target();
    if (!t || !t->activeInHierarchy()) return false;
    const Vector3 eye = transform().position() + Vector3::up() * eyeHeight;
    const Vector3 aim = t->transform().position() + Vector3::up() * eyeHeight;
    const Vector3 d = aim - eye;
    const float dist = d.magnitude();
    // Also rules out a distance near zero, by which the direction below could not be divided.
    if (dist > sightRange || dist < 1e-4f) return false;
    RaycastHit hit;
    // A free line counts as seen, so a target without a collider can be seen too.
    if (!Physics::Raycast(eye, d / dist, hit, dist)) return true;
    // Seen when the first thing on the line belongs to the target.
    GameObject* h = &hit.collider->gameObject();
    for (; h; h = h->parent())
        if (h == t) return true;
    return false;
}

bool AIShooterController::HasClearShot() const {
    GameObject* t = Target();
    if (!t || !t->activeInHierarchy()) return false;
    const Vector3 eye = transform().position() + Vector3::up() * eyeHeight;
    // Three quarters of the eye height: 1.6 makes the chest 1.2 above the target's position.
    const Vector3 chest = t->transform().position() + Vector3::up() * (eyeHeight * 0.75f);
    Vector3 flat = chest - eye;
    flat.y = 0;
    // Standing on the same spot leaves no sideways direction for the outer lines, so the shot
    // counts as clear.
    if (flat.sqrMagnitude() < 1e-6f) return true;
    // A human body's half width either side of the middle.
    const Vector3 side = Vector3::Cross(Vector3::up(), flat).normalized() * 0.3f;
    for (const Vector3& aim : {chest, chest + side, chest - side}) {
        const Vector3 d = aim - eye;
        const float dist = d.magnitude();
        RaycastHit hit;
        if (!Physics::Raycast(eye, d / dist, hit, dist)) continue;
        const bool target = hit.collider->transform().IsChildOf(t->transform());
        // Something short of the body takes the shots; past the side of a slim figure a line
        // may meet nothing, or what stands behind it.
        if (!target && hit.distance < dist - 0.3f) return false;
    }
    return true;
}

// Goes along the mesh by at most `distance` and at most one frame's walk; callers pass Infinity to
// be held back by speed alone. Without a path it heads straight for the destination and keeps its
// own height.
void AIShooterController::MoveTowards(const Vector3& destination, float distance) {
    const float dt = Time::deltaTime();
    Vector3 me = transform().position();
    repathIn_ -= dt;
    const Vector3 moved = destination - pathGoal_;
    if (repathIn_ <= 0 || moved.sqrMagnitude() > 1.0f || path_.corners.empty()) {
        // A new path twice a second, or when the goal moved on.
        pathGoal_ = destination;
        repathIn_ = 0.5f;
        if (!NavMesh::CalculatePath(me, destination, path_)) path_.corners.clear();
        // Corner 0 is where the path starts, so walking begins towards corner 1.
        corner_ = 1;
    }
    float left = std::min(distance, moveSpeed * dt);
    while (left > 1e-5f) {
        Vector3 next = destination;
        if (!path_.corners.empty()) {
            if (corner_ >= path_.corners.size()) return;  // at the end of the path
            next = path_.corners[corner_];
        }
        Vector3 to = next - me;
        if (path_.corners.empty()) to.y = 0;
        const float len = to.magnitude();
        // A corner within reach uses up only its share of the step: with 0.5 left and the corner
        // 0.2 away, 0.3 goes towards the next one.
        if (len <= left) {
            me = me + to;
            left -= len;
            if (path_.corners.empty()) break;
            ++corner_;
            continue;
        }
        me = me + to / len * left;
        break;
    }
    transform().setPosition(me);
}

void AIShooterController::Patrol() {
    if (patrolPoints.empty()) return;
    // Each point is looked at no more than once a frame, so the loop ends even if all are dead or
    // already reached. The index only grows and is wrapped by the modulo.
    for (size_t tries = 0; tries < patrolPoints.size(); ++tries) {
        const Ref<GameObject>& p = patrolPoints[patrolIndex_ % patrolPoints.size()];
        if (!p.alive()) {
            ++patrolIndex_;
            continue;
        }
        Vector3 to = p->transform().position() - transform().position();
        to.y = 0;
        // Within 0.3 across the ground counts as reached, and height is ignored.
        if (to.magnitude() < 0.3f) {
            ++patrolIndex_;
            continue;
        }
        transform().setRotation(Quaternion::LookRotation(to));
        MoveTowards(p->transform().position(), Mathf::Infinity);
        return;
    }
}

bool AIShooterController::FindCover(const Vector3& threat, Vector3& cover) {
    // Points round it on the mesh, nearest first, the first that the threat cannot see.
    const Vector3 me = transform().position();
    // Tries up to 48 spots, 16 directions 22.5 degrees apart on each ring. With a coverRange of 10
    // the rings lie at 3.5, 7 and 10. `cover` is written only on success.
    for (float ring : {0.35f, 0.7f, 1.0f}) {
        for (int k = 0; k < 16; ++k) {
            const float a = float(k) * (2 * Mathf::PI / 16);
            const Vector3 probe = me + Vector3(std::sin(a), 0, std::cos(a)) * (coverRange * ring);
            NavMeshHit on;
            if (!NavMesh::SamplePosition(probe, on, 1.5f)) continue;
            const Vector3 eye = on.position + Vector3::up() * eyeHeight;
            const Vector3 d = eye - threat;
            const float dist = d.magnitude();
            if (dist < 1e-3f) continue;
            RaycastHit hit;
            // Nothing on the line means the threat would see it there, so the spot is no cover.
            if (!Physics::Raycast(threat, d / dist, hit, dist)) continue;
            // A line stopped by the character's own collider does not count, since that collider
            // moves along with it.
            bool mine = false;
            for (GameObject* h = &hit.collider->gameObject(); h; h = h->parent())
                if (h == &gameObject()) mine = true;
            if (mine) continue;
            cover = on.position;
            return true;
        }
    }
    return false;
}

void AIShooterController::OnReleased() {
    // The listener captures a plain `this`, so it must be gone from the health controller before
    // this object is.
    if (health_.alive() && hitListener_) health_->onReceiveDamage.RemoveListener(hitListener_);
    hitListener_ = 0;
    health_ = nullptr;
    target = nullptr;
    weaponController = nullptr;
    patrolPoints.clear();
}

void AIShooterController::OnUpdate() {
    const Vector3 before = transform().position();
    Think();
    // Guards against Think having led to this object's destruction; nothing below may use it then.
    if (destroyed()) return;
    Animator* a = runtime::kits::FigureAnimator(gameObject(), animator_);
    const Vector3 moved = transform().position() - before;
    const float dt = Time::deltaTime();
    // The speed comes from the distance really covered, so a blocked character shows 0. A move of
    // 0.03 by 0.04 in 0.02 seconds gives 2.5. The check on dt covers frames in which no time
    // passes.
    runtime::kits::AnimateMotion(a, dt > 0 ? std::hypot(moved.x, moved.z) / dt : 0.0f, true);
    runtime::kits::AnimateAim(a, sees_);
}

// Makes one decision a frame, and the first that applies ends it: dead, down, taking cover,
// patrolling, hunting, then fighting. Shots are fired only in the last, so only with the target in
// sight.
void AIShooterController::Think() {
    if (!health_) health_ = GetComponent<HealthController>();
    if (health_.alive() && health_->isDead()) return;
    if (auto ragdoll = GetComponent<Ragdoll>(); ragdoll && ragdoll->isActive()) return;
    if (!target) {
        if (auto player = GameObject::FindWithTag("Player")) target = player;
    }
    // A non-zero hitListener_ marks the listener as added, so it is added once, and only if cover
    // is wanted.
    if (coverTime > 0 && health_.alive() && !hitListener_)
        hitListener_ = health_->onReceiveDamage.AddListener([this](const DamageRecord&) {
            // An infinite x stands for a spot not yet chosen; Think chooses it on its next run. A
            // further hit while in cover keeps the spot and only renews the time.
            if (coverLeft_ <= 0) cover_ = Vector3(Mathf::Infinity, 0, 0);
            coverLeft_ = coverTime;
        });
    sees_ = CanSeeTarget();
    GameObject* t = Target();
    // Stays set once the target has been seen, so the character then hunts a lost target instead
    // of going back to patrol.
    if (sees_ || alerted) alerted_ = true;
    if (coverLeft_ > 0 && t) {
        // The time spent walking to the cover counts as cover time.
        coverLeft_ -= Time::deltaTime();
        if (cover_.x == Mathf::Infinity &&
            !FindCover(t->transform().position() + Vector3::up() * eyeHeight, cover_))
            coverLeft_ = 0;  // nowhere to hide: it fights on
        if (coverLeft_ > 0) {
            MoveTowards(cover_, Mathf::Infinity);
            return;
        }
    }
    if (!alerted_ || !t) {
        Patrol();
        return;
    }
    if (!sees_) {
        // Out of sight: it hunts the target through the streets.
        if (!t->activeInHierarchy()) return;
        const Vector3 flat = t->transform().position() - transform().position();
        // Faces the corner it is walking to. The path is the one left by the last MoveTowards, as
        // this frame's call comes after.
        if (Vector3(flat.x, 0, flat.z).sqrMagnitude() > 1e-6f && !path_.corners.empty() &&
            corner_ < path_.corners.size()) {
            Vector3 way = path_.corners[corner_] - transform().position();
            way.y = 0;
            if (way.sqrMagnitude() > 1e-6f) transform().setRotation(Quaternion::LookRotation(way));
        }
        MoveTowards(t->transform().position(), Mathf::Infinity);
        return;
    }
    const Vector3 me = transform().position(), there = t->transform().position();
    Vector3 flat = there - me;
    // Levelled, so the character turns without tilting and the distances below are measured across
    // the ground.
    flat.y = 0;
    if (flat.sqrMagnitude() > 1e-6f) transform().setRotation(Quaternion::LookRotation(flat));
    const float dist = flat.magnitude();
    // With something in the line of fire it keeps coming, round it along the mesh, as near as
    // it would back off from. Farther off than it fights from, it comes on anyway.
    clearCheckIn_ -= Time::deltaTime();
    if (dist > fightDistance + 0.5f) {
        // Out of fighting range no rays are spent on the check, and the zeroed timer makes it run
        // on the first frame back in range.
        clearShot_ = true;
        clearCheckIn_ = 0;
    } else if (clearCheckIn_ <= 0) {
        clearShot_ = HasClearShot();
        // The three rays of HasClearShot are cast about five times a second, not every frame.
        clearCheckIn_ = 0.2f;
    }
    // With a fightDistance of 10 it stops at 10 when the shot is clear and closes in to 5 when it
    // is not; nearer than 5 it backs off.
    const float stand = clearShot_ ? fightDistance : fightDistance * 0.5f;
    if (dist > stand) {
        MoveTowards(there, dist - stand);
    } else if (dist < fightDistance * 0.5f && dist > 1e-3f) {
        // Too close: it backs off along the mesh, facing the target.
        const float back = fightDistance * 0.5f - dist;
        // The goal lies 0.5 farther than needed, while MoveTowards is held to `back`: at 3 from
        // the target with a fightDistance of 10, it aims 2.5 behind itself and walks at most 2.
        Vector3 away = me - flat / dist * (back + 0.5f);
        NavMeshHit edge;
        // The goal is cut off at the edge of the mesh, so it does not back off to where it cannot
        // stand.
        if (NavMesh::Raycast(me, away, edge)) away = edge.position;
        MoveTowards(away, back);
    }
    if (!weaponController.alive()) return;
    if (auto th = t->GetComponent<HealthController>(); th && th->isDead()) return;
    // Aim at the chest with a seeded error of up to `inaccuracy` degrees.
    const Vector3 eye = me + Vector3::up() * eyeHeight;
    Vector3 dir = (there + Vector3::up() * (eyeHeight * 0.75f) - eye).normalized();
    // Maps a draw from 0..1 to -1..1: 0.75 with an inaccuracy of 4 gives +2 degrees. Both draws
    // come before Launch decides, so a refused shot uses up numbers too.
    const float yaw = (NextRandom() * 2 - 1) * inaccuracy;
    const float pitch = (NextRandom() * 2 - 1) * inaccuracy;
    // The pitch about the sideways axis is applied first, then the yaw about the vertical.
    dir = Quaternion::AngleAxis(yaw, Vector3::up()) *
          (Quaternion::AngleAxis(pitch, Vector3::Cross(Vector3::up(), dir).normalized()) * dir);
    if (weaponController->Launch(eye, dir)) {
        ++shots_;
        runtime::kits::AnimateShot(runtime::kits::FigureAnimator(gameObject(), animator_));
    }
}

}  // namespace host

// ---- registrations ------------------------------------------------------------------------

VYK_REGISTER_AS(HealthController, host::HealthController, "HealthController") {
    using H = host::HealthController;
    // The current health and the dead flag are bound as plain fields, so they bypass
    // setCurrentHealth and its events.
    type.field("maxHealth", &H::maxHealth)
        .field("_currentHealth", &H::_currentHealth)
        .field("_isDead", &H::_isDead)
        .field("onDead", &H::onDead)
        .handler("Damage", &H::Damage)
        .handler("AddHealth", &H::AddHealth)
        .handler("ResetHealth", &H::ResetHealth);
}

VYK_REGISTER_AS(ShooterHud, host::ShooterHud, "ShooterHud") {
    type.field("healthController", &host::ShooterHud::healthController)
        .field("deathPanel", &host::ShooterHud::deathPanel)
        .handler("OnDead", &host::ShooterHud::OnDead);
}

VYK_REGISTER_AS(GenericAnimation, host::GenericAnimation, "GenericAnimation") {
    using G = host::GenericAnimation;
    type.field("animator", &G::animator)
        .field("animationState", &G::animationState)
        .field("trigger", &G::trigger)
        .field("boolParameter", &G::boolParameter)
        .handler("PlayAnimation", &G::PlayAnimation)
        .handler("PlayState", &G::PlayState)
        .instance("instance", G::instance);
}

VYK_REGISTER_AS(ShooterManager, host::ShooterManager, "ShooterManager") {
    using S = host::ShooterManager;
    type.field("alwaysAim", &S::alwaysAim)
        .field("weaponController", &S::weaponController)
        .field("fireButton", &S::fireButton)
        .field("aimButton", &S::aimButton)
        .field("aimDistance", &S::aimDistance);
}

VYK_REGISTER_AS(ItemManager, host::ItemManager, "ItemManager") {
    using I = host::ItemManager;
    // The handler named "AddItem" is AddItemById: it takes an id alone, adds one and equips it at
    // once.
    type.field("itemListData", &I::itemListData)
        .field("equipSlots", &I::equipSlots)
        .field("equipDelay", &I::equipDelay)
        .field("weaponController", &I::weaponController)
        .field("startItems", &I::startItems)
        .handler("AddItem", &I::AddItemById);
}

VYK_REGISTER_AS(EquippedItemChecker, host::EquippedItemChecker, "EquippedItemChecker") {
    type.field("itemManager", &host::EquippedItemChecker::itemManager)
        .instance("instance", host::EquippedItemChecker::instance);
}

VYK_REGISTER_AS(Ragdoll, host::Ragdoll, "Ragdoll") {
    // Called through its handler, GetUp skips the checks of time, rest and death that OnUpdate
    // makes.
    type.field("timeToStayRagdolled", &host::Ragdoll::timeToStayRagdolled)
        .field("getUpState", &host::Ragdoll::getUpState)
        .field("onRagdolled", &host::Ragdoll::onRagdolled)
        .handler("GetUp", &host::Ragdoll::GetUp);
}

VYK_REGISTER_AS(AIShooterController, host::AIShooterController, "AIShooterController") {
    using A = host::AIShooterController;
    // The maxHealth field reaches the health controller when this component is created. Later
    // changes have to go through SetMaxHealth, which passes them on.
    type.field("target", &A::target)
        .field("weaponController", &A::weaponController)
        .field("sightRange", &A::sightRange)
        .field("fightDistance", &A::fightDistance)
        .field("moveSpeed", &A::moveSpeed)
        .field("inaccuracy", &A::inaccuracy)
        .field("eyeHeight", &A::eyeHeight)
        .field("seed", &A::seed)
        .field("maxHealth", &A::maxHealth)
        .field("patrolPoints", &A::patrolPoints)
        .field("coverTime", &A::coverTime)
        .field("coverRange", &A::coverRange)
        .field("alerted", &A::alerted)
        .handler("SetMaxHealth", &A::SetMaxHealth);
}
