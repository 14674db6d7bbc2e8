// Scene files: the format, references, templates, button bindings, the errors and the checker.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "flow/LevelList.h"
#include "host/animation.h"
#include "host/audio.h"
#include "host/layers.h"
#include "host/object.h"
#include "host/physics.h"
#include "host/registry.h"
#include "host/render.h"
#include "host/scene.h"
#include "host/ui.h"
#include "menu/StuntCars.h"
#include "runtime/scene/files.h"
#include "world_fixture.h"

using namespace host;
using runtime::SceneError;
using runtime::SceneLibrary;

namespace {

enum class SfMood { Calm, Angry };
// The names stand in the order of the enumerators, Calm = 0 and Angry = 1. A new mood needs its
// name at the same position here, or names in scene files would load as the wrong value.
std::vector<std::string_view> EnumNames(SfMood*) {
    return {"Calm", "Angry"};
}

// A record is a plain struct rather than a component: it has no VYK_REGISTER block and describes
// its own fields in Fields. SfAll holds a list of them, which is how the tests reach nested paths
// such as waves[1].
struct SfWave {
    int32_t count = 0;
    float delay = 0;
    // An entry that leaves this out keeps it null, as the second wave of the Probe does.
    Ref<GameObject> at;
    SfMood mood = SfMood::Calm;
    static void Fields(RecordBuilder<SfWave>& r) {
        r.field("count", &SfWave::count)
            .field("delay", &SfWave::delay)
            .field("at", &SfWave::at)
            .field("mood", &SfWave::mood);
    }
};

// Shared by the created handlers of the three test components. Tests compare it with an exact
// number to show which handlers ran, and with 0 to show that a failed load or a check ran none. It
// outlives a test, so it has to be reset before each use.
int g_created = 0;

struct SfTarget : Component {
    // The log keeps the order of the calls and their arguments as text, so one comparison covers
    // which handlers a click reached, in what order and with what values.
    std::vector<std::string> calls;
    void Hit() { calls.push_back("Hit"); }
    void HitBy(int32_t n) { calls.push_back("HitBy " + std::to_string(n)); }
    void Say(std::string s) { calls.push_back("Say " + s); }
    // std::to_string writes a float with six decimals, so an argument of 2 is logged as "Scale
    // 2.000000".
    void Scale(float f) { calls.push_back("Scale " + std::to_string(f)); }
    void Pick(Ref<GameObject> g) {
        // The object is logged by its name at the time of the call. That is what lets a test see
        // that a reference written inside a template arrived as the renamed copy, for example
        // "Pick Bank".
        calls.push_back("Pick " + (g ? g->name() : std::string("none")));
    }
    void OnCreated() override { ++g_created; }
};

// It has a single number and is no SfTarget. Two of them on one object show how overrides are
// matched by position, and one in place of a target shows how a component of the wrong type is
// reported.
struct SfOther : Component {
    int32_t n = 0;
    void OnCreated() override { ++g_created; }
};

// Holds a field for each kind of value the loader is tested on, with defaults that differ from
// what the test data sets where that matters. The handler at the end copies some of them to show
// how far loading had come when it ran.
struct SfAll : Component {
    int32_t i = 0;
    float f = 0;
    bool b = false;
    std::string s;
    Vector2 v2;
    Vector3 v3;
    Quaternion q;
    Color c, c2;
    Ref<GameObject> obj;
    Ref<SfTarget> target;
    // Typed as the base class, so a reference may name a component of another type than SfTarget.
    // The error cases use this to ask for an SfOther that is not there.
    Ref<Component> anyTarget;
    Ref<GameObject> self;
    // The default is longer than the list in the file. If loading appended to it or only wrote
    // over its front, [1, 2, 3] would leave seven or four elements instead of three.
    std::vector<int32_t> ints{9, 9, 9, 9};
    std::vector<SfWave> waves;
    SfMood mood = SfMood::Calm;
    Template spawn;
    AudioClip clip, shortClip;
    AnimationCurve curve, ease;
    LayerMask mask, bits;

    // What the created handler saw.
    int32_t createdI = -1;
    // These start out false, and createdI starts at -1, so a handler that did not run looks
    // different from one that ran after the fields were set.
    bool createdTarget = false;
    bool createdSpawn = false;
    void OnCreated() override {
        ++g_created;
        createdI = i;
        // Only whether the reference is set gets recorded, not what it points at. References have
        // to be resolved before the handlers run for this to be true.
        createdTarget = bool(target);
        createdSpawn = bool(spawn);
    }
};

}  // namespace

// Between them the handlers take no argument, an integer, a text, a float and an object, so one
// button can try each kind. A handler left out here could not be found by the name a scene file
// gives.
VYK_REGISTER(SfTarget) {
    type.handler("Hit", &SfTarget::Hit)
        .handler("HitBy", &SfTarget::HitBy)
        .handler("Say", &SfTarget::Say)
        .handler("Scale", &SfTarget::Scale)
        .handler("Pick", &SfTarget::Pick);
}
VYK_REGISTER(SfOther) {
    type.field("n", &SfOther::n);
}
VYK_REGISTER(SfAll) {
    // The names given here are the keys used in the scene files and in the error messages.
    // createdI, createdTarget and createdSpawn are left out on purpose of the test: they record
    // what happened and are not set from a file.
    type.field("i", &SfAll::i)
        .field("f", &SfAll::f)
        .field("b", &SfAll::b)
        .field("s", &SfAll::s)
        .field("v2", &SfAll::v2)
        .field("v3", &SfAll::v3)
        .field("q", &SfAll::q)
        .field("c", &SfAll::c)
        .field("c2", &SfAll::c2)
        .field("obj", &SfAll::obj)
        .field("target", &SfAll::target)
        .field("anyTarget", &SfAll::anyTarget)
        .field("self", &SfAll::self)
        .field("ints", &SfAll::ints)
        .field("waves", &SfAll::waves)
        .field("mood", &SfAll::mood)
        .field("spawn", &SfAll::spawn)
        .field("clip", &SfAll::clip)
        .field("shortClip", &SfAll::shortClip)
        .field("curve", &SfAll::curve)
        .field("ease", &SfAll::ease)
        .field("mask", &SfAll::mask)
        .field("bits", &SfAll::bits);
}

