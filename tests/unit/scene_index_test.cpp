// The window's lists of components by type: they follow every change of the scenes' structure,
// in the order of the tree, and walk the scenes again only when that structure moved.
#include "runtime/scene_index.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/render.h"
#include "host/ui.h"
#include "world_fixture.h"

namespace {

using host::GameObject;
using host::Ref;
using host::ShapeRenderer;

class SceneIndexTest : public vyktest::WorldTest {
  protected:
    // The names of the objects whose shapes the index lists, in its order.
    std::vector<std::string> Shapes() {
        std::vector<std::string> names;
        for (const ShapeRenderer* s : index.Components<ShapeRenderer>())
            names.push_back(s->gameObject().name());
        return names;
    }
    // The same from a walk of the scenes, inactive objects included.
    static std::vector<std::string> Found() {
        std::vector<std::string> names;
        for (const auto& s : GameObject::FindObjectsOfType<ShapeRenderer>(true))
            names.push_back(s->gameObject().name());
        return names;
    }
    std::vector<std::string> Outer() {
        std::vector<std::string> names;
        for (const GameObject* g : index.Outermost<host::Canvas, host::Image>())
            names.push_back(g->name());
        return names;
    }

    runtime::SceneIndex index;
};

using Names = std::vector<std::string>;

TEST_F(SceneIndexTest, FollowsTheStructureInTreeOrder) {
    world().Boot();
    auto a = GameObject::Create("a");
    a->AddComponent<ShapeRenderer>();
    auto b = GameObject::Create("b");
    b->AddComponent<ShapeRenderer>();
    EXPECT_EQ(Shapes(), (Names{"a", "b"}));

    // Created, with a component added later, under another object.
    auto c = vyktest::Child(a, "c");
    EXPECT_EQ(Shapes(), (Names{"a", "b"}));
    c->AddComponent<ShapeRenderer>();
    EXPECT_EQ(Shapes(), (Names{"a", "c", "b"}));

    // Reparented, then moved among its siblings.
    c->transform().SetParent(&b->transform());
    EXPECT_EQ(Shapes(), (Names{"a", "b", "c"}));
    auto d = vyktest::Child(b, "d");
    d->AddComponent<ShapeRenderer>();
    EXPECT_EQ(Shapes(), (Names{"a", "b", "c", "d"}));
    d->transform().SetSiblingIndex(0);
    EXPECT_EQ(Shapes(), (Names{"a", "b", "d", "c"}));
    c->transform().SetParent(nullptr);
    EXPECT_EQ(Shapes(), Found());

    // Inactive objects stay listed: their users test isActiveAndEnabled.
    b->SetActive(false);
    EXPECT_EQ(Shapes(), Found());
    b->SetActive(true);

    // A destroyed component, then destroyed objects, once the frame has freed them.
    GameObject::Destroy(a->GetComponent<ShapeRenderer>());
    world().RunFrames(1);
    EXPECT_EQ(Shapes(), Found());
    GameObject::Destroy(b);
    a = b = d = nullptr;
    world().RunFrames(1);
    EXPECT_EQ(Shapes(), Found());
    EXPECT_EQ(Shapes(), (Names{"c"}));
}

TEST_F(SceneIndexTest, WalksAgainOnlyWhenTheStructureMoved) {
    world().Boot();
    auto a = GameObject::Create("a");
    auto shape = a->AddComponent<ShapeRenderer>();
    EXPECT_EQ(Shapes(), (Names{"a"}));
    const auto walks = index.walks();
    EXPECT_FALSE(index.Refresh());
    // Switching objects and components on and off, moving them and running frames that change
    // nothing in the tree: the lists stand.
    a->SetActive(false);
    a->SetActive(true);
    shape->setEnabled(false);
    a->transform().setPosition({1, 2, 3});
    world().RunFrames(3);
    EXPECT_EQ(Shapes(), (Names{"a"}));
    EXPECT_EQ(index.walks(), walks);
    GameObject::Create("b");
    EXPECT_EQ(Shapes(), (Names{"a"}));
    EXPECT_EQ(index.walks(), walks + 1);
}

TEST_F(SceneIndexTest, OutermostHoldersOfTheTypes) {
    world().Boot();
    auto city = GameObject::Create("city");
    vyktest::Child(city, "house")->AddComponent<ShapeRenderer>();
    auto hud = GameObject::Create("hud");
    hud->AddComponent<host::Canvas>();
    vyktest::Child(hud, "icon")->AddComponent<host::Image>();
    auto holder = vyktest::Child(city, "holder");
    auto popup = vyktest::Child(holder, "popup");
    popup->AddComponent<host::Image>();
    vyktest::Child(popup, "inner")->AddComponent<host::Canvas>();
    EXPECT_EQ(Outer(), (Names{"popup", "hud"}));
    // Under the canvas now: no longer outermost.
    popup->transform().SetParent(&hud->transform());
    EXPECT_EQ(Outer(), (Names{"hud"}));
    GameObject::DestroyImmediate(hud);
    EXPECT_EQ(Outer(), Names{});
}

TEST_F(SceneIndexTest, ANewWorldIsWalkedAgain) {
    world().Boot();
    GameObject::Create("a")->AddComponent<ShapeRenderer>();
    EXPECT_EQ(Shapes(), (Names{"a"}));
    world_.reset();
    world_ = std::make_unique<runtime::World>();
    world().SetSceneSource([](int, const std::string&) { return true; });
    world().Boot();
    EXPECT_EQ(Shapes(), Names{});
    GameObject::Create("b")->AddComponent<ShapeRenderer>();
    EXPECT_EQ(Shapes(), (Names{"b"}));
}

}  // namespace
