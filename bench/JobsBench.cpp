// Job scheduler throughput: a snow-patch-sized parallel-for with vertex-like work, run on the main
// thread alone (0 workers) and on every hardware thread, plus the fixed cost of one tiny job.
//
//   build/<dir>/bench/JobsBench --benchmark_filter=ParallelVertices
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <thread>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/jobs/JobArray.h"
#include "engine/jobs/JobScheduler.h"

namespace {

constexpr int VertexCount = 50000;
constexpr int BatchSize = 320;

// Per vertex: a height from a few octaves of waves, a normal from finite differences, and a
// transform to world space — a few hundred flops, close to what the snow vertices cost.
struct VertexJob {
    Engine::JobArray<glm::vec3> Positions;
    Engine::JobArray<glm::vec3> Normals;
    glm::mat4 LocalToWorld;
    float Time;

    static float Height(float x, float z, float t) {
        float h = 0.f;
        float amplitude = 0.5f;
        float frequency = 0.7f;
        for (int octave = 0; octave < 4; ++octave) {
            h += amplitude * std::sin(x * frequency + t) * std::cos(z * frequency - t * 0.5f);
            amplitude *= 0.5f;
            frequency *= 2.1f;
        }
        return h;
    }

    void Execute(int i) const {
        const float x = static_cast<float>(i % 224) * 0.1f;
        const float z = static_cast<float>(i / 224) * 0.1f;
        const float e = 0.05f;
        const float h = Height(x, z, Time);
        const glm::vec3 dx(2.f * e, Height(x + e, z, Time) - Height(x - e, z, Time), 0.f);
        const glm::vec3 dz(0.f, Height(x, z + e, Time) - Height(x, z - e, Time), 2.f * e);
        Positions[i] = glm::vec3(LocalToWorld * glm::vec4(x, h, z, 1.f));
        Normals[i] = glm::normalize(glm::mat3(LocalToWorld) * glm::cross(dz, dx));
    }
};

void ParallelVertices(benchmark::State& state) {
    Engine::JobScheduler::Init(static_cast<int>(state.range(0)));
    Engine::JobArray<glm::vec3> positions(VertexCount, Engine::Allocator::Persistent);
    Engine::JobArray<glm::vec3> normals(VertexCount, Engine::Allocator::Persistent);
    const glm::mat4 localToWorld = glm::rotate(glm::translate(glm::mat4(1.f), glm::vec3(3.f, 0.f, -2.f)),
                                               0.3f, glm::vec3(0.f, 1.f, 0.f));
    float time = 0.f;
    for (auto _ : state) {
        Engine::Jobs::ScheduleParallelFor(VertexJob{positions, normals, localToWorld, time}, VertexCount,
                                          BatchSize)
            .Complete();
        time += 1.f / 60.f;
        benchmark::DoNotOptimize(positions.GetUnsafePtr());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * VertexCount);
    positions.Dispose();
    normals.Dispose();
    Engine::JobScheduler::Shutdown();
}
BENCHMARK(ParallelVertices)
    ->ArgName("workers")
    ->Arg(0)
    ->Arg(3)
    ->Arg(std::max(1, static_cast<int>(std::thread::hardware_concurrency()) - 1))
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

struct TinyJob {
    Engine::JobArray<int> Value;
    void Execute() const { ++Value[0]; }
};

// What one Schedule + Complete costs with nothing to overlap it.
void ScheduleAndComplete(benchmark::State& state) {
    Engine::JobScheduler::Init(static_cast<int>(state.range(0)));
    Engine::JobArray<int> value(1, Engine::Allocator::Persistent);
    for (auto _ : state)
        Engine::Jobs::Schedule(TinyJob{value}).Complete();
    value.Dispose();
    Engine::JobScheduler::Shutdown();
}
BENCHMARK(ScheduleAndComplete)->ArgName("workers")->Arg(0)->Arg(4)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