namespace {

const std::string kData = std::string(VYK_SOURCE_DIR) + "/tests/data/scenes";

// A folder that does not exist: the library then has only the files given as text.
const std::string kNowhere = "/nonexistent-vyk-scenes";

class SceneFiles : public vyktest::WorldTest {
  protected:
    // The counter is a global and keeps its value from one test to the next in the same process,
    // so without this reset the exact counts would depend on which tests ran before.
    void SetUp() override { g_created = 0; }
    // Boots the World from the library.
    void BootFrom(SceneLibrary& lib) {
        // The source has to be set first, because Boot asks it for the scene to start with.
        world().SetSceneSource(lib.Source());
        world().Boot();
    }
    // Looks up a component by the path of its object. A missing object is reported with its path
    // but does not stop the test, and the result is then null, so callers that go on to use it
    // assert it first.
    template <class T>
    static Ref<T> At(std::string_view path) {
        Ref<GameObject> g = GameObject::FindByPath(path);
        EXPECT_TRUE(g) << path;
        return g ? g->GetComponent<T>() : nullptr;
    }
};

// The tolerance is absolute. It absorbs rounding from angles and from colour channels divided by
// 255, and is still fine enough to tell 128 / 255 = 0.50196 from 0.5.
bool Near(float a, float b) {
    return std::fabs(a - b) < 1e-4f;
}
bool Near(const Vector3& a, const Vector3& b) {
    return Near(a.x, b.x) && Near(a.y, b.y) && Near(a.z, b.z);
}

// Walks one scene from the data folder and compares its tree with what the file describes. The
// counts are asserted before the elements are used, so a missing root ends the test instead of
// indexing past the end of the list.
TEST_F(SceneFiles, HierarchyTransformsTagsLayersAndFlags) {
    SceneLibrary lib(kData);
    BootFrom(lib);
    auto roots = world().Roots();
    ASSERT_EQ(roots.size(), 3u);
    EXPECT_EQ(roots[0]->name(), "World");
    EXPECT_EQ(roots[1]->name(), "Probe");
    EXPECT_EQ(roots[2]->name(), "Canvas");

    GameObject& w = *roots[0];
    EXPECT_EQ(w.tag(), "Respawn");
    EXPECT_EQ(w.layer(), Layers::NameToLayer("Water"));
    EXPECT_TRUE(Near(w.transform().localPosition(), {1, 2, 3}));
    EXPECT_TRUE(Near(w.transform().localEulerAngles(), {0, 90, 0}));
    EXPECT_TRUE(Near(w.transform().localScale(), {2, 2, 2}));
    ASSERT_EQ(w.children().size(), 2u);

    auto hidden = GameObject::FindByPath("/World/Hidden");
    ASSERT_TRUE(hidden);
    // The object and its component are switched off separately: activeSelf belongs to the object
    // and enabled to the component. FindByPath still finds the object while it is inactive.
    EXPECT_FALSE(hidden->activeSelf());
    EXPECT_FALSE(hidden->GetComponent<SfTarget>()->enabled());

    auto spawner = GameObject::FindByPath("/World/Spawner");
    ASSERT_TRUE(spawner);
    EXPECT_EQ(spawner->tag(), "Untagged");
    EXPECT_EQ(spawner->layer(), 3);
    EXPECT_TRUE(spawner->activeInHierarchy());
    // A quaternion is normalised; the scale is per axis; positions are local.
    Quaternion r = spawner->transform().localRotation();
    // With a length of 1 and no x part, w = 1 means no rotation at all. A quaternion taken over
    // without being normalised would show a different w.
    EXPECT_TRUE(Near(r.w, 1) && Near(r.x, 0));
    EXPECT_TRUE(Near(spawner->transform().localScale(), {1, 2, 3}));
    // The parent stands at (1, 2, 3) and is turned 90 degrees about y, which leaves an offset
    // along y unchanged, so the world position comes to (1, 4, 3).
    EXPECT_TRUE(Near(spawner->transform().position(),
                     Vector3(1, 2, 3) + Quaternion::Euler(0, 90, 0) * Vector3(0, 2, 0)));
    EXPECT_TRUE(GameObject::FindByPath("/World/Spawner/Muzzle"));

    // Created handlers ran for the active objects only: Spawner's SfTarget and Probe's SfAll.
    EXPECT_EQ(g_created, 2);
}

TEST_F(SceneFiles, FieldsOfEveryKind) {
    SceneLibrary lib(kData);
    BootFrom(lib);
    auto all = At<SfAll>("/Probe");
    ASSERT_TRUE(all);
    EXPECT_EQ(all->i, -7);
    // An exact comparison is fine because 2.5 has an exact binary form. The values that go through
    // a division or an angle are compared with Near instead.
    EXPECT_EQ(all->f, 2.5f);
    EXPECT_TRUE(all->b);
    EXPECT_EQ(all->s, "hello");
    EXPECT_EQ(all->v2, Vector2(1, 2));
    EXPECT_EQ(all->v3, Vector3(1, 2, 3));
    EXPECT_TRUE(Near(all->q.eulerAngles(), {90, 0, 0}));
    // A channel of 128 out of 255 is about 0.502. The other colour below is given by its
    // components and so must come out exactly, with an alpha of 1.
    EXPECT_TRUE(Near(all->c.r, 1) && Near(all->c.g, 128 / 255.0f) && Near(all->c.b, 0) &&
                Near(all->c.a, 128 / 255.0f));
    EXPECT_EQ(all->c2, Color(0.25f, 0.5f, 1, 1));
    EXPECT_EQ(all->ints, (std::vector<int32_t>{1, 2, 3}));  // replaces the default list
    ASSERT_EQ(all->waves.size(), 2u);
    EXPECT_EQ(all->waves[0].count, 3);
    EXPECT_EQ(all->waves[0].delay, 0.5f);
    // The reference sits inside a record inside a list, so this shows that resolving references
    // goes down into nested values and not just over a component's own fields.
    EXPECT_EQ(all->waves[0].at.get(), GameObject::FindByPath("/World/Spawner/Muzzle").get());
    EXPECT_EQ(all->waves[0].mood, SfMood::Angry);
    EXPECT_EQ(all->waves[1].count, 1);
    EXPECT_FALSE(all->waves[1].at);
    EXPECT_EQ(all->mood, SfMood::Angry);
    EXPECT_EQ(all->spawn.name(), "Enemy");
    EXPECT_EQ(all->clip, (AudioClip{"boom", 0.25f}));
    EXPECT_EQ(all->shortClip, (AudioClip{"click", 0}));
    ASSERT_EQ(all->curve.length(), 2);
    EXPECT_TRUE(Near(all->curve.Evaluate(0.5f), 1));
    EXPECT_TRUE(Near(all->ease.Evaluate(1), 2));
    // The two masks come out of different notations: this one is checked against layers combined
    // one by one, the next against its raw bits. There 6 is binary 110, which is bits 1 and 2.
    EXPECT_EQ(all->mask, LayerMask::Layer(0) | LayerMask::Layer(Layers::NameToLayer("Water")));
    EXPECT_EQ(all->bits.value, 6);

    // Engine components are loaded the same way.
    auto rect = At<UiRect>("/Canvas/Play");
    ASSERT_TRUE(rect);
    EXPECT_EQ(rect->anchorMax, Vector2(1, 1));
    EXPECT_EQ(rect->sizeDelta, Vector2(-20, -20));
    EXPECT_EQ(At<Canvas>("/Canvas")->referenceResolution, Vector2(1280, 720));
}

TEST_F(SceneFiles, ReferencesByPathIdAndRelativePath) {
    SceneLibrary lib(kData);
    BootFrom(lib);
    auto all = At<SfAll>("/Probe");
    ASSERT_TRUE(all);
    // The object referred to is inactive in this scene, so resolving a reference must not skip
    // objects that are switched off.
    EXPECT_EQ(all->obj.get(), GameObject::FindByPath("/World/Hidden").get());
    EXPECT_EQ(all->target.get(), At<SfTarget>("/World/Spawner").get());
    // Without a component named, the first that fits the field.
    EXPECT_EQ(all->anyTarget.get(), At<SfTarget>("/World/Hidden").get());
    // The owner is an object like any other here: the reference leads back to the very object that
    // holds the component, not to a copy of it.
    EXPECT_EQ(all->self.get(), &all->gameObject());
}

TEST_F(SceneFiles, CreatedHandlersSeeTheFieldsAlreadySet) {
    SceneLibrary lib(kData);
    BootFrom(lib);
    auto all = At<SfAll>("/Probe");
    ASSERT_TRUE(all);
    // The value is the -7 of the file and neither the field's default of 0 nor the -1 of a handler
    // that did not run, so the fields were set first.
    EXPECT_EQ(all->createdI, -7);
    // The target lives on another object of the scene. It can only be set here if that object was
    // already built when this handler ran.
    EXPECT_TRUE(all->createdTarget);
    EXPECT_TRUE(all->createdSpawn);
}

TEST_F(SceneFiles, ButtonBindingsCallTheirHandlersWithTheirArguments) {
    SceneLibrary lib(kData);
    BootFrom(lib);
    auto button = At<Button>("/Canvas/Play");
    ASSERT_TRUE(button);
    // The size is asserted before the first binding is read. The five bindings match the five
    // entries expected in the log further down.
    ASSERT_EQ(button->bindings().size(), 5u);
    EXPECT_EQ(button->bindings()[0].handler, "HitBy");
    EXPECT_TRUE(button->Press());
    auto target = At<SfTarget>("/World/Spawner");
    // The log must have the order of the bindings in the file. Each entry also shows that its
    // argument kept its type: the integer 3, a text, a float, an object, and none at all.
    EXPECT_EQ(target->calls, (std::vector<std::string>{"HitBy 3", "Say cp_2", "Scale 2.000000",
                                                       "Pick Probe", "Hit"}));
}

TEST_F(SceneFiles, ScenesLoadByNameAndIndexThroughTheBuildList) {
    SceneLibrary lib(kData);
    BootFrom(lib);
    // Load only asks for the scene, and the change is made during the next frame. That is why each
    // Load here is followed by Frame before anything is looked up.
    Scenes::Load("MainMenu");
    world().Frame();
    EXPECT_EQ(world().activeSceneName(), "MainMenu");
    EXPECT_TRUE(GameObject::FindByPath("/Menu"));
    // The objects of the previous scene must be gone, so loading replaces the scene instead of
    // adding to it.
    EXPECT_FALSE(GameObject::FindByPath("/Probe"));
    Scenes::Load(0);
    world().Frame();
    EXPECT_TRUE(GameObject::FindByPath("/Probe"));
    // A scene of the build list without a file loads nothing and says so.
    Scenes::Load("Loading");
    world().Frame();
    // The previous scene is taken down even though nothing could be loaded in its place, so the
    // world is left empty. The failure goes to the log and does not throw out of Frame.
    EXPECT_TRUE(world().Roots().empty());
    EXPECT_TRUE(LogHas("'Loading' could not be loaded"));
}

TEST_F(SceneFiles, TemplateCopiesAreIndependentWithTheirOwnReferences) {
    SceneLibrary lib(kData);
    BootFrom(lib);
    Template t = At<SfAll>("/Probe")->spawn;
    ASSERT_TRUE(t);
    // One copy is made with a position and rotation, the other with neither, and both come from
    // the same template so that shared state between them would show.
    auto a = GameObject::Instantiate(t, Vector3(1, 0, 0), Quaternion::identity());
    auto b = GameObject::Instantiate(t);
    ASSERT_TRUE(a && b);
    ASSERT_NE(a.get(), b.get());
    EXPECT_EQ(a->tag(), "Enemy");
    EXPECT_EQ(a->transform().position(), Vector3(1, 0, 0));
    auto ea = a->GetComponent<SfAll>(), eb = b->GetComponent<SfAll>();
    Transform* gunA = a->transform().Find("Gun");
    Transform* gunB = b->transform().Find("Gun");
    ASSERT_TRUE(ea && eb && gunA && gunB);
    // Both copies have a child named Gun. Each reference must lead to the Gun in its own copy, so
    // it has to be resolved for each copy and cannot be kept as a pointer from the template.
    EXPECT_EQ(ea->obj.get(), &gunA->gameObject());
    EXPECT_EQ(eb->obj.get(), &gunB->gameObject());
    EXPECT_EQ(ea->target.get(), gunA->gameObject().GetComponent<SfTarget>().get());
    EXPECT_EQ(eb->target.get(), gunB->gameObject().GetComponent<SfTarget>().get());
    // Writing to one copy must not reach the other, which keeps the template's value of 1.
    ea->i = 100;
    EXPECT_EQ(eb->i, 1);
    // Each copy ran its created handlers once, after its fields were set.
    EXPECT_EQ(ea->createdI, 1);
    EXPECT_TRUE(ea->createdTarget);
    // Templates that name each other (Enemy -> Bullet -> Enemy) are fine.
    auto bullet = GameObject::Instantiate(ea->spawn);
    ASSERT_TRUE(bullet);
    EXPECT_EQ(bullet->name(), "Bullet");  // a template object is named after its file by default
    // A Template field holds a template by name and is not expanded into objects while loading, so
    // going round in a circle comes to an end. Templates that place each other would never finish,
    // and are refused in a test further down.
    EXPECT_EQ(bullet->GetComponent<SfAll>()->spawn.name(), "Enemy");
    EXPECT_EQ(bullet->GetComponent<SfAll>()->self.get(), bullet.get());

    EXPECT_TRUE(lib.FindTemplate("Bullet"));
    // A name without a file gives an empty template and no exception. The same goes for a name
    // that tries to step out of the templates folder, so names are not usable as paths to other
    // files.
    EXPECT_FALSE(lib.FindTemplate("Ghost"));
    EXPECT_FALSE(lib.FindTemplate("../Start"));
}

// ---- placed templates -----------------------------------------------------------------------

// A house: its top object refers to its roof, the roof's button to the house's door.
const char* const kHouse = R"({
  "name": "House",
  "tag": "Building",
  "components": [{"type": "SfAll", "i": 1, "f": 2, "obj": {"ref": "./Door"},
                  "target": {"ref": "./Roof"}}],
  "children": [
    {"name": "Roof", "transform": {"position": [0, 3, 0]},
     "components": [{"type": "SfTarget"}, {"type": "SfOther", "n": 1}, {"type": "SfOther", "n": 2},
                    {"type": "Button", "onClick": [{"target": {"ref": "../Door"}, "handler": "Pick",
                                                    "arg": {"ref": "/House"}}]}]},
    {"name": "Door", "components": [{"type": "SfTarget"}]}
  ]
})";

// A street of two houses and a variant of the house.
const char* const kStreet = R"({"children": [
  {"template": "House", "name": "Left", "transform": {"position": [-5, 0, 0]}},
  {"template": "Tall", "name": "Right", "transform": {"position": [5, 0, 0]}}
]})";
// A file whose top object is itself a template is a variant: the House with changes. The key "."
// stands for the top object of the copy. Here i goes from 1 to 3, while f is not mentioned and
// stays 2.
const char* const kTall = R"({"template": "House", "transform": {"scale": [1, 3, 1]},
  "overrides": {".": {"components": [{"type": "SfAll", "i": 3}]}}})";

