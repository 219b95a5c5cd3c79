// The frame's jobs give the same game with no workers (the web build without threads runs every job
// on the main thread) as with workers: a few hundred frames of scripted play (walking and melting
// over the 7 x 7 field, coins and gears flying) leave bit-identical state either way.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/jobs/JobScheduler.h"
#include "engine/scene/Transform.h"
#include "tests/integration/SteadyPlay.h"

namespace {

using Tessel::Pellow::Testing::SteadyPlay;

// Every value the frame's jobs write or that depends on them, as raw bits.
struct Fingerprint {
    std::vector<uint32_t> Bits;
    std::vector<std::string> Where;  // what each word is, for the failure message
    int MeltedCells = 0;             // cells the flame lowered: the run did melt snow

    void Add(const std::string& what, const void* data, size_t bytes) {
        const size_t words = bytes / 4;
        const size_t at = Bits.size();
        Bits.resize(at + words);
        std::memcpy(Bits.data() + at, data, words * 4);
        for (size_t i = 0; i < words; ++i)
            Where.push_back(what + "[" + std::to_string(i) + "]");
    }
    void AddFloat(const std::string& what, float v) { Add(what, &v, sizeof v); }
    void AddVec3(const std::string& what, glm::vec3 v) { Add(what, &v, sizeof v); }
};

Fingerprint Play(int workers, int frames) {
    Fingerprint print;
    SteadyPlay play({.Workers = workers});
    std::string error;
    if (!play.Start(&error)) {
        ADD_FAILURE() << error;
        return print;
    }
    EXPECT_EQ(Engine::JobScheduler::WorkerCount(), workers);
    for (int i = 0; i < frames; ++i)
        play.Frame();
    Engine::JobScheduler::CompleteAll();

    const auto& battle = play.State().BattleState;
    const auto& player = battle.ActivePlayerPtr();
    print.AddVec3("player.position", player.Position);
    print.Add("player.rotation", &player.Rotation, sizeof player.Rotation);
    for (size_t p = 0; p < battle.SnowGrid.size(); ++p) {
        const auto* patch = battle.SnowGrid[p].get();
        if (patch == nullptr) continue;
        const std::string name = "patch" + std::to_string(p);
        // Levels are 16-bit: pad an odd count so every word is whole.
        std::vector<uint16_t> levels(patch->SnowLevel.begin(), patch->SnowLevel.end());
        for (uint16_t level : levels)
            print.MeltedCells += level < 65535 ? 1 : 0;
        if (levels.size() % 2 != 0) levels.push_back(0);
        print.Add(name + ".levels", levels.data(), levels.size() * 2);
        for (int v = 0; v < patch->Vertices.Length(); ++v)
            print.AddFloat(name + ".vertex" + std::to_string(v) + ".y", patch->Vertices[v].Position.y);
    }
    print.Add("resources", battle.Resources.GetUnsafePtr(),
              static_cast<size_t>(battle.Resources.Length()) * sizeof(int32_t));
    const auto& view = play.State().LevelViewState;
    for (const auto* flying : {&view.FlyingMoney, &view.FlyingGears}) {
        for (int i = 0; i < flying->Roots.Length(); ++i)
            if (const Engine::Transform* t = flying->Roots[i])
                print.AddVec3("flying" + std::to_string(i), t->Position());
    }
    int flyingCount = view.FlyingMoney.Roots.Length() + view.FlyingGears.Roots.Length();
    print.Add("flying.count", &flyingCount, sizeof flyingCount);
    return print;
}

TEST(InlineAndWorkerJobs, ScriptedPlayLeavesTheSameStateWithAndWithoutWorkers) {
    constexpr int Frames = 400;
    const Fingerprint inline_ = Play(0, Frames);
    const Fingerprint workers = Play(3, Frames);
    ASSERT_FALSE(inline_.Bits.empty());
    EXPECT_GT(inline_.MeltedCells, 0) << "the scripted play melted no snow";
    ASSERT_EQ(inline_.Bits.size(), workers.Bits.size()) << "the two runs hold different amounts of state";
    for (size_t i = 0; i < inline_.Bits.size(); ++i)
        ASSERT_EQ(inline_.Bits[i], workers.Bits[i]) << "first difference at " << inline_.Where[i];
}

}  // namespace
