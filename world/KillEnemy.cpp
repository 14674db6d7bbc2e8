/*
 * Sets the maximum health of an AI shooter that collides with this object to enemyhealth, ignoring
 * other layers and objects without the controller.
 */
#include "world/KillEnemy.h"

#include <string>

#include "host/physics.h"
#include "host/registry.h"
#include "host/services.h"
#include "host/shooter.h"

namespace vyk {

namespace {
constexpr int kEnemyLayer = 9;
}

void KillEnemy::OnCollisionEnter(const host::Collision& collision) {
    if (!collision.gameObject || collision.gameObject->layer() != kEnemyLayer) return;
    auto ai = collision.gameObject->GetComponent<host::AIShooterController>();
    if (!ai) return;
    ai->SetMaxHealth(enemyhealth);
    // Logs the value read back from the controller, not the one passed in.
    host::Log::Write(std::to_string(ai->maxHealth));
}

}  // namespace vyk

VYK_REGISTER_AS(KillEnemy, vyk::KillEnemy, "KillEnemy") {
    VYK_FIELDS(type, enemyhealth);
}