TEST_F(SceneFiles, PlacedTemplatesAreCopiesWithTheirOverridesAndReferences) {
    // No such folder exists, so the library knows just the texts set below and the files on disk
    // cannot influence the result.
    SceneLibrary lib(kNowhere);
    lib.SetText("templates/House.json", kHouse);
    lib.SetText("templates/Street.json", kStreet);
    lib.SetText("templates/Tall.json", kTall);
    // The Bank is the busy case: it gets overrides for parts the House already has, and separately
    // a component and a child that the House lacks. The plain House beside it shows whether any of
    // that leaks into another copy.
    lib.SetText("Start.json", R"({"objects": [
      {"name": "Town", "children": [
        {"template": "House", "transform": {"position": [10, 0, 0]}},
        {"template": "House", "name": "Bank", "id": "bank", "tag": "Bank", "active": true,
         "overrides": {
           ".": {"components": [{"type": "SfAll", "f": 9, "target": {"ref": "#bank/Door"}}]},
           "Roof": {"active": false, "transform": {"position": [0, 8, 0]},
                    "components": [{"type": "SfOther"}, {"type": "SfOther", "n": 7},
                                   {"type": "SfTarget", "enabled": false}]}
         },
         "components": [{"type": "SfOther", "n": 5}],
         "children": [{"name": "Sign", "components": [{"type": "SfAll", "obj": {"ref": "../Roof"}}]}]},
        {"template": "Street", "name": "High Street", "transform": {"position": [0, 0, 20]}}
      ]},
      {"name": "Probe", "components": [{"type": "SfAll", "obj": {"ref": "/Town/Bank/Roof"},
                                        "target": {"ref": "/Town/High Street/Right/Door"}}]}
    ]})");
    BootFrom(lib);
    // Boot has shown that this scene loads. Check goes over the whole library as well, and must
    // find nothing wrong in the templates taken by themselves.
    ASSERT_FALSE(lib.Check().errors.size()) << lib.Check().errors.front();

    // A copy as the template has it, placed where the scene says.
    auto house = GameObject::FindByPath("/Town/House");
    ASSERT_TRUE(house);
    EXPECT_EQ(house->tag(), "Building");
    // The roof is 3 above its house, and the house is placed at x = 10, which gives (10, 3, 0).
    EXPECT_TRUE(Near(house->transform().Find("Roof")->position(), Vector3(10, 3, 0)));
    auto all = house->GetComponent<SfAll>();
    EXPECT_EQ(all->i, 1);
    // The template says "./Door", which is relative to the object that holds the reference. In the
    // copy it therefore means the door of this House, not the one of the Bank.
    EXPECT_EQ(all->obj.get(), GameObject::FindByPath("/Town/House/Door").get());
    EXPECT_EQ(all->target.get(), At<SfTarget>("/Town/House/Roof").get());
    EXPECT_EQ(all->createdI, 1);

    // The overridden copy: its own fields, flags and added parts; the other copy is unchanged.
    auto bank = GameObject::FindByPath("/Town/Bank");
    ASSERT_TRUE(bank);
    EXPECT_EQ(bank->tag(), "Bank");
    auto bankAll = bank->GetComponent<SfAll>();
    // The override for the top object names f and target and nothing else, so i keeps the 1 of the
    // template and obj still leads to the copy's own door.
    EXPECT_EQ(bankAll->i, 1);
    EXPECT_EQ(bankAll->f, 9);
    EXPECT_EQ(bankAll->obj.get(), GameObject::FindByPath("/Town/Bank/Door").get());
    // "#bank/Door" starts at the object with the id bank and goes on by path from there. It
    // replaces the "./Roof" that the template gives for the same field.
    EXPECT_EQ(bankAll->target.get(), At<SfTarget>("/Town/Bank/Door").get());
    Transform* roof = bank->transform().Find("Roof");
    ASSERT_TRUE(roof);
    EXPECT_FALSE(roof->gameObject().activeSelf());
    // An overridden position takes the place of the template's and is not added to it: the roof
    // ends up at 8, not at 3 + 8.
    EXPECT_TRUE(Near(roof->localPosition(), Vector3(0, 8, 0)));
    auto others = roof->gameObject().GetComponents<SfOther>();
    ASSERT_EQ(others.size(), 2u);
    EXPECT_EQ(others[0]->n, 1);  // an override without fields changes nothing
    EXPECT_EQ(others[1]->n, 7);  // the second of a type overrides the second
    EXPECT_EQ(At<SfOther>("/Town/House/Roof")->n, 1);
    EXPECT_FALSE(roof->gameObject().GetComponent<SfTarget>()->enabled());
    EXPECT_TRUE(At<SfTarget>("/Town/House/Roof")->enabled());
    // The House has no SfOther on its top object. This one comes from the "components" list beside
    // the overrides, which adds to the copy, while the lists inside "overrides" change what is
    // already there.
    EXPECT_EQ(bank->GetComponent<SfOther>()->n, 5);
    // The added child refers to "../Roof". The path works because the child is placed among the
    // children that came from the template.
    EXPECT_EQ(At<SfAll>("/Town/Bank/Sign")->obj.get(), &roof->gameObject());

    // Button clicks inside a copy reach that copy.
    roof->gameObject().GetComponent<Button>()->Invoke();
    // In the template the argument is written as "/House", a path that starts at the template's
    // own top object. In the copy it means the copy's top object, whatever its name, so the log
    // says Bank.
    EXPECT_EQ(At<SfTarget>("/Town/Bank/Door")->calls, std::vector<std::string>{"Pick Bank"});
    EXPECT_TRUE(At<SfTarget>("/Town/House/Door")->calls.empty());

    // Templates placing templates, a variant of a template, and the scene's references into them.
    auto right = GameObject::FindByPath("/Town/High Street/Right");
    ASSERT_TRUE(right);
    // Right is placed by the Street as a Tall, which is a House with changes. The value goes
    // through three files: 1 in the House, 3 in the Tall, and untouched by the Street.
    EXPECT_EQ(right->GetComponent<SfAll>()->i, 3);
    EXPECT_TRUE(Near(right->transform().localScale(), Vector3(1, 3, 1)));
    // The street is placed at z = 20 and the house at x = 5 within it, which adds up to (5, 0,
    // 20).
    EXPECT_TRUE(Near(right->transform().position(), Vector3(5, 0, 20)));
    EXPECT_EQ(At<SfAll>("/Town/High Street/Left")->i, 1);
    auto probe = At<SfAll>("/Probe");
    EXPECT_EQ(probe->obj.get(), &roof->gameObject());
    EXPECT_EQ(probe->target.get(), At<SfTarget>("/Town/High Street/Right/Door").get());

    // Game code copies a template that places templates.
    auto street = GameObject::Instantiate(lib.FindTemplate("Street"));
    ASSERT_TRUE(street);
    // The Street's file gives no name, so its top object takes the name of the file.
    EXPECT_EQ(street->name(), "Street");
    auto tall = street->transform().Find("Right");
    ASSERT_TRUE(tall);
    // The reference must hold at this depth too: the copy made by game code contains a placed
    // Tall, whose target is the roof of that same Tall.
    EXPECT_EQ(tall->gameObject().GetComponent<SfAll>()->target.get(),
              tall->Find("Roof")->gameObject().GetComponent<SfTarget>().get());
}

// A block holds a tall house as its tower, and changes the tower's roof.
const char* const kBlock = R"({"name": "Block", "children": [
  {"template": "Tall", "name": "Tower",
   "overrides": {"Roof": {"components": [{"type": "SfOther", "n": 4}]}}}
]})";

// Overrides reach objects of templates placed inside placed templates, each copy keeps what its
// own file changed, and no template's own copies change with what the files placing it wrote.
TEST_F(SceneFiles, OverridesReachThroughTemplatesPlacedInTemplatesAndChangeOnlyTheirCopy) {
    // Three layers change the same roof. Its two SfOther start as 1 and 2 in the House, become 4
    // and 2 in the Block, and 8 and 9 in the first copy of the scene. The second copy and the
    // templates must stay at their own layer.
    SceneLibrary lib(kNowhere);
    lib.SetText("templates/House.json", kHouse);
    lib.SetText("templates/Tall.json", kTall);
    lib.SetText("templates/Block.json", kBlock);
    lib.SetText("Start.json", R"({"objects": [
      {"template": "Block", "name": "B", "overrides": {
        "Tower": {"components": [{"type": "SfAll", "f": 6}]},
        "Tower/Roof": {"active": false,
                       "components": [{"type": "SfOther", "n": 8}, {"type": "SfOther", "n": 9}]}}},
      {"template": "Block"},
      {"name": "Probe", "components": [{"type": "SfAll", "obj": {"ref": "/B/Tower/Door"},
                                        "target": {"ref": "/B/Tower/Roof"}}]}
    ]})");
    BootFrom(lib);
    ASSERT_FALSE(lib.Check().errors.size()) << lib.Check().errors.front();

    // Gives an empty list when the object is missing, so the size check at the caller fails with a
    // plain message instead of a null pointer being followed.
    auto roofOf = [](const std::string& path) {
        auto g = GameObject::FindByPath(path);
        return g ? g->GetComponents<SfOther>() : std::vector<Ref<SfOther>>();
    };
    // Changed by the block, then by the scene.
    auto b = GameObject::FindByPath("/B/Tower/Roof");
    ASSERT_TRUE(b);
    EXPECT_FALSE(b->activeSelf());
    auto bRoof = roofOf("/B/Tower/Roof");
    ASSERT_EQ(bRoof.size(), 2u);
    EXPECT_EQ(bRoof[0]->n, 8);
    EXPECT_EQ(bRoof[1]->n, 9);
    auto bTower = At<SfAll>("/B/Tower");
    // Each value comes from another file: i = 3 was set by the Tall, and f = 6 by the scene in
    // place of the House's 2.
    EXPECT_EQ(bTower->i, 3);
    EXPECT_EQ(bTower->f, 6);
    EXPECT_EQ(bTower->obj.get(), GameObject::FindByPath("/B/Tower/Door").get());
    EXPECT_EQ(bTower->target.get(), At<SfTarget>("/B/Tower/Roof").get());
    // Changed by the block only.
    auto plain = GameObject::FindByPath("/Block/Tower/Roof");
    ASSERT_TRUE(plain);
    EXPECT_TRUE(plain->activeSelf());
    auto plainRoof = roofOf("/Block/Tower/Roof");
    ASSERT_EQ(plainRoof.size(), 2u);
    // The Block overrides just the first SfOther, so the second still has the 2 of the House.
    EXPECT_EQ(plainRoof[0]->n, 4);
    EXPECT_EQ(plainRoof[1]->n, 2);
    EXPECT_EQ(At<SfAll>("/Block/Tower")->f, 2);
    EXPECT_EQ(At<SfAll>("/Block/Tower")->target.get(), At<SfTarget>("/Block/Tower/Roof").get());
    // The scene's references into the copies, and a click inside one, reach that copy.
    EXPECT_EQ(At<SfAll>("/Probe")->obj.get(), GameObject::FindByPath("/B/Tower/Door").get());
    EXPECT_EQ(At<SfAll>("/Probe")->target.get(), At<SfTarget>("/B/Tower/Roof").get());
    b->GetComponent<Button>()->Invoke();
    // The argument is "/House" in the innermost template. It follows the copy through both outer
    // files and arrives under the name the Block gave it, Tower.
    EXPECT_EQ(At<SfTarget>("/B/Tower/Door")->calls, std::vector<std::string>{"Pick Tower"});
    EXPECT_TRUE(At<SfTarget>("/Block/Tower/Door")->calls.empty());

    // The templates themselves, copied by game code afterwards, are as their files say.
    for (const char* name : {"House", "Tall", "Block"}) {
        auto copy = GameObject::Instantiate(lib.FindTemplate(name));
        ASSERT_TRUE(copy) << name;
        Transform* roof =
            copy->transform().Find(std::string(name) == "Block" ? "Tower/Roof" : "Roof");
        ASSERT_TRUE(roof) << name;
        EXPECT_TRUE(roof->gameObject().activeSelf()) << name;
        auto others = roof->gameObject().GetComponents<SfOther>();
        ASSERT_EQ(others.size(), 2u) << name;
        EXPECT_EQ(others[0]->n, std::string(name) == "Block" ? 4 : 1) << name;
        EXPECT_EQ(others[1]->n, 2) << name;
        // In the Block the house is one level down, so its top object is found as the parent of
        // the roof. In the other two the copy itself is the house.
        auto top = std::string(name) == "Block" ? roof->parent() : &copy->transform();
        // The House has 1. The Tall sets 3, and the Block contains a Tall, so both of these give
        // 3.
        EXPECT_EQ(top->gameObject().GetComponent<SfAll>()->i, std::string(name) == "House" ? 1 : 3)
            << name;
        EXPECT_EQ(top->gameObject().GetComponent<SfAll>()->f, 2) << name;
    }
}

