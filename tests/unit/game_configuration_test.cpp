// The stored keys and their helpers, the first-run defaults and the single-instance base.
#include <gtest/gtest.h>

#include <limits>

#include "data/GameConfiguration.h"
#include "host/audio.h"
#include "host/prefs.h"
#include "host/scene.h"
#include "world_fixture.h"

using vyk::GameConfiguration;

namespace {

// Exercises the stored settings through two routes: the static key helpers, and the component that
// writes defaults when it is created. Results are mostly read back from host::Prefs under literal
// names such as vyk_PointHoard, so a helper that built the wrong key could not agree with itself
// and pass. The Keys tests boot first and then call helpers. The Configuration tests declare their
// scenes before booting, because their subject is what happens while components come to life,
// survive a scene load, or outlast a quit. The remaining tests need no shared fixture: pure
// arithmetic, and worlds built one after another.
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

class Keys : public vyktest::WorldTest {
  protected:
    void SetUp() override { world().Boot(); }
};

// The index is appended as plain decimal digits and the prefix goes on last, so characterKey with
// 10 gives vyk_character10. The expected strings are spelled out because changing the format would
// orphan values already saved under the old names.
TEST_F(Keys, PrefixedAndIndexedKeysHaveNoSeparatorAndNoLeadingZeros) {
    struct Case {
        std::string_view field;
        int32_t index;
        std::string key;
    };
    const Case cases[] = {
        {GameConfiguration::characterKey, 0, "vyk_character0"},
        {GameConfiguration::characterKey, 1, "vyk_character1"},
        {GameConfiguration::characterKey, 10, "vyk_character10"},
        {GameConfiguration::gunKey, 3, "vyk_gunKey3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GameConfiguration::PrefixedKey(GameConfiguration::IndexedName(c.field, c.index)),
                  c.key);
    EXPECT_EQ(GameConfiguration::PrefixedKey(GameConfiguration::gameCashKey), "vyk_PointHoard");
    EXPECT_EQ(GameConfiguration::PrefixedKey(GameConfiguration::characterSelected),
              "vyk_charSelected");
    EXPECT_EQ(GameConfiguration::PrefixedKey(GameConfiguration::GunsSelected), "vyk_GunsSelected");
}

TEST_F(Keys, HelpersReadAndWriteUnderThePrefixWithTheirDefaults) {
    // Nothing has been written yet, so these are the values for an absent key: 0 for an integer
    // and the four-letter text "null", not an empty string, for a string.
    EXPECT_EQ(GameConfiguration::GetIntegerPrefsValue("PointHoard"), 0);
    EXPECT_EQ(GameConfiguration::GetStringPrefsValue("name"), "null");

    // Callers pass the bare name and the helper adds the prefix; passing an already prefixed name
    // would address a different key.
    GameConfiguration::SetIntegerPrefsValue("gunKey2", 1);
    GameConfiguration::SetIntegerGameKeyValue("charSelected", 4);
    GameConfiguration::SetStringPrefsValue("name", "x y");
    EXPECT_EQ(host::Prefs::GetInt("vyk_gunKey2"), 1);
    EXPECT_EQ(host::Prefs::GetInt("vyk_charSelected"), 4);
    EXPECT_EQ(host::Prefs::GetString("vyk_name"), "x y");
    // Both names read the same key.
    EXPECT_EQ(GameConfiguration::GetIntegerGameKeyValue("gunKey2"), 1);
    EXPECT_EQ(GameConfiguration::GetIntegerPrefsValue("charSelected"), 4);
    EXPECT_FALSE(host::Prefs::HasKey("gunKey2")) << "never under the bare name";
}

// The sum has to be held to the integer range before the floor at zero is applied. For kMin and
// -1, a wrapped sum would be kMax, which a floor alone would let through as a huge balance.
TEST_F(Keys, TheClampedAdditionNeverLeavesTheBalanceBelowZeroNorWraps) {
    struct Case {
        std::optional<int32_t> balance;  // none: never written
        int32_t add;
        int32_t expected;
    };
    // Both edges appear here: 500 - 500 lands exactly on 0, while kMax - 10 has room for only 10
    // of the 100 added and stops at kMax.
    const Case cases[] =
        {
            {300, -500, 0},     {std::nullopt, 500, 500},
            {100, 50, 150},     {0, 0, 0},
            {500, -500, 0},     {kMax - 10, 100, kMax},
            {kMax, kMax, kMax}, {-20, 5, 0},  // an old negative balance comes back to 0
            {kMin, -1, 0},                    // would wrap to a large positive number
            {5, kMin, 0},
        };
    for (const auto& c : cases) {
        // Each row starts from an absent key; otherwise the row without a balance would add to the
        // result of the row before it.
        host::Prefs::DeleteKey("vyk_PointHoard");
        if (c.balance) host::Prefs::SetInt("vyk_PointHoard", *c.balance);
        GameConfiguration::SetVariableIntegerGameKeyValue(GameConfiguration::gameCashKey, c.add);
        EXPECT_EQ(host::Prefs::GetInt("vyk_PointHoard"), c.expected)
            << "balance " << (c.balance ? std::to_string(*c.balance) : "absent") << " + " << c.add;
    }
}

// Unlike the clamped addition, this one keeps a debt: -10 plus 5 stays at -5 where the other would
// store 0. Only the integer limits hold it, so kMin + 1 with -5 ends at kMin.
TEST_F(Keys, TheDirectAdditionSaturatesButHasNoFloor) {
    struct Case {
        std::optional<int32_t> balance;
        int32_t add;
        int32_t expected;
    };
    const Case cases[] = {
        {std::nullopt, 2000, 2000}, {1234, 30000, 31234}, {kMax - 5, 30000, kMax}, {-10, 5, -5},
        {kMin + 1, -5, kMin},
    };
    for (const auto& c : cases) {
        host::Prefs::DeleteKey("vyk_PointHoard");
        if (c.balance) host::Prefs::SetInt("vyk_PointHoard", *c.balance);
        GameConfiguration::AddIntegerGameKeyValue(GameConfiguration::gameCashKey, c.add);
        EXPECT_EQ(host::Prefs::GetInt("vyk_PointHoard"), c.expected);
    }
}

TEST(SaturatingAdd, HoldsAtTheLimits) {
    struct Case {
        int32_t a, b, sum;
    };
    // Operands of opposite sign cannot overflow, so kMax plus kMin must give the true sum of -1
    // and not be pulled to either limit.
    const Case cases[] = {
        {1, 2, 3},          {kMax, 1, kMax},  {kMax, kMax, kMax}, {kMin, -1, kMin},
        {kMin, kMin, kMin}, {kMax, kMin, -1}, {-5, 3, -2},
    };
    for (const auto& c : cases) EXPECT_EQ(GameConfiguration::SaturatingAdd(c.a, c.b), c.sum);
}

TEST_F(Keys, TheVolumeIsStoredHeldToItsRangeAndPlaysTheMixAtIt) {
    EXPECT_EQ(GameConfiguration::PrefixedKey(GameConfiguration::masterVolume), "vyk_masterVolume");
    EXPECT_FLOAT_EQ(GameConfiguration::StoredVolume(), 1.0f) << "never set: full volume";
    struct Case {
        float set, stored;
    };
    // NaN needs its own row because every ordered comparison with it is false, so an ordinary
    // clamp can pass it through. Here it becomes full volume.
    const Case cases[] = {
        {0.4f, 0.4f}, {0, 0}, {1, 1},
        {-0.5f, 0},   {7, 1}, {std::numeric_limits<float>::quiet_NaN(), 1},
    };
    for (const auto& c : cases) {
        GameConfiguration::SetVolume(c.set);
        EXPECT_FLOAT_EQ(host::Prefs::GetFloat("vyk_masterVolume"), c.stored) << c.set;
        // Setting the volume must change the playing mix at once as well as the stored value, with
        // no frame or restart between.
        EXPECT_FLOAT_EQ(host::AudioListener::volume.get(), c.stored) << c.set;
    }
    // A store edited by hand reads within range.
    const Case edited[] = {
        {2.5f, 1},
        {-1, 0},
        {std::numeric_limits<float>::infinity(), 1},
        {0.25f, 0.25f},
    };
    for (const auto& c : edited) {
        // This bypasses SetVolume, so the range has to be enforced again on reading: 2.5 is stored
        // as it is but reads as 1.
        host::Prefs::SetFloat("vyk_masterVolume", c.set);
        EXPECT_FLOAT_EQ(GameConfiguration::StoredVolume(), c.stored) << c.set;
    }
}

// ---- first-run defaults and the single instance ----------------------------------------------

class Configuration : public vyktest::WorldTest {
  protected:
    // Scenes are declared before Boot, and their order gives the indices used below: Start is 0
    // and MainMenu is 1. The Start lambda reads configsInStart when the scene is built, so a test
    // can still change it in its body before booting.
    Configuration() {
        Scene("Start", [this] {
            for (int i = 0; i < configsInStart; ++i)
                host::GameObject::Create("Config")->AddComponent<GameConfiguration>();
        });
        Scene("MainMenu", [] { host::GameObject::Create("Menu"); });
    }
    int configsInStart = 1;
};

TEST_F(Configuration, TheFirstRunWritesTheDefaultsOnce) {
    world().Boot();
    world().Frame();
    EXPECT_EQ(host::Prefs::GetInt("firstt"), 1);
    EXPECT_FLOAT_EQ(host::Prefs::GetFloat("sensi"), 1.7f);
    EXPECT_EQ(host::Prefs::GetInt("vyk_character0"), 1);
    // The three entries are those checked above; the count catches a default added under another
    // key, such as a volume.
    EXPECT_EQ(world().store().Entries().size(), 3u) << "nothing else";

    // A later configuration component changes nothing.
    host::Prefs::SetFloat("sensi", 2.5f);
    host::Prefs::SetInt("vyk_character0", 0);
    host::GameObject::Create("Another")->AddComponent<GameConfiguration>();
    EXPECT_FLOAT_EQ(host::Prefs::GetFloat("sensi"), 2.5f);
    EXPECT_EQ(host::Prefs::GetInt("vyk_character0"), 0);
}

TEST_F(Configuration, TheStoredVolumePlaysFromTheStartOnEveryRun) {
    // Set to something other than the stored 0.3, so the final check passes only if starting up
    // applied the stored value.
    host::AudioListener::volume = 1.0f;
    world().store().SetFloat("vyk_masterVolume", 0.3f);
    world().Boot();
    world().Frame();
    EXPECT_FLOAT_EQ(host::AudioListener::volume.get(), 0.3f);
}

// Defaults return although a component already ran in this same world, so the decision must follow
// the store and not a flag kept in memory. No frame runs before the checks: the writing happens
// while the component is being added.
TEST_F(Configuration, ErasingTheStoreBringsTheDefaultsBackWithTheNextComponent) {
    world().Boot();
    host::Prefs::DeleteAll();
    host::GameObject::Create("Another")->AddComponent<GameConfiguration>();
    EXPECT_EQ(host::Prefs::GetInt("firstt"), 1);
    EXPECT_EQ(host::Prefs::GetInt("vyk_character0"), 1);
}

TEST_F(Configuration, TheFirstComponentRegistersAndSurvivesSceneLoadsALaterOneStaysUnregistered) {
    configsInStart = 2;
    world().Boot();
    world().Frame();
    auto first = GameConfiguration::instance.get();
    ASSERT_TRUE(first);
    EXPECT_TRUE(GameConfiguration::HasInstance());
    EXPECT_FALSE(GameConfiguration::IsDestroyed());
    EXPECT_EQ(first->gameObject().sceneIndex(), -1) << "kept across loads";
    auto all = host::GameObject::FindObjectsOfType<GameConfiguration>();
    ASSERT_EQ(all.size(), 2u);
    // The order of the search result is not relied on; the second component is whichever one is
    // not registered.
    auto second = all[0] == first ? all[1] : all[0];
    EXPECT_EQ(second->gameObject().sceneIndex(), 0) << "left in its scene, not removed";

    host::Scenes::Load(1);
    world().Frame();
    EXPECT_EQ(world().activeSceneIndex(), 1);
    EXPECT_TRUE(first.alive());
    EXPECT_FALSE(second.alive());
    EXPECT_EQ(GameConfiguration::Instance(), first);
}

TEST_F(Configuration, InstanceFindsOrCreatesOne) {
    configsInStart = 0;
    world().Boot();
    // Asked before Instance, which would create a component and make the answer true; HasInstance
    // only looks.
    EXPECT_FALSE(GameConfiguration::HasInstance());
    auto made = GameConfiguration::Instance();
    ASSERT_TRUE(made);
    EXPECT_EQ(made->gameObject().name(), "GameConfiguration");
    EXPECT_EQ(GameConfiguration::Instance(), made) << "created once";
    EXPECT_EQ(host::Prefs::GetInt("firstt"), 1) << "its creation handler ran";
}

TEST_F(Configuration, AfterQuitInstanceIsNullAndSaysSo) {
    world().Boot();
    world().Frame();
    world().Quit();
    // Checked before Instance is called, since that call logs a second, different message.
    EXPECT_TRUE(
        LogHas("vyk::GameConfiguration [Qel.Singleton] instance destroyed with the "
               "OnApplicationQuit event"));
    EXPECT_FALSE(GameConfiguration::HasInstance());
    EXPECT_EQ(GameConfiguration::Instance(), nullptr);
    EXPECT_TRUE(
        LogHas("vyk::GameConfiguration [Qel.Singleton] is already destroyed. Returning "
               "null. Please check HasInstance first before accessing instance in "
               "destructor."));
    // The one found is the component from the Start scene, still present after the quit; a second
    // would mean Instance had created a replacement.
    EXPECT_TRUE(host::GameObject::FindObjectsOfType<GameConfiguration>().size() == 1u)
        << "nothing new was created";
}

// The instance and the quitting flag are static, so they could carry over from one world to the
// next. The second pass is the one that matters: its checks before Boot come after a run that
// registered an instance and quit.
TEST(ConfigurationRestart, ANewRunStartsWithoutAnInstanceAndNotQuitting) {
    for (int run = 0; run < 2; ++run) {
        runtime::World w;
        w.SetSceneSource([](int, const std::string&) {
            host::GameObject::Create("Config")->AddComponent<GameConfiguration>();
            return true;
        });
        EXPECT_FALSE(GameConfiguration::HasInstance());
        EXPECT_FALSE(GameConfiguration::applicationIsQuitting.get());
        w.Boot();
        w.Frame();
        EXPECT_TRUE(GameConfiguration::HasInstance());
        w.Quit();
    }
}

}  // namespace
