#include "engine/audio/AudioPlayer.h"

#include <gtest/gtest.h>

#include <AL/al.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "engine/audio/AudioListener.h"
#include "tests/engine/audio/AudioTestSupport.h"

using Engine::AudioPlayer;

namespace {

class AudioPlayerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(AudioTest::OpenNullDevice()); }
    void TearDown() override { EXPECT_EQ(alGetError(), AL_NO_ERROR); }

    // Long enough that nothing ends on its own while a test looks at it.
    Engine::AudioClipPtr _long = AudioTest::Tone(5.f);
};

}  // namespace

TEST_F(AudioPlayerTest, OneShotsOverlapUpToThePoolAndStopEndsAll) {
    AudioPlayer effects;
    effects.SetClip(_long);
    effects.Play();
    effects.PlayOneShot(_long);
    effects.PlayOneShot(_long, 0.5f);
    EXPECT_EQ(effects.PlayingVoiceCount(), 3);

    // More one-shots than voices: the oldest makes room, the assigned clip is never taken.
    for (int i = 0; i < AudioPlayer::OneShotVoices + 2; ++i)
        effects.PlayOneShot(_long);
    EXPECT_EQ(effects.PlayingVoiceCount(), 1 + AudioPlayer::OneShotVoices);

    effects.Stop();
    EXPECT_EQ(effects.PlayingVoiceCount(), 0);
    EXPECT_FALSE(effects.IsPlaying());
}

TEST_F(AudioPlayerTest, PauseHoldsEvenSoundsStartedWhilePaused) {
    AudioPlayer player;
    player.SetClip(_long);
    player.Play();
    player.Pause();
    EXPECT_FALSE(player.IsPlaying());
    player.PlayOneShot(_long);
    EXPECT_EQ(player.PlayingVoiceCount(), 0);
    player.UnPause();
    EXPECT_EQ(player.PlayingVoiceCount(), 2);

    // Stop while paused ends the pause, so nothing comes back on UnPause.
    player.Pause();
    player.Stop();
    player.UnPause();
    EXPECT_FALSE(player.IsPlaying());
}

TEST_F(AudioPlayerTest, ListenerPauseHoldsEveryPlayerAndKeepsTheirOwnPause) {
    AudioPlayer music, effects, paused;
    music.SetClip(_long);
    music.Play();
    paused.SetClip(_long);
    paused.Play();
    paused.Pause();

    Engine::AudioListener::SetPause(true);
    effects.PlayOneShot(_long);
    EXPECT_FALSE(music.IsPlaying());
    EXPECT_FALSE(effects.IsPlaying());

    Engine::AudioListener::SetPause(false);
    EXPECT_TRUE(music.IsPlaying());
    EXPECT_TRUE(effects.IsPlaying());
    EXPECT_FALSE(paused.IsPlaying());  // paused by itself before the pause screen
    paused.UnPause();
    EXPECT_TRUE(paused.IsPlaying());
}

TEST_F(AudioPlayerTest, PlayStartsTheNewlyAssignedClipAndVolumeIsClamped) {
    AudioPlayer music;
    music.SetClip(_long);
    music.SetLoop(true);
    music.Play();
    auto other = AudioTest::Tone(4.f, 660.f);
    music.SetClip(other);  // assigning stops the old clip...
    EXPECT_FALSE(music.IsPlaying());
    music.Play();  // ...and Play starts the new one from its start
    EXPECT_EQ(music.PlayingVoiceCount(), 1);

    music.SetVolume(2.f);
    EXPECT_EQ(music.Volume(), 1.f);
    music.SetVolume(-1.f);
    EXPECT_EQ(music.Volume(), 0.f);
    music.SetVolume(std::nanf(""));
    EXPECT_EQ(music.Volume(), 0.f);
}

// A player keeps what it plays alive, so dropping the last outside reference neither cuts the sound
// nor deletes a buffer that a source still reads.
TEST_F(AudioPlayerTest, DroppedClipsPlayOnAndCopiesStartSilent) {
    AudioPlayer effects;
    effects.SetVolume(0.3f);
    effects.SetLoop(true);
    {
        auto clip = AudioTest::Tone(3.f);
        effects.SetClip(clip);
        effects.Play();
        effects.PlayOneShot(clip);
    }
    EXPECT_EQ(effects.PlayingVoiceCount(), 2);

    AudioPlayer copy(effects);
    EXPECT_EQ(copy.Volume(), 0.3f);
    EXPECT_TRUE(copy.Loop());
    EXPECT_EQ(copy.Clip(), effects.Clip());
    EXPECT_FALSE(copy.IsPlaying());
    copy.Play();
    EXPECT_TRUE(copy.IsPlaying());
}

// --- What actually reaches the speakers -------------------------------------------------------
//
// OpenAL Soft's `wave` driver writes the final mix to a file in real time. It reads its driver list
// and settings once per process, so the playing half runs in a fresh copy of this test program
// (gtest's re-executing death-test style) and this process then listens to the file.