// ---- chains of templates ----------------------------------------------------------------------

struct TemplateChain {
    // Used as the name of the test as well, so it has to be unique and made of letters, digits or
    // underscores.
    const char* name;
    int length;         // templates T0 -> T1 -> ... -> T(length - 1)
    bool asChild;       // each places the next as a child (else as itself, a variant)
    // Asking for an inner template first means it has been worked through by itself before the
    // scene reaches it. The limit must still be counted from the outermost template.
    const char* first;  // a template asked for before the scene, or ""
    // Whether the scene is expected to boot. It decides which half of the checks below applies.
    bool loads;
};

// T(i) places T(i + 1), as a child or as its own top object; the last places none.
void WriteChain(SceneLibrary& lib, int length, bool asChild) {
    // The last round writes a plain object, so the chain ends. With a length of 3, T0 places T1,
    // T1 places T2, and T2 is just a name.
    for (int i = 0; i < length; ++i) {
        const std::string name = "T" + std::to_string(i), next = "T" + std::to_string(i + 1);
        std::string text;
        if (i + 1 == length)
            text = "{\"name\": \"" + name + "\"}";
        else if (asChild)
            text =
                "{\"name\": \"" + name + "\",\n\"children\": [{\"template\": \"" + next + "\"}]}";
        else
            text = "{\"template\": \"" + next + "\",\n\"name\": \"" + name + "\"}";
        lib.SetText("templates/" + name + ".json", text);
    }
    lib.SetText("Start.json", R"({"objects": [{"template": "T0"}]})");
}

// Builds the text the error message shows, so ChainOf(0, 3) gives "T0 -> T1 -> T2". The arrow is
// left out before the first name.
std::string ChainOf(int from, int count) {
    std::string out;
    for (int i = from; i < from + count; ++i)
        out += (out.empty() ? "" : " -> ") + ("T" + std::to_string(i));
    return out;
}

class TemplateChains : public vyktest::WorldTest,
                       public ::testing::WithParamInterface<TemplateChain> {};

// As a file's JSON nesting is limited, so is a chain of templates placing templates: 100 deep
// loads, one more is an error of the outermost file, naming the chain, however it is reached;
// a chain of a thousand is refused as quickly, with no deep recursion.
TEST_P(TemplateChains, AreLimitedInDepth) {
    const TemplateChain& c = GetParam();
    SceneLibrary lib(kNowhere);
    WriteChain(lib, c.length, c.asChild);
    if (*c.first) {
        // Taken by itself this template is within the limit: in a chain of 101, T50 covers 51
        // templates and T100 only itself. It must be found even though the whole chain is too
        // long.
        EXPECT_TRUE(lib.FindTemplate(c.first)) << c.name;
    }
    world().SetSceneSource(lib.Source());
    // The text stays empty when Boot does not throw, which is how the two outcomes are told apart
    // below.
    std::string message;
    try {
        world().Boot();
    } catch (const SceneError& e) {
        message = e.what();
    }
    if (c.loads) {
        EXPECT_EQ(message, "") << c.name;
        auto deepest = GameObject::Find("T" + std::to_string(c.length - 1));
        // A variant is one object that takes the name given by the outermost file, so after
        // loading there is no object named after the last template. Only a chain of children still
        // has one.
        EXPECT_TRUE(deepest || !c.asChild) << c.name;
        EXPECT_TRUE(lib.Check().errors.empty()) << c.name;
        return;
    }
    const std::string where =
        c.asChild ? "/templates/T0.json:2: /T0/T1: " : "/templates/T0.json:1: /T0: ";
    // The chain in the message stops at the first template over the limit, so it lists 101 names,
    // T0 to T100, even when the chain is a thousand long.
    EXPECT_NE(message.find(where + "templates placed more than 100 deep: " + ChainOf(0, 101)),
              std::string::npos)
        << c.name << ": " << message.substr(0, 300);
    // Loading has to fail before it leaves objects behind, not stop halfway down the chain.
    EXPECT_TRUE(world().Roots().empty());
    // The check names the chain too (a template that places one with this error fails with
    // it, and says so once), and nothing else.
    const auto report = lib.Check();
    EXPECT_GE(report.errors.size(), 1u) << c.name;
    // The template T(i) starts a chain of length - i templates, which is too long when i is below
    // length - 100. That allows 1 error for a chain of 101, 50 for 150 and 900 for a thousand.
    EXPECT_LE(report.errors.size(), size_t(c.length - 100)) << c.name;
    for (const auto& e : report.errors)
        EXPECT_NE(e.find("templates placed more than 100 deep: "), std::string::npos)
            << e.substr(0, 300);
}

// The cases lie on both sides of the limit, 100 and 101, with children and with variants. Two of
// them ask for a later template first, and the last is long enough to show runaway recursion or
// repeated work.
INSTANTIATE_TEST_SUITE_P(
    Templates, TemplateChains,
    ::testing::Values(TemplateChain{"ChildrenAtTheLimit", 100, true, "", true},
                      TemplateChain{"VariantsAtTheLimit", 100, false, "", true},
                      TemplateChain{"ChildrenOneTooMany", 101, true, "", false},
                      TemplateChain{"VariantsTooMany", 150, false, "", false},
                      TemplateChain{"TailCompiledFirst", 101, true, "T50", false},
                      TemplateChain{"LastCompiledFirst", 101, true, "T100", false},
                      TemplateChain{"AThousand", 1000, true, "", false}),
    [](const ::testing::TestParamInfo<TemplateChain>& info) {
        // Without this the tests would be numbered, and a failure would not say which chain it
        // was.
        return std::string(info.param.name);
    });

// Objects nest at most 100 deep with the templates placed in them: a few templates, each deep
// in its own file, are enough to pass it, and the recursion that compiles them stops there.
TEST_F(SceneFiles, ObjectsNestedTooDeepThroughTemplatesAreAnError) {
    // Each file nests 40 objects, and a placed template takes the place of the object that names
    // it. Two files give 40 + 40 + 1 = 81 levels and three give 121. A hundred files are still
    // within the limit on chains, so the object limit is what has to stop them.
    for (int templates : {2, 3, 100}) {
        SceneLibrary lib(kNowhere);
        for (int i = 0; i < templates; ++i) {
            // The last file ends in a plain object named Leaf, the others in a placement of the
            // next file.
            std::string t = i + 1 < templates ? "{\"template\": \"N" + std::to_string(i + 1) + "\"}"
                                              : std::string("{\"name\": \"Leaf\"}");
            // Wraps the text from the inside out, so the leaf or the placement ends up as the
            // innermost of the 40 levels.
            for (int k = 0; k < 40; ++k) t = "{\"name\": \"L\", \"children\": [" + t + "]}";
            lib.SetText("templates/N" + std::to_string(i) + ".json", t);
        }
        lib.SetText("Start.json", R"({"objects": [{"template": "N0"}]})");
        world().SetSceneSource(lib.Source());
        std::string message;
        try {
            world().Boot();
        } catch (const SceneError& e) {
            message = e.what();
        }
        if (templates == 2) {
            EXPECT_EQ(message, "");  // 81 deep
            EXPECT_TRUE(GameObject::Find("Leaf"));
            continue;
        }
        // The whole text is on one line and the error belongs to the outermost file, hence
        // N0.json:1.
        EXPECT_NE(message.find("/templates/N0.json:1: "), std::string::npos)
            << message.substr(0, 300);
        // Two files reach at most 81 levels, so the limit of 100 is passed inside the third. The
        // chain therefore ends at N2 for three files as well as for a hundred.
        EXPECT_NE(message.find(": objects nested more than 100 deep with the templates placed: N0 "
                               "-> N1 -> N2"),
                  std::string::npos)
            << message.substr(0, 300);
        EXPECT_FALSE(lib.Check().errors.empty());
    }
}

