/*
 * Applies cash, counter and spawn rules to deaths through two hooks, one for damage managers and
 * one for ragdolls. Both lower the same MissionAI counter, but the damage hook completes the level
 * at zero while the ragdoll hook plays the victory animation. GunSelection::Mode decides which
 * rules apply.
 */
#include "world/KillRules.h"

#include "combat/Characters.h"
#include "data/GameConfiguration.h"
#include "data/Preferences.h"
#include "flow/GunSelection.h"
#include "host/services.h"
#include "menu/MainMenuPopUp.h"
#include "play/GameManager.h"
#include "world/EnemiesSpawner.h"
#include "world/MissionAI.h"
#include "world/PoliceSpawn.h"
#include "world/SiitingCar.h"

namespace vyk {

namespace {

// Kills pay with a plain addition; it saturates at the 32-bit limit like every other addition.
void Pay(int amount) {
    GameConfiguration::AddIntegerGameKeyValue(GameConfiguration::gameCashKey, amount);
}

void RefreshCash() {
    if (MainMenuPopUp::instance) MainMenuPopUp::instance->UpdateText();
}

void PlayVictory() {
    if (host::GenericAnimation::instance) host::GenericAnimation::instance->PlayAnimation();
}

// Initialising these constants installs the hooks during static initialisation, so no other code
// has to call a set-up function.
const auto kDeadRules = host::DamageManager::SetDeadHook(&DamageManagerDead);
const auto kRagdollRules = host::Ragdoll::SetActivationHook(&RagdollActivated);

}  // namespace

void DamageManagerDead(host::DamageManager& target) {
    // The 100 is paid only when a death effect is set and the pooled one fails to spawn, so the
    // copy is used instead.
    if (target.deathEffect && !target.SpawnPooledEffect()) {
        target.SpawnEffectCopy();
        Pay(100);
        RefreshCash();
    }
    target.ReleaseTarget();
    target.gameObject().SendMessage("OnDead");
    auto& mission = MissionAI::instance.get();
    // A counter already at zero stops here, so later deaths neither pay the 50 nor complete the
    // level again.
    if (GunSelection::Mode() != 1 || !mission || mission->counter < 1) return;
    mission->counter -= 1;
    mission->ShowCounter();
    Pay(50);
    if (mission->counter != 0) return;
    auto& seats = SiitingCar::instance.get();
    if (seats && seats->shooters && !seats->shooters->activeInHierarchy())
        host::Log::Write("Masti kar raya");
    if (GameManager::instance) GameManager::instance->LevelComplete();
}

void RagdollActivated(host::Ragdoll& ragdoll, const host::DamageRecord&) {
    // Read first, before the calls below can change anything; only the police rule needs it.
    const bool dead = ragdoll.isDead();
    Pay(50);
    RefreshCash();
    if (Characters::_instance) Characters::_instance->ImagesEffect();
    const int mode = GunSelection::Mode();
    if (mode == 2 && EnemiesSpawner::instance) EnemiesSpawner::instance->Spawn();
    auto& mission = MissionAI::instance.get();
    if ((mode == 1 || mode == 2) && mission && mission->counter >= 1) {
        mission->counter -= 1;
        if (mission->counter == 0) PlayVictory();
    }
    if (mode == 3 && dead && PoliceSpawn::_instance) {
        auto& police = PoliceSpawn::_instance.get();
        police->SpawnPolice();
        if (police->spawnrate == 5) {
            host::Log::Write(std::to_string(police->spawnrate));
            if (auto character = SiitingCar::SelectedCharacter())
                if (auto own = character->GetComponent<PoliceSpawn>()) own->setEnabled(false);
        }
    }
    // Tests the counter after the decrement: on level 11 in mode 1, going from 2 to 1 sets off the
    // blast.
    if (Preferences::Instance().Level() == 11 && mission && mission->counter == 1) mission->Blast();
}

}  // namespace vyk
