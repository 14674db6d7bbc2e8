// libFuzzer target over the scene loader: the bytes are a scene file and a template file at
// once. They are checked, loaded as the start scene, instantiated as a template, and played for
// a few frames. A bad file must only ever end in a SceneError. An input that names "Chain" also
// finds a chain of templates 105 deep (seeds/deep-chain.json places it).
//
// The component types have the names and fields of those of tests/unit/scene_files_test.cpp,
// so that the test scenes in tests/data/scenes make a good seed corpus.
#include <cstddef>
#include <cstdint>
#include <string>

#include "host/animation.h"
#include "host/audio.h"
#include "host/layers.h"
#include "host/object.h"
#include "host/registry.h"
#include "host/ui.h"
#include "runtime/scene/files.h"
#include "runtime/world.h"

using namespace host;

namespace {

// Copies made from templates by game code, per input: templates that spawn themselves stay bounded.
int g_spawnBudget = 0;

enum class SfMood { Calm, Angry };
std::vector<std::string_view> EnumNames(SfMood*) {
    return {"Calm", "Angry"};
}

struct SfStep {
    Ref<GameObject> at;
    std::vector<int32_t> marks;
    static void Fields(RecordBuilder<SfStep>& r) {
        r.field("at", &SfStep::at).field("marks", &SfStep::marks);
    }
};

struct SfWave {
    int32_t count = 0;
    float delay = 0;
    Ref<GameObject> at;
    SfMood mood = SfMood::Calm;
    std::vector<SfStep> more;
    static void Fields(RecordBuilder<SfWave>& r) {
        r.field("count", &SfWave::count)
            .field("delay", &SfWave::delay)
            .field("at", &SfWave::at)
            .field("mood", &SfWave::mood)
            .field("more", &SfWave::more);
    }
};

struct SfTarget : Component {
    int calls = 0;
    void Hit() { ++calls; }
    void HitBy(int32_t) { ++calls; }
    void Say(std::string) { ++calls; }
    void Scale(float) { ++calls; }
    void Pick(Ref<GameObject>) { ++calls; }
};

struct SfOther : Component {
    int32_t n = 0;
};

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
    Ref<Component> anyTarget;
    Ref<GameObject> self;
    std::vector<int32_t> ints;
    std::vector<SfWave> waves;
    std::vector<std::vector<float>> grid;
    SfMood mood = SfMood::Calm;
    Template spawn;
    AudioClip clip, shortClip;
    AnimationCurve curve, ease;
    LayerMask mask, bits;

    // Uses what it was given, as game code would.
    void OnCreated() override {
        if (target) target->Hit();
        if (obj) (void)obj->name();
        (void)curve.Evaluate(f);
    }
    void OnUpdate() override {
        // A template that names itself: one copy per object and frame at most.
        if (spawn && b && g_spawnBudget > 0) {
            b = false;
            --g_spawnBudget;
            GameObject::Instantiate(spawn);
        }
    }
};

}  // namespace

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
        .field("grid", &SfAll::grid)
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

const char* const kEnemy = R"({
  "name": "Enemy",
  "components": [{"type": "SfAll", "obj": {"ref": "/Enemy/Gun"}, "target": {"ref": "./Gun"},
                  "spawn": {"template": "Bullet"}}],
  "children": [{"name": "Gun", "components": [{"type": "SfTarget"}]}]
})";
constexpr int kChain = 105;
const char* const kBullet =
    R"({"components": [{"type": "SfAll", "spawn": {"template": "Enemy"}}]})";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    g_spawnBudget = 16;
    runtime::SceneLibrary lib("/nonexistent-vyk-fuzz");
    lib.SetText("Start.json", text);
    lib.SetText("templates/Fuzz.json", text);
    lib.SetText("templates/Enemy.json", kEnemy);
    lib.SetText("templates/Bullet.json", kBullet);
    // A chain of templates past the depth limit (Chain0 places Chain1 ... Chain104), for inputs
    // that place one of them.
    if (text.find("Chain") != std::string::npos)
        for (int i = 0; i < kChain; ++i)
            lib.SetText("templates/Chain" + std::to_string(i) + ".json",
                        i + 1 < kChain ? "{\"children\": [{\"template\": \"Chain" +
                                             std::to_string(i + 1) + "\"}]}"
                                       : std::string("{}"));
    runtime::World world;
    world.SetSceneSource(lib.Source());
    try {
        world.Boot();
    } catch (const runtime::SceneError&) {
    }
    try {
        if (Template t = lib.FindTemplate("Fuzz")) GameObject::Instantiate(t);
    } catch (const runtime::SceneError&) {
    }
    for (host::GameObject* root : world.Roots())
        for (const auto& b : root->GetComponentsInChildren<Button>(true)) b->Invoke();
    world.RunFrames(3);
    (void)lib.Check();
    return 0;
}