TEST_F(SceneFiles, TemplatesPlacingEachOtherAreFoundAndRefused) {
    SceneLibrary lib(kNowhere);
    lib.SetText("templates/Ping.json", R"({"children": [{"template": "Pong"}]})");
    lib.SetText("templates/Pong.json", "{\"children\": [\n{\"template\": \"Ping\"}]}");
    lib.SetText("templates/Self.json", "{\"children\": [\n\n{\"template\": \"Self\"}]}");
    lib.SetText("Start.json", R"({"objects": [{"template": "Ping"}]})");
    world().SetSceneSource(lib.Source());
    std::string message;
    try {
        world().Boot();
    } catch (const SceneError& e) {
        message = e.what();
    }
    // Starting from Ping, the circle closes where Pong places Ping again. The error is reported at
    // that placement and not at the one in the scene that led there.
    EXPECT_NE(message.find("/templates/Pong.json:2: /Pong/Ping: templates place each other: "
                           "Ping -> Pong -> Ping"),
              std::string::npos)
        << message;
    EXPECT_TRUE(world().Roots().empty());
    auto report = lib.Check();
    // The circle of Ping and Pong counts once, although two templates take part and the scene
    // places one of them. Self is not placed by the scene, so it turns up here because the check
    // goes over the templates as well.
    ASSERT_EQ(report.errors.size(), 2u);
    EXPECT_NE(report.errors[0].find("Pong.json:2: "), std::string::npos) << report.errors[0];
    EXPECT_NE(report.errors[1].find("/templates/Self.json:3: /Self/Self: templates place each "
                                    "other: Self -> Self"),
              std::string::npos)
        << report.errors[1];
    // A template that exists but is broken throws. This differs from a name without a file, for
    // which FindTemplate returns an empty template.
    EXPECT_THROW(lib.FindTemplate("Self"), SceneError);
}

TEST_F(SceneFiles, ATemplateThatCannotBePlacedIsOneErrorAndTheFileReportsInLineOrder) {
    SceneLibrary lib(kNowhere);
    lib.SetText("templates/House.json", kHouse);
    // The second object has an override for a template that does not exist. There is no copy to
    // apply it to, so it must not add an error of its own about a missing Roof.
    lib.SetText("Start.json",
                "{\"objects\": [\n"
                "{\"name\": \"A\", \"components\": [{\"type\": \"Ghost\"}]},\n"
                "{\"template\": \"Hose\", \"overrides\": {\"Roof\": {\"active\": false}}},\n"
                "{\"name\": \"B\", \"layer\": \"Lava\"}]}");
    auto report = lib.Check();
    // An unknown component, a missing template and an unknown layer are different kinds of
    // mistake. They have to come out by line, 2, 3 and 4, and not grouped by kind.
    ASSERT_EQ(report.errors.size(), 3u);
    EXPECT_NE(report.errors[0].find("Start.json:2: /A: unknown component type"), std::string::npos)
        << report.errors[0];
    EXPECT_NE(report.errors[1].find("Start.json:3: /Hose: no template \"Hose\""), std::string::npos)
        << report.errors[1];
    EXPECT_NE(report.errors[2].find("Start.json:4: /B: no layer named"), std::string::npos)
        << report.errors[2];
}

// ---- errors ---------------------------------------------------------------------------------

// A scene whose object "/Root/A" has the given components (on line 4 onwards).
std::string SceneWith(const std::string& components, const std::string& extra = "") {
    return "{\"objects\": [\n"
           "{\"name\": \"Root\", \"children\": [\n"
           "{\"name\": \"A\", \"id\": \"a\", \"components\": [\n" +
           components + "\n]}" + extra + "]}]}\n";
}

struct BadCase {
    const char* name;
    std::string text;
    int line;
    std::vector<std::string> parts;  // each must appear in the message
};

// GoogleTest finds this overload through the type of its argument and uses it when it prints the
// parameter. Without it a failure would show the raw bytes of the struct.
void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.name;
}

class SceneErrors : public SceneFiles, public ::testing::WithParamInterface<BadCase> {};

TEST_P(SceneErrors, LoadFailsNamingFileLineObjectComponentAndField) {
    const BadCase& c = GetParam();
    SceneLibrary lib(kNowhere);
    lib.SetText("Start.json", c.text);
    // Broken and House are there in each case, whether or not it uses them. A broken template that
    // the scene does not refer to must not get in the way of the error under test.
    lib.SetText("templates/Broken.json", "{\"components\": [{\"type\": \"SfAll\", \"i\": true}]}");
    lib.SetText("templates/House.json", kHouse);
    world().SetSceneSource(lib.Source());
    std::string message;
    try {
        world().Boot();
    } catch (const SceneError& e) {
        message = e.what();
    }
    // Ends the test here when the scene loaded after all, since the comparisons below would only
    // repeat that in a less clear way.
    ASSERT_FALSE(message.empty()) << "loaded without error";
    std::string where = kNowhere + "/Start.json:" + std::to_string(c.line) + ": ";
    if (c.line < 0) where = kNowhere + "/templates/Broken.json:1: ";
    // Searching backwards from position 0 can match just at the start, so this is a test for a
    // prefix: the message must begin with the file and the line.
    EXPECT_EQ(message.rfind(where, 0), 0u) << message;
    for (const auto& p : c.parts)
        EXPECT_NE(message.find(p), std::string::npos) << p << " in: " << message;
    // Nothing of a failed scene is left, and none of its handlers ran.
    EXPECT_TRUE(world().Roots().empty());
    // SetUp set the counter to 0, and components such as SfAll would raise it on creation.
    // Handlers must wait until the whole scene is known to be good.
    EXPECT_EQ(g_created, 0);

    // The checker finds the same error.
    auto errors = lib.CheckAll();
    ASSERT_FALSE(errors.empty());
    bool found = false;
    // The list also holds the errors of Broken and is not ordered around the case, so the expected
    // place is searched for in it and not assumed to be first.
    for (const auto& e : errors) found = found || e.rfind(where, 0) == 0;
    EXPECT_TRUE(found) << errors.front();
}

const std::string kAll = "{\"type\": \"SfAll\",\n";
const std::string kButton = "{\"type\": \"SfTarget\"}, {\"type\": \"Button\", \"onClick\": [\n";

