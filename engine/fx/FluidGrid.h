// FluidGrid: a small 2D stable-fluids solver (velocity, smoke density and temperature on a regular
// grid), the simulation behind the gun's flame.
//
// One step, in cell units (cell centres at integer coordinates, velocities in cells per second):
//   1. sources splat density, heat and force into the cells around them; hot gas rises (buoyancy),
//      dense smoke sinks a little;
//   2. velocity is carried along itself (semi-Lagrangian advection with bilinear sampling);
//   3. pressure projection: the divergence of the velocity is removed with Jacobi iterations
//      (warm-started from the previous step's pressure);
//   4. density and temperature are carried along the divergence-free velocity;
//   5. everything fades (exponential dissipation per second).
// Walls: the sides and the floor are closed (no flow through them); the top is open, so smoke that
// rises out of the grid is gone.
// Step runs the stages inline, ScheduleStep as one worker job that runs beside the frame (or at
// once, when the step is too small to be worth a worker); both give the same numbers bit for bit.
// Every field carries a ring of ghost cells that hold the edge rules, so no sweep tests for a border.
// Usage:
//   FluidGrid grid(48, 64);
//   FluidSource src{.Cell = {24, 4}, .Radius = 3, .Density = 4, .Temperature = 8};
//   grid.Step(1 / 60.f, {&src, 1}, settings);                 // or:
//   JobHandle h = grid.ScheduleStep(dt, {&src, 1}, settings); ... h.Complete();
// While a scheduled step runs, call Complete() before reading the fields; Step, ScheduleStep, Resize,
// Clear and the destructor complete it themselves.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/jobs/JobHandle.h"

namespace Engine {

// Something that feeds the fluid, in cell coordinates. Rates are per second.
struct FluidSource {
    glm::vec2 Cell{0.f};
    float Radius = 2.f;       // cells; the splat falls off as a Gaussian of this radius
    float Density = 4.f;      // smoke added per second at the centre
    float Temperature = 8.f;  // heat added per second at the centre
    glm::vec2 Force{0.f};     // acceleration at the centre, cells per second squared
};

// Defaults make a lively flame on a 48 x 64 grid.
struct FluidSettings {
    int PressureIterations = 20;     // rounded up to an even number
    float Buoyancy = 14.f;           // upward acceleration per unit of temperature
    float Weight = 1.f;              // downward acceleration per unit of density
    float DensityDissipation = 1.f;  // per second
    float TemperatureDissipation = 1.6f;
    float VelocityDissipation = 0.4f;

    template <class V>
    void Reflect(V& v) {
        v.Field("PressureIterations", PressureIterations);
        v.Field("Buoyancy", Buoyancy);
        v.Field("Weight", Weight);
        v.Field("DensityDissipation", DensityDissipation);
        v.Field("TemperatureDissipation", TemperatureDissipation);
        v.Field("VelocityDissipation", VelocityDissipation);
    }
};

// One field of the grid: `Width` x `Height` cells, row y at Row(y) (rows bottom up).
struct FluidFieldView {
    const float* Data = nullptr;
    int Width = 0, Height = 0;
    int Stride = 0;  // floats from one row to the next

    const float* Row(int y) const { return Data + std::ptrdiff_t{y} * Stride; }
    float operator()(int x, int y) const { return Row(y)[x]; }
};

class FluidGrid {
public:
    static constexpr int MaxSources = 16;
    // A step of at most this much work (cells times sweeps over them) runs on the calling thread
    // even when scheduled: the shipped flame's 64 x 64 cells with 10 pressure iterations (about
    // 40 us) cost less here than a worker's wake-up (40 us on a busy machine) plus the step on a
    // worker core whose caches hold none of the grid (2-3 times as long, measured).
    static constexpr int InlineStepWork = 1 << 17;

    FluidGrid() = default;
    FluidGrid(int width, int height) { Resize(width, height); }
    ~FluidGrid();
    // Jobs keep a pointer to the grid, so it neither copies nor moves.
    FluidGrid(const FluidGrid&) = delete;
    FluidGrid& operator=(const FluidGrid&) = delete;

    // Allocates every buffer (zeroed). Sizes are clamped to 4..512.
    void Resize(int width, int height);
    void Clear();
    int Width() const { return _w; }
    int Height() const { return _h; }

    // Runs one step now, on this thread. Sources beyond MaxSources are ignored.
    void Step(float dt, std::span<const FluidSource> sources, const FluidSettings& settings);
    // Queues one step as a job after `dependsOn`; the sources and settings are copied. A step still
    // in flight is completed first. A small step (InlineStepWork) with nothing to wait for, or any
    // step without workers, runs now and returns a completed handle.
    JobHandle ScheduleStep(float dt, std::span<const FluidSource> sources, const FluidSettings& settings,
                           JobHandle dependsOn = {});
    // Waits for the scheduled step, if any.
    void Complete();

    float Density(int x, int y) const { return _d[Index(x, y)]; }
    float Temperature(int x, int y) const { return _t[Index(x, y)]; }
    glm::vec2 Velocity(int x, int y) const { return {_u[Index(x, y)], _v[Index(x, y)]}; }
    float TotalDensity() const;
    FluidFieldView DensityField() const { return View(_d); }
    FluidFieldView TemperatureField() const { return View(_t); }
    FluidFieldView VelocityXField() const { return View(_u); }
    FluidFieldView VelocityYField() const { return View(_v); }

    // Every stage of one step, in order (what the scheduled job runs).
    void RunAllStages();

private:
    // Every field carries a ring of ghost cells around the grid, refilled from the edge rules
    // before a stage reads it, so the sweeps and the bilinear taps never test for the border.
    int Index(int x, int y) const { return (y + 1) * _stride + x + 1; }
    FluidFieldView View(const std::vector<float>& f) const {
        return {f.data() + Index(0, 0), _w, _h, _stride};
    }
    void Prepare(float dt, std::span<const FluidSource> sources, const FluidSettings& settings);
    int Iterations() const { return (std::clamp(_settings.PressureIterations, 0, 1 << 20) + 1) / 2 * 2; }
    // Sweeps of one step over the grid: the pressure iterations and the other five stages' six.
    int64_t StepWork() const { return int64_t{_w} * _h * (Iterations() + 6); }
    void AddSources();
    void AdvectVelocity();
    void Divergence();
    void Jacobi(std::vector<float>& from, std::vector<float>& to);
    void Project();
    void AdvectScalars();

    int _w = 0, _h = 0, _stride = 0;
    // Current state.
    std::vector<float> _u, _v, _d, _t;
    // Advected velocity before projection, the new scalars, divergence, pressure (two for Jacobi).
    std::vector<float> _u1, _v1, _d1, _t1, _div, _p0, _p1;

    // The step being run (copied when it is prepared).
    float _dt = 0.f;
    FluidSettings _settings;
    std::array<FluidSource, MaxSources> _sources{};
    int _sourceCount = 0;
    JobHandle _inFlight;
};

}  // namespace Engine