namespace {

constexpr int OutputRate = 22050;

struct WaveFile {
    int Channels = 0;
    int Bits = 0;
    std::vector<std::int16_t> Samples;
};

std::uint32_t Le32(const std::vector<char>& b, std::size_t at) {
    return std::uint32_t(std::uint8_t(b[at])) | std::uint32_t(std::uint8_t(b[at + 1])) << 8 |
           std::uint32_t(std::uint8_t(b[at + 2])) << 16 | std::uint32_t(std::uint8_t(b[at + 3])) << 24;
}

WaveFile ReadWave(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> b{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    WaveFile wave;
    if (b.size() < 12 || std::string(b.data(), 4) != "RIFF" || std::string(b.data() + 8, 4) != "WAVE")
        return wave;
    for (std::size_t at = 12; at + 8 <= b.size();) {
        const std::string id(b.data() + at, 4);
        std::size_t size = Le32(b, at + 4);
        const std::size_t body = at + 8;
        if (id == "fmt " && body + 16 <= b.size()) {
            wave.Channels = std::uint8_t(b[body + 2]) | std::uint8_t(b[body + 3]) << 8;
            wave.Bits = std::uint8_t(b[body + 14]) | std::uint8_t(b[body + 15]) << 8;
        } else if (id == "data") {
            // The driver fills in the sizes when it closes; trust the file if it did not.
            if (size == 0 || body + size > b.size()) size = b.size() - body;
            wave.Samples.resize(size / 2);
            std::memcpy(wave.Samples.data(), b.data() + body, wave.Samples.size() * 2);
            return wave;
        }
        at = body + size + (size & 1);
    }
    return wave;
}

void SleepMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Runs in the child process: plays the scenario into `wavPath`, then leaves without returning.
[[noreturn]] void PlayScenario(const std::string& wavPath, const std::string& confPath) {
    std::ofstream(confPath) << "drivers = wave\nchannels = mono\nfrequency = " << OutputRate
                            << "\nsample-type = int16\ndither = false\n[wave]\nfile = " << wavPath << "\n";
    setenv("ALSOFT_CONF", confPath.c_str(), 1);
    setenv("ALSOFT_DRIVERS", "wave", 1);
    if (!Engine::AudioDevice::Open()) std::_Exit(3);
    const std::string fixtures = PELLOW_SOURCE_DIR "/tests/fixtures/audio/";
    auto loop = Engine::AudioClip::LoadFile(fixtures + "loop_440.ogg");         // 0.5 s
    auto shot = Engine::AudioClip::LoadFile(fixtures + "shot_660_stereo.ogg");  // 0.25 s
    if (!loop || !shot) std::_Exit(4);

    Engine::AudioPlayer music, effects;
    music.SetClip(loop);
    music.SetLoop(true);
    music.Play();
    SleepMs(600);  // past the clip's end: only looping keeps it going
    effects.PlayOneShot(shot);
    SleepMs(400);
    Engine::AudioListener::SetPause(true);
    SleepMs(300);
    Engine::AudioListener::SetPause(false);
    SleepMs(300);
    music.Stop();
    effects.Stop();
    SleepMs(400);
    Engine::AudioDevice::Shutdown();
    std::_Exit(0);
}

struct LevelRun {
    bool Loud;
    std::size_t First;  // window index
    int Windows;
};

}  // namespace

TEST(AudioPlayerOutput, LoopOneShotPauseAndStopAreHeardInTheMix) {
    const std::string dir = PELLOW_TEST_OUTPUT_DIR "/audio";
    std::filesystem::create_directories(dir);
    const std::string wavPath = dir + "/player-mix.wav";
    std::filesystem::remove(wavPath);

    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(PlayScenario(wavPath, dir + "/player-mix.conf"), ::testing::ExitedWithCode(0), "");

    const WaveFile wave = ReadWave(wavPath);
    ASSERT_EQ(wave.Channels, 1);
    ASSERT_EQ(wave.Bits, 16);
    ASSERT_GT(wave.Samples.size(), std::size_t(OutputRate));

    // 20 ms windows, grouped into runs of loud and silent ones.
    constexpr int Window = OutputRate / 50;
    std::vector<double> rms;
    for (std::size_t at = 0; at + Window <= wave.Samples.size(); at += Window) {
        double sum = 0;
        for (int i = 0; i < Window; ++i)
            sum += double(wave.Samples[at + i]) * wave.Samples[at + i];
        rms.push_back(std::sqrt(sum / Window));
    }
    std::vector<LevelRun> runs;
    for (std::size_t w = 0; w < rms.size(); ++w) {
        const bool loud = rms[w] > 1000;
        if (runs.empty() || runs.back().Loud != loud) runs.push_back({loud, w, 0});
        runs.back().Windows++;
    }
    if (!runs.empty() && !runs.front().Loud) runs.erase(runs.begin());  // the device starts before Play
    std::ostringstream shape;
    for (const LevelRun& r : runs)
        shape << (r.Loud ? "loud " : "silent ") << r.Windows * 20 << "ms; ";
    SCOPED_TRACE(shape.str());

    // loud (loop + one-shot), silent (pause screen), loud (resumed), silent (stopped) to the end.
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_TRUE(runs[0].Loud);
    EXPECT_GE(runs[0].Windows * 20, 900);  // the 0.5 s loop went round at least once
    EXPECT_GE(runs[1].Windows * 20, 200);
    EXPECT_GE(runs[2].Windows * 20, 200);
    EXPECT_GE(runs[3].Windows * 20, 300);

    // The one-shot sounds over the music: a stretch of the first run is clearly louder than the rest.
    std::vector<double> first(rms.begin() + long(runs[0].First),
                              rms.begin() + long(runs[0].First + runs[0].Windows));
    std::sort(first.begin(), first.end());
    const double musicAlone = first[first.size() / 4];
    const auto louder =
        std::count_if(first.begin(), first.end(), [&](double r) { return r > 1.15 * musicAlone; });
    EXPECT_GE(louder, 5) << "music alone ~" << musicAlone << ", loudest " << first.back();

    // After Stop nothing at all is mixed, not even a faint tail.
    const std::size_t tail = (runs[3].First + 1) * Window;
    for (std::size_t i = tail; i < wave.Samples.size(); ++i)
        ASSERT_LE(std::abs(wave.Samples[i]), 1) << "at " << i;
}