INSTANTIATE_TEST_SUITE_P(
    Table, SceneErrors,
    ::testing::Values(
        BadCase{"UnknownType",
                SceneWith("{\"type\": \"SfAl\"}"),
                4,
                {"/Root/A: ", "unknown component type \"SfAl\"", "did you mean \"SfAll\""}},
        BadCase{"UnknownField",
                SceneWith(kAll + "\"ii\": 3}"),
                5,
                {"/Root/A: SfAll.ii: ", "no field \"ii\"", "did you mean \"i\""}},
        BadCase{"TextForInteger",
                SceneWith(kAll + "\"i\": \"seven\"}"),
                5,
                {"/Root/A: SfAll.i: ", "expected an integer, found a text"}},
        BadCase{"EnabledAfterAField",
                SceneWith(kAll + "\"i\": 3, \"enabled\": 1}"),
                5,
                {"/Root/A: SfAll.enabled: ", "expected true or false, found a number"}},
        BadCase{"FractionForInteger", SceneWith(kAll + "\"i\": 1.5}"), 5, {"SfAll.i: ", "integer"}},
        BadCase{"HugeInteger", SceneWith(kAll + "\"i\": 1e20}"), 5, {"SfAll.i: ", "out of range"}},
        BadCase{"HugeFloat", SceneWith(kAll + "\"f\": 1e39}"), 5, {"SfAll.f: ", "out of range"}},
        BadCase{"ShortVector",
                SceneWith(kAll + "\"v3\": [1, 2]}"),
                5,
                {"SfAll.v3: ", "[x, y, z]", "a list of 2"}},
        BadCase{"BadColour", SceneWith(kAll + "\"c\": \"#12345\"}"), 5, {"SfAll.c: ", "#rrggbb"}},
        BadCase{"UnknownEnumName",
                SceneWith(kAll + "\"mood\": \"Happy\"}"),
                5,
                {"SfAll.mood: ", "\"Happy\" is not one of Calm, Angry"}},
        BadCase{"PathToNothing",
                SceneWith(kAll + "\"obj\": {\"ref\": \"/Root/Nope\"}}"),
                5,
                {"SfAll.obj: ", "no object at \"/Root/Nope\"", "/Root has no child \"Nope\""}},
        BadCase{"UnknownId",
                SceneWith(kAll + "\"obj\": {\"ref\": \"#nope\"}}"),
                5,
                {"SfAll.obj: ", "no object has the id \"nope\""}},
        BadCase{"PathWithoutStart",
                SceneWith(kAll + "\"obj\": {\"ref\": \"Root/A\"}}"),
                5,
                {"SfAll.obj: ", "starts with"}},
        BadCase{"WrongComponentNamed",
                SceneWith("{\"type\": \"SfOther\"},\n" + kAll +
                          "\"target\": {\"ref\": \"#a\", \"component\": \"SfOther\"}}"),
                6,
                {"/Root/A: SfAll.target: ", "the SfOther on /Root/A is not a SfTarget"}},
        BadCase{"NoComponentThatFits",
                SceneWith(kAll + "\"target\": {\"ref\": \".\"}}"),
                5,
                {"SfAll.target: ", "/Root/A has no component that is a SfTarget"}},
        BadCase{"NamedComponentMissing",
                SceneWith(kAll + "\"anyTarget\": {\"ref\": \".\", \"component\": \"SfOther\"}}"),
                5,
                {"SfAll.anyTarget: ", "/Root/A has no SfOther"}},
        BadCase{"UnknownHandler",
                SceneWith(kButton + "{\"target\": {\"ref\": \"#a\"}, \"handler\": \"Jump\"}]}"),
                5,
                {"/Root/A: Button.onClick[0]: ", "no component on /Root/A has a handler \"Jump\""}},
        BadCase{"HandlerWithWrongArgument",
                SceneWith(kButton + "{\"target\": {\"ref\": \"#a\", \"component\": \"SfTarget\"},\n"
                                    "\"handler\": \"HitBy\", \"arg\": \"x\"}]}"),
                5,
                {"Button.onClick[0]: ", "SfTarget.HitBy takes integer, not text"}},
        BadCase{"HandlerWithoutItsArgument",
                SceneWith(kButton + "{\"target\": {\"ref\": \"#a\"}, \"handler\": \"Say\"}]}"),
                5,
                {"Button.onClick[0]: ", "SfTarget.Say takes text, not no argument"}},
        BadCase{"BindingWithoutHandler",
                SceneWith(kButton + "{\"target\": {\"ref\": \"#a\"}}]}"),
                5,
                {"Button.onClick[0]: ", "needs \"handler\""}},
        BadCase{"MissingTemplate",
                SceneWith(kAll + "\"spawn\": {\"template\": \"Ghost\"}}"),
                5,
                {"SfAll.spawn: ", "no template \"Ghost\""}},
        BadCase{"BrokenTemplate",
                SceneWith(kAll + "\"spawn\": {\"template\": \"Broken\"}}"),
                -1,
                {"/Broken: SfAll.i: ", "expected an integer, found a bool"}},
        BadCase{"RecordField",
                SceneWith(kAll + "\"waves\": [{\"count\": 1},\n{\"cnt\": 2}]}"),
                6,
                {"/Root/A: SfAll.waves[1]: ", "no field \"cnt\""}},
        BadCase{"ArrayElement",
                SceneWith(kAll + "\"ints\": [1,\n\"two\"]}"),
                6,
                {"SfAll.ints[1]: ", "integer"}},
        BadCase{"NestedRecordValue",
                SceneWith(kAll + "\"waves\": [{\"mood\": 3}]}"),
                5,
                {"SfAll.waves[0].mood: ", "one of Calm, Angry"}},
        BadCase{"MalformedJson",
                "{\"objects\": [\n{\"name\": \"A\"\n\"tag\": \"x\"}]}",
                3,
                {"syntax error"}},
        BadCase{"DuplicateKey",
                "{\"objects\": [\n{\"name\": \"A\",\n\"name\": \"B\"}]}",
                3,
                {"key \"name\" appears twice"}},
        BadCase{"UnknownObjectKey",
                SceneWith("", ",\n{\"nmae\": \"B\"}"),
                6,
                {"/Root/GameObject: ", "unknown key \"nmae\"", "did you mean \"name\""}},
        BadCase{"UnknownLayer",
                SceneWith("", ",\n{\"name\": \"B\", \"layer\": \"Lava\"}"),
                6,
                {"/Root/B: ", "no layer named \"Lava\""}},
        BadCase{"DuplicateId",
                SceneWith("", ",\n{\"name\": \"B\", \"id\": \"a\"}"),
                6,
                {"/Root/B: ", "id \"a\" is also given to /Root/A"}},
        BadCase{"UnknownTemplatePlaced",
                SceneWith("", ",\n{\"template\": \"Hose\", \"name\": \"H\"}"),
                6,
                {"/Root/H: ", "no template \"Hose\"", "did you mean \"House\""}},
        BadCase{"BrokenTemplatePlaced",
                SceneWith("", ",\n{\"template\": \"Broken\"}"),
                -1,
                {"/Broken: SfAll.i: ", "expected an integer, found a bool"}},
        BadCase{"OverrideOfMissingChild",
                SceneWith("",
                          ",\n{\"template\": \"House\", \"overrides\": {\n"
                          "\"Roof/Chimney\": {\"active\": false}}}"),
                7,
                {"/Root/House: overrides: ", "/Root/House/Roof has no child \"Chimney\""}},
        BadCase{"OverrideOutsideTheCopy",
                SceneWith("",
                          ",\n{\"template\": \"House\", \"overrides\": {\n"
                          "\"..\": {\"active\": false}}}"),
                7,
                {"/Root/House: overrides: ", "\"..\" is not an object of the copy"}},
        BadCase{"OverrideOfMissingField",
                SceneWith("",
                          ",\n{\"template\": \"House\", \"overrides\": {\"Roof\": {\n"
                          "\"components\": [{\"type\": \"SfOther\",\n\"m\": 1}]}}}"),
                8,
                {"/Root/House/Roof: SfOther.m: ", "no field \"m\"", "did you mean \"n\""}},
        BadCase{"OverrideOfMissingComponent",
                SceneWith("",
                          ",\n{\"template\": \"House\", \"overrides\": {\"Door\": {\n"
                          "\"components\": [{\"type\": \"SfOther\"}]}}}"),
                7,
                {"/Root/House/Door: SfOther: ", "the copy has no SfOther here to override"}},
        BadCase{"OverrideOfABadValue",
                SceneWith("",
                          ",\n{\"template\": \"House\", \"overrides\": {\".\": {\n"
                          "\"components\": [{\"type\": \"SfAll\", \"obj\": {\"ref\": "
                          "\"./Cellar\"}}]}}}"),
                7,
                {"/Root/House: SfAll.obj: ", "/Root/House has no child \"Cellar\""}},
        BadCase{"OverrideRenamingAChild",
                SceneWith("",
                          ",\n{\"template\": \"House\", \"overrides\": {\"Door\": {\n"
                          "\"name\": \"Gate\"}}}"),
                7,
                {"/Root/House/Door: ", "unknown key \"name\" in an override"}},
        BadCase{"NotAScene", "[1, 2]", 1, {"a scene file is an object"}},
        BadCase{"TooDeep", std::string(500, '['), 1, {"nested deeper than"}},
        BadCase{"ComponentNotAnObject", SceneWith("\"SfAll\""), 4, {"/Root/A: ", "a component"}}),
    [](const ::testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

TEST_F(SceneFiles, CheckAllListsEveryErrorOfEveryFile) {
    SceneLibrary lib(kNowhere);
    lib.SetText("Start.json",
                SceneWith(kAll + "\"i\": \"x\",\n\"nope\": 1}, {\"type\": \"Ghost\"}"));
    lib.SetText("MainMenu.json", "{\"objects\": [}");
    lib.SetText("GamePlay.json", SceneWith("{\"type\": \"SfTarget\"}"));  // fine
    lib.SetText("templates/Enemy.json",
                "{\"components\": [{\"type\": \"SfAll\",\n\"target\": {\"ref\": \".\"}}]}");
    auto report = lib.Check();
    // MainMenu does not even parse, but it still counts as a scene that was checked.
    EXPECT_EQ(report.scenes, 3);
    EXPECT_EQ(report.templates, 1);
    // One error from MainMenu, three from Start and one from the Enemy template. GamePlay comes
    // first by name but adds nothing.
    ASSERT_EQ(report.errors.size(), 5u);
    // Files in name order; the errors of one file in line order.
    EXPECT_EQ(report.errors[0].rfind(kNowhere + "/MainMenu.json:1: ", 0), 0u) << report.errors[0];
    EXPECT_NE(report.errors[1].find("/Start.json:5: /Root/A: SfAll.i: "), std::string::npos)
        << report.errors[1];
    EXPECT_NE(report.errors[2].find("/Start.json:6: /Root/A: SfAll.nope: "), std::string::npos)
        << report.errors[2];
    EXPECT_NE(report.errors[3].find("/Start.json:6: /Root/A: unknown component type \"Ghost\""),
              std::string::npos)
        << report.errors[3];
    // Found only by building: the reference names an object without the component.
    EXPECT_NE(report.errors[4].find(
                  "/templates/Enemy.json:2: /Enemy: SfAll.target: /Enemy has no component"),
              std::string::npos)
        << report.errors[4];
    // Nothing it built is left, and no created handler ran.
    EXPECT_TRUE(world().Roots().empty());
    // Check builds objects to find the last of these errors, among them ones with SfAll and
    // SfTarget, and still must not run their created handlers.
    EXPECT_EQ(g_created, 0);
}

// ---- a scene described as text ----------------------------------------------------------------

// The same objects written out or placed from a template describe the same, whatever order the
// fields are given in; any difference in what is built shows.
TEST(SceneDescribe, IsTheSameExactlyWhenTheSameIsBuilt) {
    // Compared with the written form below, the tile lacks f and target, and its label says "a".
    // The placed scene adds exactly these through overrides, so both ways should end in the same
    // objects.
    const char* const tile = R"({"components": [
        {"type": "SfAll", "i": 1, "s": "tile", "ints": [4, 5], "curve": [[0, 0], [1, 2, 0, 1]],
         "clip": {"clip": "boom", "length": 0.25}, "mask": ["Water"], "mood": "Angry",
         "waves": [{"count": 2, "at": {"ref": "./Label"}}]},
        {"type": "SfTarget"}],
      "children": [{"name": "Label", "components": [{"type": "SfAll", "s": "a"}]}]})";
    // The tile written out, its fields in another order, and a list that points at it.
    const std::string written = R"({"objects": [
      {"name": "List", "components": [{"type": "SfTarget"}]},
      {"name": "Tile", "components": [
        {"type": "SfAll", "s": "tile", "i": 1, "mood": "Angry", "mask": ["Water"],
         "clip": {"clip": "boom", "length": 0.25}, "curve": [[0, 0], [1, 2, 0, 1]],
         "ints": [4, 5], "waves": [{"count": 2, "at": {"ref": "/Tile/Label"}}],
         "target": {"ref": "/List"}, "f": 2.5},
        {"type": "SfTarget"}],
       "children": [{"name": "Label", "components": [{"type": "SfAll", "s": "b"}]}]}
    ]})";
    const std::string placed = R"({"objects": [
      {"name": "List", "components": [{"type": "SfTarget"}]},
      {"template": "Tile", "overrides": {
        ".": {"components": [{"type": "SfAll", "f": 2.5, "target": {"ref": "/List"}}]},
        "Label": {"components": [{"type": "SfAll", "s": "b"}]}}}
    ]})";
    auto text = [&](const std::string& scene) {
        // A new library for each scene, so that nothing kept from an earlier text can make two
        // descriptions agree. No World is booted in this test.
        SceneLibrary lib(kNowhere);
        lib.SetText("templates/Tile.json", tile);
        lib.SetText("Start.json", scene);
        return lib.Describe("Start");
    };
    const std::string want = text(written);
    // Objects are numbered from 0 in the order they are built, so List is @0 and Tile is @1. A
    // reference is written with the number and the path of its object, which makes a changed
    // target visible.
    EXPECT_NE(want.find("@1 /Tile\n"), std::string::npos) << want;
    EXPECT_NE(want.find("target = @0 /List"), std::string::npos) << want;
    EXPECT_EQ(text(placed), want);
    // Changes the first place where the text occurs. A text that is not found is reported by name,
    // so an edit of the scene above that breaks a pair of this table is easy to trace.
    auto replace = [](std::string s, const std::string& from, const std::string& to) {
        const size_t at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? s : s.replace(at, from.size(), to);
    };
    // Each pair makes one small change to the written scene: a number, a text, a reference pointed
    // elsewhere or left out, a component or an object switched off, a value inside a list. If a
    // description stays the same, Describe has lost that detail.
    for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
             {R"("f": 2.5})", R"("f": 2.25})"},
             {R"("s": "b")", R"("s": "a")"},
             {R"("target": {"ref": "/List"})", R"("target": {"ref": "/Tile"})"},
             {R"("target": {"ref": "/List"}, "f": 2.5})", R"("f": 2.5})"},
             {R"({"type": "SfAll", "s": "b"})", R"({"type": "SfAll", "s": "b", "enabled": false})"},
             {R"("name": "Label")", R"("name": "Label", "active": false)"},
             {R"("count": 2)", R"("count": 3)"}})
        EXPECT_NE(text(replace(written, from, to)), want) << from << " -> " << to;

    SceneLibrary lib(kNowhere);
    lib.SetText("Start.json", R"({"objects": [{"name": "A", "active": 3}]})");
    // A file with an error throws, and so does a name without a file. The last name would lead out
    // of the templates folder to the scene that exists, and must be refused as well.
    EXPECT_THROW(lib.Describe("Start"), SceneError);
    EXPECT_THROW(lib.Describe("Missing"), SceneError);
    EXPECT_THROW(lib.Describe("templates/../Start"), SceneError);
}

