/*
 * Drives the audio system with channel events and looks at two audio sources, one for effects and
 * one for music. The fixture opens an output device, loads the shipped configuration and starts
 * the system, and each Frame call stands for one Refresh. The tests cover how many requests a
 * frame consumes, how stops rank against starts, what happens to unknown ids and who closes the
 * device. The last test goes further: a child process plays music into a wave file, and the parent
 * measures the samples.
 */
#include "game/systems/audio/AudioSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/assets/AssetRoot.h"
#include "engine/assets/Problems.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/scene/PrefabLoader.h"
#include "engine/scene/Scene.h"
#include "game/db/DbLoader.h"
#include "game/db/DbManager.h"
#include "game/events/PlaySoundEffectEvent.h"
#include "game/events/StartBackgroundMusicEvent.h"
#include "game/events/StopAudioEffectsEvent.h"
#include "game/events/StopBackgroundMusicEvent.h"
#include "game/framework/ChannelBus.h"
#include "game/framework/ChannelHelper.h"
#include "tests/engine/audio/AudioTestSupport.h"

using namespace Tessel::Pellow;
using namespace Tessel::Pellow::Systems;
using Framework::ChannelBus;
using Framework::ChannelHelper;

namespace {

constexpr const char* MusicZero = "audio/music/Camp.ogg";

// The game's configuration with both scene sources, as the root builds them.
struct AudioScene {
    // When the configuration fails to load, this returns early and leaves Db, both sources and
    // State empty. Users of the struct therefore test Db before touching State.
    AudioScene() {
        Engine::AssetRoot::SetRoot(std::filesystem::path(PELLOW_SOURCE_DIR) / "assets");
        Db = DbLoader::LoadConfiguration(Scene, Prefabs, Problems);
        if (Db == nullptr) return;
        Effects = &Scene.CreateGameObject("Effects").AddComponent<Engine::AudioSource>();
        Music = &Scene.CreateGameObject("Music").AddComponent<Engine::AudioSource>();
        State = std::make_unique<GlobalState>(
            Engine::Ref<Engine::Gfx::Camera>{}, Engine::Ref<Engine::Transform>{}, *Db,
            Engine::Ref<Engine::AudioSource>(Effects), Engine::Ref<Engine::AudioSource>(Music));
    }
    // Runs before the members are destroyed, so the scene and database that State refers to still
    // exist during Dispose. State is empty after a failed load.
    ~AudioScene() {
        if (State) State->Dispose();
    }

    // The order of the members matters. Prefabs is built from Scene, and State is declared last so
    // that it is destroyed first, ahead of the database and sources it refers to.
    Engine::Scene Scene;
    Engine::PrefabLoader Prefabs{Scene};
    Engine::Problems Problems;
    std::unique_ptr<DbManager> Db;
    Engine::AudioSource* Effects = nullptr;
    Engine::AudioSource* Music = nullptr;
    std::unique_ptr<GlobalState> State;
};

class AudioSystemTest : public ::testing::Test {
protected:
    // The device must be open before Init, since Init opens one itself when none is active. A
    // failed ASSERT here also keeps the test body from running with an empty State.
    void SetUp() override {
        ASSERT_TRUE(AudioTest::OpenNullDevice());
        ASSERT_NE(_audio.Db, nullptr) << _audio.Problems.ToString();
        _system.Init(*_audio.State);
    }

    void Frame() { _system.Refresh(*_audio.State); }

    AudioScene _audio;
    AudioSystem _system;
};

void PushSound() {
    ChannelBus<Events::PlaySoundEffectEvent>::Channel +=
        Events::PlaySoundEffectEvent{AudioEffectType::SheepWoolShearing};
}

void PushMusic(int32_t id) {
    ChannelBus<Events::StartBackgroundMusicEvent>::Channel += Events::StartBackgroundMusicEvent{id};
}

}  // namespace

