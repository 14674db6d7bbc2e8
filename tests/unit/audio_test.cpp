// Headless sound: play timing against the simulated real clock and the run's play log.
#include "host/audio.h"

#include <gtest/gtest.h>

#include "host/object.h"
#include "host/time.h"
#include "world_fixture.h"

using namespace host;

namespace {

// Boots the world before each test, so the test bodies can create objects and step frames at once.
// No scene sound is involved: a test makes its own sources through Source.
class AudioTest : public vyktest::WorldTest {
  protected:
    void SetUp() override { world().Boot(); }

    // The clip is set only after AddComponent, so this suits tests that start playback themselves.
    // A source that must play on awake needs its clip before it is first enabled.
    Ref<AudioSource> Source(const std::string& name, AudioClip clip) {
        auto s = GameObject::Create(name)->AddComponent<AudioSource>();
        s->clip = std::move(clip);
        return s;
    }
};

TEST_F(AudioTest, PlaysAreLoggedWithSourcePathAndClip) {
    auto parent = GameObject::Create("Sfx");
    auto s = Source("Coin", {"coin", 0.2f});
    // Parented before Play, so the logged path has both names: "/Sfx/Coin".
    s->gameObject().transform().SetParent(&parent->transform());
    s->volume = 0.5f;
    s->Play();
    // The scale multiplies the source's own volume: 0.5 * 0.5 gives the 0.25 expected below.
    s->PlayOneShot({"ding", 0.1f}, 0.5f);
    const auto plays = Audio::Plays();
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_EQ(plays[0].source, "/Sfx/Coin");
    EXPECT_EQ(plays[0].clip, "coin");
    EXPECT_FALSE(plays[0].oneShot);
    EXPECT_EQ(plays[0].volume, 0.5f);
    EXPECT_TRUE(plays[1].oneShot);
    EXPECT_EQ(plays[1].volume, 0.25f);
    EXPECT_EQ(Audio::PlayCount("coin"), 1);
    EXPECT_EQ(Audio::PlayCount("ding"), 1);
    EXPECT_EQ(Audio::PlayCount("none"), 0);
    Audio::ClearPlays();
    EXPECT_EQ(Audio::PlayCount("coin"), 0);
}

TEST_F(AudioTest, NothingPlaysWhenDisabledInactiveOrWithoutClip) {
    auto disabled = Source("A", {"a", 1});
    disabled->setEnabled(false);
    auto inactive = Source("B", {"b", 1});
    inactive->gameObject().SetActive(false);
    for (auto& s : {disabled, inactive}) {
        s->Play();
        s->PlayOneShot({"shot", 1});
        EXPECT_FALSE(s->isPlaying());
    }
    auto empty = Source("C", {});
    empty->Play();
    empty->PlayOneShot({});
    EXPECT_FALSE(empty->isPlaying());
    // A refused play must leave no log entry either, or PlayCount would count sounds nobody could
    // hear.
    EXPECT_TRUE(Audio::Plays().empty());
}

TEST_F(AudioTest, AClipPlaysForItsLengthInRealTime) {
    struct Case {
        const char* name;
        float length;
        bool loop;
        float timeScale;
        int framesPlaying;  // frames after the start at which it still plays (-1: forever)
    };
    // The 29 frames follow from a frame of 1/60 s: 0.5 s is 30 frames, and the 30th ends the clip.
    const Case cases[] = {
        {"half a second", 0.5f, false, 1, 29},
        {"game time stopped", 0.5f, false, 0, 29},
        {"length 0 lasts its frame", 0, false, 1, 0},
        {"loop", 0.1f, true, 1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set for each case, since the 0 of one case would otherwise carry over to the next.
        Time::setTimeScale(c.timeScale);
        auto s = Source("Music", {"track", c.length});
        s->loop = c.loop;
        s->Play();
        EXPECT_TRUE(s->isPlaying());
        int frames = 0;
        // The cap ends the looping case, which would otherwise run on.
        while (frames < 120) {
            world().Frame();
            if (!s->isPlaying()) break;
            ++frames;
        }
        EXPECT_EQ(frames, c.framesPlaying < 0 ? 120 : c.framesPlaying);
        s->Stop();
        EXPECT_FALSE(s->isPlaying());
        GameObject::DestroyImmediate(Ref<GameObject>(&s->gameObject()));
    }
}

TEST_F(AudioTest, OneShotsPlayOverTheClipAndStopEndsAll) {
    auto s = Source("Gun", {"reload", 2});
    s->PlayOneShot({"bang", 0.5f});
    EXPECT_TRUE(s->isPlaying());
    // Ten frames are well short of the 0.5 s shot, so it is Stop that ends it. The clip "reload"
    // itself is not started.
    world().RunFrames(10);
    EXPECT_TRUE(s->isPlaying());
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, PlayOnAwakePlaysOnFirstEnableOnly) {
    auto go = GameObject::Create("Ambience");
    // Inactive while the component is set up, so that the first enable finds both clip and
    // playOnAwake in place.
    go->SetActive(false);
    auto s = go->AddComponent<AudioSource>();
    s->clip = {"wind", 10};
    s->playOnAwake = true;
    EXPECT_EQ(Audio::PlayCount("wind"), 0);
    go->SetActive(true);
    EXPECT_EQ(Audio::PlayCount("wind"), 1);
    EXPECT_TRUE(s->isPlaying());
    go->SetActive(false);
    EXPECT_FALSE(s->isPlaying()) << "disabling stops";
    go->SetActive(true);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(Audio::PlayCount("wind"), 1);
}

}  // namespace