// ---- the game's main menu ----------------------------------------------------------------------

// Every button of the two level lists is a copy of the LevelButton template, with the Padlock
// template in its cover, and gives it its own number and click. With a marker put into either
// template (in place of the game's), every button shows it.
TEST(MainMenuFile, LevelButtonsArePlacedTemplatesWithTheirOwnNumbersAndClicks) {
    struct Case {
        const char* file;  // a template replaced, or none
        const char* text;
        const char* marker;  // where the marker shows under each button
    };
    // The replacement keeps the children that the checks below look for, Label and _lock, because
    // an override for a child the template lacks is an error. The Marker is what tells it from the
    // game's own file.
    const char* const button =
        R"({"components": [{"type": "UiRect"}, {"type": "Button"}],
      "children": [{"name": "Label", "components": [{"type": "Text"}]}, {"name": "_lock"},
                   {"name": "Marker"}]})";
    const char* const padlock = R"({"components": [{"type": "UiRect"}],
      "children": [{"name": "Marker"}]})";
    for (const Case& c :
         {Case{nullptr, nullptr, nullptr}, Case{"templates/LevelButton.json", button, "Marker"},
          Case{"templates/Padlock.json", padlock, "_lock/Padlock/Marker"}}) {
        SCOPED_TRACE(c.file ? c.file : "the game's templates");
        // Declared inside the loop, so each case has its own world and library, and a replaced
        // template does not carry over to the next one.
        runtime::World world;
        SceneLibrary lib(runtime::DefaultSceneDir());
        if (c.file) lib.SetText(c.file, c.text);
        // Boot asks for index 0. Handing over the name of the menu for that index makes the world
        // start there, while later requests keep their own name.
        world.SetSceneSource([source = lib.Source()](int index, const std::string& name) {
            return source(index, index == 0 ? "MainMenu" : name);
        });
        world.Boot();
        // The number of buttons is written out, so a level added to or removed from the menu has
        // to be changed here too.
        for (auto [path, count] :
             {std::pair("/MenuCanvas/StoryLevels", 12), std::pair("/MenuCanvas/StuntLevels", 5)}) {
            auto listObject = GameObject::FindByPath(path);
            ASSERT_TRUE(listObject) << path;
            auto list = listObject->GetComponent<vyk::LevelList>();
            ASSERT_TRUE(list) << path;
            ASSERT_EQ(list->Levels.size(), size_t(count)) << path;
            for (int k = 0; k < count; ++k) {
                // The list counts from 0 and the player from 1. Levels[0] is the object Level1,
                // shows the text "1" and passes 1 to its click.
                const std::string n = std::to_string(k + 1);
                ASSERT_TRUE(list->Levels[k]) << path << " " << n;
                const Button& b = *list->Levels[k];
                const Transform& t = b.transform();
                EXPECT_EQ(b.gameObject().name(), "Level" + n);
                // A button must sit directly under the list, and not under an extra object that
                // placing the template brought in.
                EXPECT_EQ(&t.parent()->gameObject(), listObject.get());
                const Transform* label = t.Find("Label");
                ASSERT_TRUE(label && label->gameObject().GetComponent<Text>()) << path << " " << n;
                EXPECT_EQ(label->gameObject().GetComponent<Text>()->text, n);
                ASSERT_FALSE(b.bindings().empty()) << path << " " << n;
                const ButtonBinding& click = b.bindings()[0];
                // The click has to reach the list that contains the button. The story and the
                // stunt levels both have a button number 1, so a wrong target would open a level
                // of the other list.
                EXPECT_EQ(click.target.get(), list.get()) << path << " " << n;
                EXPECT_EQ(click.handler, "PressLevel");
                // Asserted first because std::get throws when the argument holds another type.
                ASSERT_EQ(click.argument.kind(), ArgKind::Int);
                EXPECT_EQ(std::get<int32_t>(click.argument.v), k + 1);
                EXPECT_TRUE(t.Find("_lock")) << path << " " << n;
                // The game's own templates have no marker to look for. For the padlock the path
                // goes through _lock, which shows that the placed Padlock inside a placed button
                // is replaced as well.
                if (c.marker) {
                    EXPECT_TRUE(t.Find(c.marker)) << path << " " << n;
                }
            }
        }
    }
}

// The daily reward calendar's days and the stunt car shop's cars are copies of their templates
// too, each with its own texts (and the shop's name labels are the copies' own).
TEST(MainMenuFile, CalendarDaysAndStuntCarsArePlacedTemplates) {
    struct Case {
        const char* file;
        const char* text;  // in place of the game's template: with a Marker
        std::string root;  // the copies are its children "<prefix>1", ...
        std::string prefix;
        // The days are numbered from 1 and the cars from 0, so the first copies are Day1 and Car0.
        int first;
        std::string child;  // a text of each copy, and what it says
        std::vector<std::string> texts;
    };
    const std::vector<std::string> days{"DAY 1", "DAY 2", "DAY 3", "DAY 4",
                                        "DAY 5", "DAY 6", "DAY 7"};
    const std::vector<std::string> cars{"DUNE BUGGY", "MUSCLE V8", "RALLY STORM", "HYPER X"};
    const std::string calendar = "/MenuCanvas/Bonus/Box/Calendar";
    const std::string stage = "/MenuCanvas/StuntCarCanvas/StuntCarShop/Stage";
    const char* const day = R"({"components": [{"type": "UiRect"}, {"type": "Image"}],
      "children": [{"name": "Day", "components": [{"type": "Text"}]},
                   {"name": "Amount", "components": [{"type": "Text"}]}, {"name": "Marker"}]})";
    const char* const car = R"({"components": [{"type": "UiRect"}],
      "children": [{"name": "Body", "components": [{"type": "Image"}]},
                   {"name": "Cabin", "components": [{"type": "Image"}]},
                   {"name": "Name", "components": [{"type": "Text"}]}, {"name": "Marker"}]})";
    for (const Case& c :
         {Case{nullptr, nullptr, calendar, "Day", 1, "Day", days},
          Case{"templates/CalendarDay.json", day, calendar, "Day", 1, "Day", days},
          Case{nullptr, nullptr, stage, "Car", 0, "Name", cars},
          Case{"templates/StuntCarModel.json", car, stage, "Car", 0, "Name", cars}}) {
        // Two cases replace no file, so the trace falls back on the root path to tell the calendar
        // from the shop.
        SCOPED_TRACE(c.file ? c.file : c.root);
        runtime::World world;
        SceneLibrary lib(runtime::DefaultSceneDir());
        if (c.file) lib.SetText(c.file, c.text);
        world.SetSceneSource([source = lib.Source()](int index, const std::string& name) {
            return source(index, index == 0 ? "MainMenu" : name);
        });
        world.Boot();
        for (size_t k = 0; k < c.texts.size(); ++k) {
            // Puts the path together from the case, for example the stage, "Car" and 0 + 2 for the
            // third car.
            const std::string path = c.root + "/" + c.prefix + std::to_string(c.first + int(k));
            auto copy = GameObject::FindByPath(path);
            ASSERT_TRUE(copy) << path;
            const Transform* label = copy->transform().Find(c.child);
            ASSERT_TRUE(label && label->gameObject().GetComponent<Text>()) << path;
            // The texts differ from copy to copy, so this shows that they come from the overrides
            // in the menu and not from the template.
            EXPECT_EQ(label->gameObject().GetComponent<Text>()->text, c.texts[k]) << path;
            if (c.file) {
                EXPECT_TRUE(copy->transform().Find("Marker")) << path;
            }
            if (c.prefix == "Car") {
                auto shop = GameObject::FindByPath("/MenuCanvas/StuntCarCanvas/StuntCarShop");
                ASSERT_TRUE(shop);
                auto cars = shop->GetComponent<vyk::StuntCars>();
                // The size is part of the assertion because the list is indexed with k right
                // below.
                ASSERT_TRUE(cars && cars->stuntcar.size() == c.texts.size());
                EXPECT_EQ(cars->stuntcar[k].model.get(), copy.get()) << path;
                // The shop must point at the label inside the same copy. With a replaced template
                // the label is a new object, and the reference has to find it there too.
                EXPECT_EQ(cars->stuntcar[k].Playername.get(),
                          label->gameObject().GetComponent<Text>().get())
                    << path;
            }
        }
    }
}

// ---- the game's city ------------------------------------------------------------------------

class City : public SceneFiles {
  protected:
    void SetUp() override {
        // This override hides the one of the base class, which resets the count of created
        // handlers, so it has to be called by hand.
        SceneFiles::SetUp();
        lib_ = std::make_unique<SceneLibrary>(runtime::DefaultSceneDir());
        // As in the menu tests, index 0 is given the name of the scene to start with, here the
        // city.
        world().SetSceneSource([source = lib_->Source()](int index, const std::string& name) {
            return source(index, index == 0 ? "GamePlayLowPolyNew" : name);
        });
        world().Boot();
        // No frame has run yet. This brings the colliders to the positions of the loaded objects,
        // so that rays cast right after SetUp meet them where they stand.
        Physics::SyncTransforms();
    }
    // Kept as a member because the world goes on holding the source taken from it after SetUp has
    // returned.
    std::unique_ptr<SceneLibrary> lib_;
};

TEST_F(City, HasTheObjectsLaterContentIsPlacedIn) {
    for (const char* path : {"/Main Camera",
                             "/Sun",
                             "/Ground",
                             "/Road",
                             "/Buildings",
                             "/Park",
                             "/Docks",
                             "/Ramps",
                             "/Landmarks/Docks Warehouse/Entrance",
                             "/Landmarks/Ice Cream Shop/Entrance",
                             "/Landmarks/Gun Shop/Entrance",
                             "/Landmarks/Car Showroom/Entrance",
                             "/Landmarks/Car Showroom/Display 3",
                             "/Spots/Tank",
                             "/Spots/Helicopter",
                             "/Spots/Helipads/Helipad 3",
                             "/Spots/Cars/Car 1",
                             "/Spots/Enemy Spawns/Enemy Spawn 1",
                             "/Spots/Police Spawns/Police Spawn 1",
                             "/Stunt Ground"})
        EXPECT_TRUE(GameObject::FindByPath(path)) << path;
    // The level objects, in order and switched off until a level manager picks one.
    for (auto [root, count, name] :
         {std::tuple("/Levels", 12, "Level "), std::tuple("/Stunt Levels", 5, "Stunt ")}) {
        auto g = GameObject::FindByPath(root);
        ASSERT_TRUE(g) << root;
        // Asserted before the loop, which asks for each child by its index.
        ASSERT_EQ(g->transform().childCount(), count) << root;
        for (int i = 0; i < count; ++i) {
            const GameObject& level = g->transform().GetChild(i).gameObject();
            // The order of the children matters along with their names: the child at index 0 must
            // be "Level 1", or "Stunt 1" in the other list.
            EXPECT_EQ(level.name(), name + std::to_string(i + 1));
            EXPECT_FALSE(level.activeSelf()) << level.name();
        }
    }
    auto volume = GameObject::FindByPath("/Water/Volume");
    ASSERT_TRUE(volume);
    EXPECT_EQ(volume->layer(), Layers::NameToLayer("Water"));
    ASSERT_TRUE(volume->GetComponent<BoxCollider>());
    // The water is a trigger, so it reports what enters it but does not carry it. The test of the
    // ground below relies on this to reach the sea bed.
    EXPECT_TRUE(volume->GetComponent<BoxCollider>()->isTrigger());
    EXPECT_TRUE(Camera::main());
}