TEST_F(AudioSystemTest, TwoSoundRequestsInOneFramePlayOneSoundAndTheOtherWaits) {
    PushSound();
    PushSound();
    Frame();
    // Two requests are queued and one is taken per frame. The voice count goes from 1 to 2 in the
    // second frame because the first sound is still playing.
    EXPECT_EQ(_audio.Effects->Player().PlayingVoiceCount(), 1);
    EXPECT_TRUE(ChannelHelper::CanDrain(ChannelBus<Events::PlaySoundEffectEvent>::Channel));
    EXPECT_FALSE(_audio.Music->IsPlaying());

    Frame();
    EXPECT_EQ(_audio.Effects->Player().PlayingVoiceCount(), 2);
    EXPECT_FALSE(ChannelHelper::CanDrain(ChannelBus<Events::PlaySoundEffectEvent>::Channel));
}

TEST_F(AudioSystemTest, MusicStartReplacesWhatPlaysWithTheLoopingClip) {
    // Another clip is already playing when the request arrives. The count of one voice below shows
    // that the new music replaces it instead of being mixed on top.
    _audio.Music->SetClip(AudioTest::Tone(5.f));
    _audio.Music->Play();

    PushMusic(0);
    Frame();
    ASSERT_TRUE(_audio.Music->Clip());
    EXPECT_EQ(_audio.Music->Clip()->Name(), MusicZero);
    EXPECT_TRUE(_audio.Music->Loop());
    EXPECT_TRUE(_audio.Music->IsPlaying());
    EXPECT_EQ(_audio.Music->Player().PlayingVoiceCount(), 1);
    EXPECT_FALSE(_audio.Effects->IsPlaying());
}

TEST_F(AudioSystemTest, StopsTestTheirChannelsAndWinOverAStartOfTheSameFrame) {
    PushMusic(0);
    PushSound();
    Frame();
    ASSERT_TRUE(_audio.Music->IsPlaying());
    ASSERT_TRUE(_audio.Effects->IsPlaying());

    // Each stop touches only its own source and leaves its event for the frame clear.
    ChannelBus<Events::StopBackgroundMusicEvent>::Channel += Events::StopBackgroundMusicEvent{};
    Frame();
    EXPECT_FALSE(_audio.Music->IsPlaying());
    EXPECT_TRUE(_audio.Effects->IsPlaying());
    EXPECT_TRUE(ChannelHelper::CanDrain(ChannelBus<Events::StopBackgroundMusicEvent>::Channel));
    // No frame clear runs in this test, so the stop is removed by hand. Left in place, it would
    // already be pending in the last step, and the stop pushed there would show nothing.
    ChannelHelper::Flush(ChannelBus<Events::StopBackgroundMusicEvent>::Channel);

    ChannelBus<Events::StopAudioEffectsEvent>::Channel += Events::StopAudioEffectsEvent{};
    Frame();
    EXPECT_FALSE(_audio.Effects->IsPlaying());
    EXPECT_TRUE(ChannelHelper::CanDrain(ChannelBus<Events::StopAudioEffectsEvent>::Channel));

    // Stop-effects is still pending: the sound of this frame is cut at once, like the music below.
    PushSound();
    PushMusic(0);
    ChannelBus<Events::StopBackgroundMusicEvent>::Channel += Events::StopBackgroundMusicEvent{};
    Frame();
    EXPECT_FALSE(_audio.Music->IsPlaying());
    EXPECT_FALSE(_audio.Effects->IsPlaying());
}

TEST_F(AudioSystemTest, RequestsOutsideTheDatabaseAreDroppedWithAWarning) {
    Engine::LogCapture log;
    ChannelBus<Events::PlaySoundEffectEvent>::Channel +=
        Events::PlaySoundEffectEvent{static_cast<AudioEffectType>(99)};
    // Both ids are out of range, one above and one below. They must be consumed all the same, or
    // the bad request would return every frame and block those queued behind it.
    PushMusic(-1);
    Frame();
    EXPECT_FALSE(_audio.Effects->IsPlaying());
    EXPECT_FALSE(_audio.Music->IsPlaying());
    EXPECT_TRUE(log.Contains("no sound effect clip 99")) << ::testing::PrintToString(log.Lines());
    EXPECT_TRUE(log.Contains("no music clip -1")) << ::testing::PrintToString(log.Lines());
    EXPECT_FALSE(ChannelHelper::CanDrain(ChannelBus<Events::PlaySoundEffectEvent>::Channel));
    EXPECT_FALSE(ChannelHelper::CanDrain(ChannelBus<Events::StartBackgroundMusicEvent>::Channel));
}

