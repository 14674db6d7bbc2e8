// Lifetimes across scene loads: a scene that is left lets go of its objects, whatever refers to
// what inside it, so that going back and forth between scenes does not grow the memory.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <typeinfo>

#include "host/object.h"
#include "host/scene.h"
#include "runtime/counted.h"
#include "runtime/scene/files.h"
#include "runtime/world.h"

namespace {

// What is alive, by type and object name, for the message of a failed check.
std::string Census() {
    std::map<std::string, int> count;
    host::CountedList::ForEach(
        [](const host::Counted& c, void* m) {
            std::string what = typeid(c).name();
            if (auto* g = dynamic_cast<const host::GameObject*>(&c)) what += " " + g->name();
            if (auto* k = dynamic_cast<const host::Component*>(&c))
                what += " on " + k->gameObject().name();
            ++(*static_cast<std::map<std::string, int>*>(m))[what];
        },
        &count);
    std::string out;
    for (auto& [what, n] : count) out += std::to_string(n) + " " + what + "\n";
    return out;
}

class SceneVisits : public ::testing::Test {
  protected:
    SceneVisits() : library(runtime::DefaultSceneDir()) {
        // "GamePlay" is the game's smallest scene: a camera.
        world.SetSceneSource(library.Source());
        // A returning player: no consent question, no tutorial, no bonus panel.
        world.store().SetString("FirstTime", "False");
        world.store().SetString("Consent", "True");
        world.store().SetInt("Tutorial", 1);
        world.store().SetInt("Claimreward", 1);
    }
    // Loads a scene and runs a few frames in it; the objects alive then.
    size_t Visit(const char* scene) {
        host::Scenes::Load(scene);
        world.RunFrames(5);
        EXPECT_EQ(host::Scenes::ActiveName(), scene);
        return host::CountedList::LiveCount();
    }
    runtime::SceneLibrary library;
    runtime::World world;
};

TEST_F(SceneVisits, GoingBackAndForthToTheMainMenuDoesNotGrow) {
    world.Boot();
    world.RunSeconds(6.5);
    ASSERT_EQ(host::Scenes::ActiveName(), "MainMenu");
    const size_t inMenu = host::CountedList::LiveCount();
    const size_t first = Visit("GamePlay");
    Visit("MainMenu");
    const size_t second = Visit("GamePlay");
    Visit("MainMenu");
    const size_t third = Visit("GamePlay");
    // What stays is what static instances still point at, not the scene.
    EXPECT_LT(first, inMenu / 2) << "in the menu " << inMenu << ", after it " << first;
    EXPECT_EQ(second, third) << Census();
}

}  // namespace