TEST_F(City, StreetsBuildingsAndTheSeaBedAreSolidWhereTheyAreDrawn) {
    // Each block's buildings: a ray from the sky stops on the roof that is drawn.
    int buildings = 0;
    for (const auto& block : GameObject::FindByPath("/Buildings")->children()) {
        for (const auto& part : block->children()) {
            // A block may hold other parts too, and those are passed over. The prefix includes the
            // space, so a part has to be named like "Building 1" to be checked.
            if (part->name().rfind("Building ", 0) != 0) continue;
            ++buildings;
            const Vector3 foot = part->transform().position();
            // The position is taken as the foot and the scale as the full height, so a building at
            // y = 0 with a scale of 30 has its roof at 30.
            const float top = foot.y + part->transform().localScale().y;
            RaycastHit hit;
            ASSERT_TRUE(Physics::Raycast(foot + Vector3(0, 500, 0), Vector3(0, -1, 0), hit))
                << block->name() << "/" << part->name();
            // The name is compared before the height, so something else lying over the roof is
            // reported as what it is and not as a wrong height.
            EXPECT_EQ(hit.collider->gameObject().name(), part->name()) << block->name();
            EXPECT_NEAR(hit.point.y, top, 0.01f) << block->name() << "/" << part->name();
            // And from the street beside it, at a car's height, it stops a car.
            EXPECT_TRUE(Physics::Raycast(foot + Vector3(0, 1.5f, -60), Vector3(0, 0, 1), hit, 60))
                << block->name() << "/" << part->name();
        }
    }
    // Without this the loop could pass by checking nothing, for instance after the buildings were
    // renamed.
    EXPECT_GT(buildings, 200);
    struct Probe {
        Vector3 at;
        const char* hits;
        float y;
        // Whether the ray also stops at triggers. The last two probes start at the same point:
        // with triggers the ray stops at the water's Volume at -1, without them it goes on to the
        // Sea Bed at -8.
        bool triggers;
    };
    for (const Probe& p :
         {Probe{{0, 50, 35}, "Avenue 4-4", 0.02f, false},
          Probe{{0, 50, 0}, "Crossroad 4-4", 0.02f, false},
          // Halfway up a ramp 14 long at 15 degrees, its foot 0.4 deep.
          Probe{{-280, 50, -105}, "Ramp 1", 1.993f, false},
          Probe{{-500, 50, 0}, "Ground", 0, false}, Probe{{500, 50, 0}, "Volume", -1, true},
          Probe{{500, 50, 0}, "Sea Bed", -8, false}}) {
        RaycastHit hit;
        // The rays start at a height of 50 and are 100 long, so they reach down to -50, well below
        // the sea bed.
        ASSERT_TRUE(Physics::Raycast(p.at, Vector3(0, -1, 0), hit, 100,
                                     Physics::DefaultRaycastLayers, p.triggers))
            << p.hits;
        EXPECT_EQ(hit.collider->gameObject().name(), p.hits);
        EXPECT_NEAR(hit.point.y, p.y, 0.01f) << p.hits;
    }
}

TEST(SceneFilesCheck, ChecksInAScratchWorldWhenNoneRuns) {
    // A plain test without the world fixture, because the point is that Check works with no world
    // running. A world left over from elsewhere would make the result meaningless.
    ASSERT_EQ(runtime::World::CurrentOrNull(), nullptr);
    // There is no fixture here to reset the counter, so it is done by hand.
    g_created = 0;
    SceneLibrary lib(kData);
    auto report = lib.Check();
    EXPECT_EQ(report.scenes, 2);
    EXPECT_EQ(report.templates, 2);
    EXPECT_TRUE(report.errors.empty()) << report.errors.front();
    EXPECT_EQ(g_created, 0);
    // Check needs a world to build in and makes its own here. It has to take that world away
    // again, or later code would find it as the current one.
    EXPECT_EQ(runtime::World::CurrentOrNull(), nullptr);
}

TEST(SceneFilesCheck, DefaultFolderFollowsTheEnvironment) {
    const char* old = std::getenv("VYK_SCENES");
    // The value is copied because the pointer from getenv may no longer be valid once setenv or
    // unsetenv has changed the variable.
    std::string saved = old ? old : "";
    setenv("VYK_SCENES", "/somewhere/scenes", 1);
    EXPECT_EQ(runtime::DefaultSceneDir(), "/somewhere/scenes");
    unsetenv("VYK_SCENES");
    // With the variable unset the folder falls back to the scenes folder of the source tree.
    EXPECT_EQ(runtime::DefaultSceneDir(), std::string(VYK_SOURCE_DIR) + "/scenes");
    // The variable is put back only if it was there before. Otherwise it stays unset, as the test
    // found it. Later tests in the same process use this folder.
    if (old) setenv("VYK_SCENES", saved.c_str(), 1);
}

// ---- the vyk check command -------------------------------------------------------------------

struct Ran {
    // Stays -1 when the program could not be started or did not exit by itself, so it cannot be
    // mistaken for one of the exit codes 0, 1 and 2.
    int code = -1;
    std::string out;
};

Ran Vyk(const std::string& args) {
    Ran r;
    // popen gives just the standard output, so the error output is joined to it. The tests then
    // see whatever the command prints, on either stream.
    std::string cmd = std::string(VYK_BINARY) + " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    // The output has been read to its end by now, so the program cannot be stuck on a full pipe
    // while pclose waits for it.
    int status = pclose(p);
    // The status from pclose packs more than the exit code. It is taken apart here, and a program
    // ended by a signal gives -1.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

class CheckCommand : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process number and the name of the test are part of the path, so tests that run at
        // the same time do not write into each other's folder.
        dir_ = std::filesystem::path(::testing::TempDir()) /
               ("vyk-check-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_ / "templates");
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    void Write(const std::string& rel, const std::string& text) {
        // The stream is a temporary that is closed at the end of the statement, so the file is
        // complete before the command is started.
        std::ofstream(dir_ / rel) << text;
    }
    std::filesystem::path dir_;
};

TEST_F(CheckCommand, GoodFolderPassesWithASummary) {
    Write("Start.json",
          "{\"objects\": [{\"name\": \"Canvas\", \"components\": [{\"type\": \"Canvas\"}],\n"
          "\"children\": [{\"name\": \"Label\", \"components\": [{\"type\": \"Text\", \"text\": "
          "\"Hi\"}]}]}]}");
    Write("templates/Label.json",
          "{\"components\": [{\"type\": \"Text\", \"alignment\": \"MiddleCenter\"}]}");
    Ran r = Vyk("check --scenes " + dir_.string());
    EXPECT_EQ(r.code, 0) << r.out;
    // The comparison is exact and covers the error output too, so a warning of any sort would fail
    // it. The plural stays the same for a count of one.
    EXPECT_EQ(r.out, "1 scenes and 1 templates checked, 0 errors\n");
}

TEST_F(CheckCommand, ListsEveryErrorAndFails) {
    Write(
        "Start.json",
        "{\"objects\": [{\"name\": \"A\",\n\"components\": [{\"type\": \"Text\", \"txt\": 1}]}]}");
    Write("MainMenu.json", "{\"objects\": [{\"name\": \"B\",\n\n\"active\": 3}]}");
    Write("templates/T.json", "{\"components\": [{\"type\": \"Nothing\"}]}");
    Ran r = Vyk("check --scenes " + dir_.string());
    // Errors found in the files give 1, which is different from the 2 for wrong usage.
    EXPECT_EQ(r.code, 1) << r.out;
    const std::string d = dir_.string();
    EXPECT_NE(r.out.find(d + "/MainMenu.json:3: /B: expected true or false"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find(d + "/Start.json:2: /A: Text.txt: no field \"txt\""), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find(d + "/templates/T.json:1: /T: unknown component type \"Nothing\""),
              std::string::npos)
        << r.out;
    // The three files have one error each. Finding all of them shows that the command does not
    // stop at the first bad file.
    EXPECT_NE(r.out.find("2 scenes and 1 templates checked, 3 errors\n"), std::string::npos)
        << r.out;
}

TEST_F(CheckCommand, DumpPrintsOneFileOrItsErrors) {
    Write("Start.json", "{\"objects\": [{\"name\": \"A\", \"children\": [{\"name\": \"B\"}]}]}");
    Write("MainMenu.json", "{\"objects\": [{\"name\": \"B\",\n\"active\": 3}]}");
    Ran r = Vyk("check --scenes " + dir_.string() + " --dump Start");
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(r.out.rfind("@0 /A\n", 0), 0u) << r.out;
    // The child is numbered after its parent and names it by number and path, so the tree can be
    // read back from the flat list.
    EXPECT_NE(r.out.find("@1 /A/B\n  parent @0 /A\n"), std::string::npos) << r.out;
    r = Vyk("check --scenes " + dir_.string() + " --dump MainMenu");
    // A file with errors prints these in place of its description and exits with 1. The same code
    // is expected below for a name without a file.
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_NE(r.out.find("MainMenu.json:2: /B: expected true or false"), std::string::npos)
        << r.out;
    EXPECT_EQ(Vyk("check --scenes " + dir_.string() + " --dump Missing").code, 1);
}

TEST_F(CheckCommand, BadUsageExitsTwo) {
    EXPECT_EQ(Vyk("check --frobnicate").code, 2);
    EXPECT_EQ(Vyk("check --scenes").code, 2);
    // A folder that does not exist counts as wrong usage and not as a folder with no errors, so a
    // mistyped path cannot pass as a good check.
    EXPECT_EQ(Vyk("check --scenes " + (dir_ / "missing").string()).code, 2);
}

}  // namespace
