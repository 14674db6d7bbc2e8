#pragma once
// The destruction kit: props with health that break into pieces flying under the physics and
// fading away, and hit effects chosen by the kind of hit.
#include <string>
#include <vector>

#include "host/math.h"
#include "host/object.h"
#include "host/ref.h"
#include "host/registry.h"
#include "host/template.h"
#include "host/ui.h"

namespace host {

// A piece of a broken prop: waits, then shrinks to nothing and is destroyed.
class DebrisPiece : public Component {
  public:
    float fadeDelay = 3;
    float fadeTime = 1;

    // 1 until the fade starts, 0 at its end.
    float opacity() const { return opacity_; }

    void OnStart() override;
    void OnUpdate() override;

  private:
    float age_ = 0;
    float opacity_ = 1;
    Vector3 scale_ = Vector3::one();
};

// A prop that takes damage and breaks. Broken, it is switched off and its pieces (the children
// of `brokenTemplate`, or `pieceCount` boxes when there is none) fly apart from the last hit.
class DestructibleProp : public Component {
  public:
    float health = 100;
    Template brokenTemplate;
    int pieceCount = 6;
    // Size of the generated boxes.
    float pieceSize = 0.3f;
    // Speed at which pieces fly off, units per second.
    float breakForce = 4;
    float fadeDelay = 3;
    float fadeTime = 1;
    // The seed of the pieces' directions; 0: drawn from the game's random numbers.
    int seed = 0;

    Event<float> onDamaged;
    Event<> onBreak;

    // Loses health; at 0 or less the prop breaks (once).
    void ApplyDamage(float amount);
    void ApplyDamage(float amount, const Vector3& hitPosition);
    void Break();
    // Handler form.
    void Damage(float amount) { ApplyDamage(amount); }

    float currentHealth() const { return current_; }
    bool broken() const { return broken_; }
    // The pieces made when it broke (they go when they have faded).
    const std::vector<Ref<GameObject>>& pieces() const { return pieces_; }

    void OnCreated() override;
    void OnReleased() override;

  private:
    void Launch(GameObject& piece, const Vector3& from, uint32_t& state);
    float current_ = 100;
    bool broken_ = false;
    bool hasHit_ = false;
    Vector3 lastHit_;
    std::vector<Ref<GameObject>> pieces_;
};

// Kinds of hit that choose an effect.
enum class HitKind : uint8_t { Default, Bullet, Melee, Axe, Explosion };
std::vector<std::string_view> EnumNames(HitKind*);

// Effects played where something is hit, one per kind of hit.
class HitEffects : public Component {
  public:
    struct Effect {
        HitKind kind = HitKind::Default;
        Template effect;
        static void Fields(RecordBuilder<Effect>& r) {
            r.field("kind", &Effect::kind).field("effect", &Effect::effect);
        }
    };
    std::vector<Effect> effects;
    // Seconds each played effect lives.
    float effectLifetime = 2;

    // Plays the kind's effect (the Default one when the kind has none) at a point, its forward
    // axis along `facing`. Null when there is none to play.
    Ref<GameObject> PlayEffect(HitKind kind, const Vector3& position, const Vector3& facing);
    bool empty() const { return effects.empty(); }
    int played() const { return played_; }

  private:
    int played_ = 0;
};

}  // namespace host