TEST_F(AudioSystemTest, OpensTheOutputWhenTheHostDidNotAndClosesOnlyWhatItOpened) {
    // The fixture's output stands for one the host opened: it outlives the system.
    _system.Dispose(*_audio.State);
    EXPECT_TRUE(Engine::AudioDevice::Active());

    // With the host's device gone, the second system has to open one in Init. It then owns that
    // device, so its Dispose closes it, unlike the first system's Dispose above.
    Engine::AudioDevice::Shutdown();
    AudioSystem system;
    system.Init(*_audio.State);
    EXPECT_TRUE(Engine::AudioDevice::Active());
    PushMusic(0);
    system.Refresh(*_audio.State);
    EXPECT_TRUE(_audio.Music->IsPlaying());
    system.Dispose(*_audio.State);
    EXPECT_FALSE(Engine::AudioDevice::Active());
    EXPECT_FALSE(_audio.Music->IsPlaying());
}

// --- What reaches the speakers ---------------------------------------------------------------
//
// OpenAL Soft's `wave` driver writes the mix to a file. It reads its settings once per process, so
// the playing half runs in a fresh copy of this test program and this process reads the file.

namespace {

constexpr int OutputRate = 22050;

// Runs in the child process and never returns. Exit codes 3, 4 and 5 tell a device that did not
// open from a failed configuration load and from music that did not start.
[[noreturn]] void StartMusicThroughTheSystem(const std::string& wavPath, const std::string& confPath) {
    AudioTest::UseWaveDriver(wavPath, confPath, OutputRate);
    if (!Engine::AudioDevice::Open()) std::_Exit(3);
    {
        // The inner block destroys the scene and its sources before the device is shut down.
        AudioScene audio;
        if (audio.Db == nullptr) std::_Exit(4);
        AudioSystem system;
        system.Init(*audio.State);
        PushMusic(0);  // what every level start asks for
        system.Refresh(*audio.State);
        if (!audio.Music->IsPlaying()) std::_Exit(5);
        // The mixer needs real time to write. At 22050 frames per second, 800 ms gives about 17640
        // frames, well over the 11025 samples the parent asks for.
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
    }
    Engine::AudioDevice::Shutdown();
    std::_Exit(0);
}

}  // namespace

TEST(AudioSystemOutput, LevelMusicIsHeardInTheMix) {
    const std::string dir = PELLOW_TEST_OUTPUT_DIR "/audio";
    std::filesystem::create_directories(dir);
    const std::string wavPath = dir + "/system-music.wav";
    // A file left by an earlier run could otherwise satisfy the checks below even if the child
    // wrote nothing.
    std::filesystem::remove(wavPath);

    // In this style the child starts the program again and runs this test from its top up to
    // EXPECT_EXIT. The path must therefore come out the same in both processes, and the removal
    // above happens again before the child plays.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(StartMusicThroughTheSystem(wavPath, dir + "/system-music.conf"), ::testing::ExitedWithCode(0),
                "");

    const std::vector<std::int16_t> samples = AudioTest::ReadWaveSamples(wavPath);
    ASSERT_GT(samples.size(), std::size_t(OutputRate / 2));
    // A tenth of a second of clearly audible samples: the clip really reached the output.
    const auto loud =
        std::count_if(samples.begin(), samples.end(), [](std::int16_t s) { return std::abs(s) > 300; });
    // The magnitude is taken as an int, so even -32768 has a valid absolute value. More than 2205
    // samples must exceed 300.
    EXPECT_GT(loud, OutputRate / 10);
}
