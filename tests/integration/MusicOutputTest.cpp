// A headless run of the shipped game is heard: the first level's music reaches the sound output.
// The output is OpenAL Soft's `wave` driver, which reads its settings once per process, so the run
// happens in a fresh copy of this test program and this process listens to the file it wrote.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/headless/HeadlessMain.h"
#include "engine/assets/AssetRoot.h"
#include "engine/assets/Problems.h"
#include "engine/host/HostOptions.h"
#include "engine/scene/Scene.h"
#include "game/GameBootstrap.h"
#include "tests/engine/audio/AudioTestSupport.h"

namespace {

constexpr int OutputRate = 22050;

[[noreturn]] void RunFirstLevel(const std::string& wavPath, const std::string& confPath) {
    AudioTest::UseWaveDriver(wavPath, confPath, OutputRate);
    if (!Engine::AssetRoot::SetRoot(std::filesystem::path(PELLOW_SOURCE_DIR) / "assets")) std::_Exit(3);
    int code = 0;
    {
        Engine::Scene scene;
        Tessel::Pellow::GameBootstrap game(scene);
        Engine::Problems problems;
        if (!game.Load(problems)) std::_Exit(4);
        Engine::HostOptions options;
        options.Headless = true;
        options.Frames = 120;
        code = Tessel::Pellow::App::RunHeadless(scene, game, options);
        // Headless frames do not wait for the clock, so the run is over long before a player would
        // have heard much; the game stays up a moment longer, still playing what the run started.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        // Stopping the game closes the output, which finishes the file.
        game.Stop();
        scene.Clear();
    }
    std::_Exit(code == 0 ? 0 : 5);
}

}  // namespace

TEST(MusicOutput, AHeadlessRunOfTheFirstLevelPlaysAudibleMusic) {
    const std::string dir = PELLOW_TEST_OUTPUT_DIR "/audio";
    std::filesystem::create_directories(dir);
    const std::string wavPath = dir + "/headless-music.wav";
    std::filesystem::remove(wavPath);

    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunFirstLevel(wavPath, dir + "/headless-music.conf"), ::testing::ExitedWithCode(0), "");

    const std::vector<std::int16_t> samples = AudioTest::ReadWaveSamples(wavPath);
    ASSERT_GT(samples.size(), std::size_t(OutputRate)) << "the output wrote less than a second";
    // Silence is exactly 0 (no dither); the music sits around -23 dBFS at its source volume, so even
    // with the silent start-up in the file it stays far above this -50 dBFS floor.
    EXPECT_GT(AudioTest::Rms(samples), 0.003) << "wrote " << wavPath;
}
