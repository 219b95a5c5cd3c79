/*
 * Checks that an audio component described in prefab JSON ends up playing on the live object.
 * Before each test the fixture opens a silent device, points asset lookup at the test fixtures and
 * registers the component, so that prefab text can name both the type and its clip. The first test
 * loads a template, instantiates it into the fixture's scene and follows the copy's playback; the
 * second feeds in bad clip values and reads the problems collected.
 */
#include "engine/audio/AudioSource.h"

#include <gtest/gtest.h>

#include "engine/assets/AssetRoot.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/PrefabLoader.h"
#include "engine/scene/Scene.h"
#include "tests/engine/audio/AudioTestSupport.h"

using namespace Engine;

namespace {

class AudioSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(AudioTest::OpenNullDevice());
        ASSERT_TRUE(AssetRoot::SetRoot(PELLOW_SOURCE_DIR "/tests/fixtures"));
        ComponentRegistry::Register<AudioSource>("AudioSource");
    }
    Scene _scene;
    // Built from _scene, so it has to stay declared after it: members are initialised in
    // declaration order.
    PrefabLoader _loader{_scene};
};

}  // namespace

TEST_F(AudioSourceTest, PrefabFieldsReachTheCopyWhichPlaysWhileEnabled) {
    Problems problems;
    GameObject* model = _loader.LoadFromText("prefabs/Music.json", R"({"name": "Music", "components": [
        {"type": "AudioSource", "_clip": "audio/loop_440.ogg", "_loop": true, "_volume": 0.4,
         "_playOnAwake": true}]})",
                                             problems);
    ASSERT_NE(model, nullptr) << problems.ToString();
    const AudioSource* modelSource = model->GetComponent<AudioSource>();
    ASSERT_NE(modelSource, nullptr);
    EXPECT_FALSE(modelSource->IsPlaying());  // templates get no callbacks
    ASSERT_TRUE(modelSource->Clip());
    EXPECT_EQ(modelSource->Clip()->Name(), "audio/loop_440.ogg");

    GameObject& music = _scene.Instantiate(*model);
    AudioSource& source = *music.GetComponent<AudioSource>();
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_TRUE(source.Player().Loop());
    EXPECT_FLOAT_EQ(source.Player().Volume(), 0.4f);
    EXPECT_EQ(source.Player().Clip(), modelSource->Clip());

    music.SetActive(false);
    EXPECT_FALSE(source.IsPlaying());
    music.SetActive(true);
    EXPECT_TRUE(source.IsPlaying());

    // Set from code, as the game does for the effects source.
    AudioSource& effects = _scene.CreateGameObject("Effects").AddComponent<AudioSource>();
    effects.PlayOneShot(source.Clip());
    // A second one-shot of the same clip overlaps the first instead of replacing it, hence two
    // voices; the single Stop below ends both.
    effects.PlayOneShot(source.Clip());
    EXPECT_EQ(effects.Player().PlayingVoiceCount(), 2);
    effects.Stop();
    EXPECT_FALSE(effects.IsPlaying());
}

TEST_F(AudioSourceTest, BadClipFieldsAreProblemsOfThePrefab) {
    Problems problems;
    // Loading goes on after the first bad component, so one call reports all three, yet no
    // template comes back.
    EXPECT_EQ(_loader.LoadFromText("prefabs/Bad.json", R"({"components": [
        {"type": "AudioSource", "_clip": "audio/missing.ogg"},
        {"type": "AudioSource", "_clip": 7},
        {"type": "AudioSource", "_clip": "audio/make_fixtures.py"}]})",
                                   problems),
              nullptr);
    // Fatal on a mismatch, because the checks below index Lines() directly.
    ASSERT_EQ(problems.Count(), 3u) << problems.ToString();
    EXPECT_TRUE(problems.Lines()[0].starts_with("prefabs/Bad.json: /components/0/_clip: "))
        << problems.Lines()[0];
    EXPECT_TRUE(problems.Contains("audio/missing.ogg: file not found"));
    EXPECT_TRUE(problems.Lines()[1].starts_with("prefabs/Bad.json: /components/1/_clip: "))
        << problems.Lines()[1];
    EXPECT_TRUE(problems.Contains("audio/make_fixtures.py: not a playable OGG Vorbis file"));
}
