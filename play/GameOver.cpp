/*
 * Sends entrants with a listed tag on to the GameManager, which ends the level and plays the
 * splash, while Needs reports a tag list or volume that nothing can set off.
 */
#include "play/GameOver.h"

#include "host/physics.h"
#include "host/registry.h"
#include "host/services.h"
#include "play/GameManager.h"
#include "play/Volumes.h"

namespace vyk {

void GameOver::OnTriggerEnter(host::Collider& other) {
    const std::string tag = other.gameObject().tag();
    const std::string name = other.gameObject().name();
    for (const auto& t : tags) {
        if (t != tag) continue;
        host::Log::Write("water" + name);
        if (auto manager = host::GameObject::FindObjectOfType<GameManager>()) manager->GameOver();
        if (GameManager::instance) GameManager::instance->WaterkPlay();
    }
}

std::vector<std::pair<std::string, std::string>> GameOver::Needs() const {
    // VolumeNeeds skips its tag test for an empty list, so the missing tags are reported here.
    if (tags.empty()) return {{"tags", "no tags: nothing that enters the volume ends the level"}};
    return VolumeNeeds(*this, tags, "tags");
}

}  // namespace vyk

VYK_REGISTER_AS(GameOver, vyk::GameOver, "GameOver") {
    VYK_FIELDS(type, tags);
    type.needs(&vyk::GameOver::Needs);
}
