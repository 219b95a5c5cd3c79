#include "engine/audio/AudioDevice.h"

#include <gtest/gtest.h>

#include <AL/al.h>

#include "engine/assets/AssetRoot.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/base/Log.h"
#include "tests/engine/audio/AudioTestSupport.h"

using Engine::AudioDevice;

TEST(AudioDevice, WithoutADeviceEverythingIsSilentAndSaidOnce) {
    setenv("ALSOFT_DRIVERS", "null", 1);
    Engine::LogCapture capture;
    EXPECT_FALSE(AudioDevice::Open("no such output"));
    EXPECT_FALSE(AudioDevice::Open());  // the first answer stands until Shutdown
    EXPECT_FALSE(AudioDevice::Active());

    auto clip = AudioTest::Tone(0.2f);
    EXPECT_EQ(clip->Buffer(), 0u);
    Engine::AudioPlayer player;
    player.SetClip(clip);
    player.SetLoop(true);
    player.SetVolume(0.5f);
    player.Play();
    player.PlayOneShot(clip);
    player.Pause();
    Engine::AudioListener::SetPause(true);
    Engine::AudioListener::SetPause(false);
    player.UnPause();
    EXPECT_FALSE(player.IsPlaying());
    player.Stop();
    // Settings are still kept, so they apply if a device appears later.
    EXPECT_TRUE(player.Loop());
    EXPECT_EQ(player.Volume(), 0.5f);

    EXPECT_EQ(capture.Count("plays silent"), 1);
    EXPECT_EQ(capture.Lines().size(), 1u);
}

// A second device may hand out the same AL names as the first: players and clips must not reuse or
// delete names from the device that is gone.
TEST(AudioDevice, PlayersAndClipsSurviveARestart) {
    ASSERT_TRUE(AudioTest::OpenNullDevice());
    const auto firstGeneration = AudioDevice::Generation();
    auto clip = AudioTest::Tone(2.f);
    Engine::AudioPlayer music;
    music.SetClip(clip);
    music.SetLoop(true);
    music.Play();
    Engine::AudioPlayer effects;
    effects.PlayOneShot(clip);
    ASSERT_TRUE(music.IsPlaying());

    AudioDevice::Shutdown();
    EXPECT_FALSE(music.IsPlaying());
    ASSERT_TRUE(AudioTest::OpenNullDevice());
    EXPECT_GT(AudioDevice::Generation(), firstGeneration);
    EXPECT_FALSE(music.IsPlaying());

    Engine::AudioPlayer other;  // takes fresh names, likely equal to the old ones
    other.PlayOneShot(clip);
    music.Play();
    effects.PlayOneShot(clip);
    EXPECT_TRUE(music.IsPlaying());
    EXPECT_EQ(other.PlayingVoiceCount(), 1);
    EXPECT_EQ(effects.PlayingVoiceCount(), 1);
    other.Stop();  // must not reach a source that `music` or `effects` still thinks is its own
    EXPECT_TRUE(music.IsPlaying());
    EXPECT_EQ(effects.PlayingVoiceCount(), 1);
}

// A clip from the assets lets its samples go once the device has them and decodes its file again
// for a restarted device; a clip made in memory has no file to go back to and keeps them.
TEST(AudioDevice, ClipsFromTheAssetsLetTheirSamplesGoOnceUploaded) {
    ASSERT_TRUE(AudioTest::OpenNullDevice());
    const std::filesystem::path previous = Engine::AssetRoot::Root();
    ASSERT_TRUE(Engine::AssetRoot::SetRoot(PELLOW_SOURCE_DIR "/tests/fixtures"));
    std::string error;
    const Engine::AudioClipPtr loaded = Engine::AudioClip::Load("audio/shot_660_stereo.ogg", &error);
    ASSERT_TRUE(loaded) << error;
    const int frames = loaded->FrameCount();
    const float length = loaded->Length();
    ASSERT_GT(frames, 0);
    const auto uploadedBytes = [](const Engine::AudioClipPtr& clip) {
        ALint size = 0;
        alGetBufferi(clip->Buffer(), AL_SIZE, &size);
        return size;
    };
    EXPECT_EQ(uploadedBytes(loaded), frames * 2 * 2);
    EXPECT_TRUE(loaded->Samples().empty());
    EXPECT_EQ(loaded->FrameCount(), frames);
    EXPECT_EQ(loaded->Length(), length);

    const auto tone = AudioTest::Tone(0.1f);
    EXPECT_NE(tone->Buffer(), 0u);
    EXPECT_EQ(tone->Samples().size(), static_cast<size_t>(tone->FrameCount()));

    Engine::AudioDevice::Shutdown();
    ASSERT_TRUE(AudioTest::OpenNullDevice());
    EXPECT_EQ(uploadedBytes(loaded), frames * 2 * 2);
    EXPECT_TRUE(loaded->Samples().empty());
    EXPECT_NE(tone->Buffer(), 0u);
    if (!previous.empty()) Engine::AssetRoot::SetRoot(previous);
}

// On a silent output a clip from the assets keeps only its length; a device opened afterwards gets
// the whole sound, decoded again from the file.
TEST(AudioDevice, ClipsLoadedOnASilentOutputKeepNoSamples) {
    setenv("ALSOFT_DRIVERS", "null", 1);
    Engine::LogCapture capture;
    ASSERT_FALSE(AudioDevice::Open("no such output"));
    ASSERT_TRUE(AudioDevice::Silent());
    const std::filesystem::path previous = Engine::AssetRoot::Root();
    ASSERT_TRUE(Engine::AssetRoot::SetRoot(PELLOW_SOURCE_DIR "/tests/fixtures"));
    std::string error;
    const Engine::AudioClipPtr loaded = Engine::AudioClip::Load("audio/shot_660_stereo.ogg", &error);
    ASSERT_TRUE(loaded) << error;
    EXPECT_TRUE(loaded->Samples().empty());
    const int frames = loaded->FrameCount();
    EXPECT_GT(frames, 0);
    EXPECT_GT(loaded->Length(), 0.f);
    EXPECT_EQ(loaded->Buffer(), 0u);
    // A clip made in memory has no file to go back to: it keeps its samples even here.
    EXPECT_FALSE(AudioTest::Tone(0.1f)->Samples().empty());

    AudioDevice::Shutdown();
    EXPECT_FALSE(AudioDevice::Silent());
    ASSERT_TRUE(AudioTest::OpenNullDevice());
    ALint size = 0;
    alGetBufferi(loaded->Buffer(), AL_SIZE, &size);
    EXPECT_EQ(size, frames * 2 * 2);
    EXPECT_EQ(loaded->FrameCount(), frames);
    if (!previous.empty()) Engine::AssetRoot::SetRoot(previous);
}
