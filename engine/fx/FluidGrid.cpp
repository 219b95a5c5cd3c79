#include "engine/fx/FluidGrid.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/jobs/JobScheduler.h"

namespace Engine {

namespace {

// How a field reads outside the grid, written into its ghost ring. Sides and floor are walls: the
// velocity component through a wall mirrors to zero at it, every other value copies the cell next
// to the wall. The top is open: smoke and pressure outside are zero and the upward velocity carries
// on. Corners follow the floor's and the top's rule applied to the side ghosts.
enum class Edge : uint8_t { Scalar, VelocityX, VelocityY };

void FillGhosts(std::vector<float>& field, int w, int h, int stride, Edge edge) {
    float* f = field.data();
    const auto row = [&](int y) { return f + std::ptrdiff_t{y + 1} * stride + 1; };
    const float side = edge == Edge::VelocityX ? -1.f : 1.f;
    for (int y = 0; y < h; ++y) {
        float* r = row(y);
        r[-1] = side * r[0];
        r[w] = side * r[w - 1];
    }
    const float floor = edge == Edge::VelocityY ? -1.f : 1.f;
    const float* first = row(0) - 1;
    float* below = row(-1) - 1;
    for (int i = 0; i < w + 2; ++i)
        below[i] = floor * first[i];
    float* above = row(h) - 1;
    if (edge == Edge::Scalar) {
        std::fill(above, above + w + 2, 0.f);
    } else {
        const float* last = row(h - 1) - 1;
        std::copy(last, last + w + 2, above);
    }
}

// Floor by truncation (std::floor is a library call on baseline x86-64); exact for the clamped
// coordinates the advection passes.
inline int FloorToInt(float x) {
    const int i = static_cast<int>(x);
    return i - (x < static_cast<float>(i) ? 1 : 0);
}

// Clamps a sample coordinate into [lo, hi]; NaN (a blown-up velocity) lands on lo, so a tap never
// leaves the ghost ring whatever the fields hold.
// Written as two selects, so they compile to maxss and minss, without branches.
inline float ClampCoordinate(float v, float lo, float hi) {
    v = v > lo ? v : lo;
    return v < hi ? v : hi;
}

// Carries two fields that share their edge reach (u and v, or smoke and heat) back along the
// velocity: for each cell, the point it came from one step ago, clamped to half a cell beyond the
// grid (inside the ghost ring), sampled bilinearly in both fields and faded. A row runs in two
// passes: where each cell came from (plain arithmetic the compiler vectorises), then the taps.
struct Advection {
    const float* U;  // the velocity moving the fields
    const float* V;
    const float* A;  // the two fields read
    const float* B;
    float* OutA;
    float* OutB;
    float KeepA, KeepB;

    void Run(int w, int h, int stride, float dt) const {
        constexpr int MaxWidth = 512;
        int tap[MaxWidth];
        float fx[MaxWidth], fy[MaxWidth];
        const float maxX = static_cast<float>(w) - 0.5f, maxY = static_cast<float>(h) - 0.5f;
        for (int j = 0; j < h; ++j) {
            const std::ptrdiff_t rowStart = std::ptrdiff_t{j + 1} * stride + 1;
            const float* u = U + rowStart;
            const float* v = V + rowStart;
            const float row = static_cast<float>(j);
            for (int i = 0; i < w; ++i) {
                const float x = ClampCoordinate(static_cast<float>(i) - dt * u[i], -0.5f, maxX);
                const float y = ClampCoordinate(row - dt * v[i], -0.5f, maxY);
                const int xi = FloorToInt(x), yi = FloorToInt(y);
                fx[i] = x - static_cast<float>(xi);
                fy[i] = y - static_cast<float>(yi);
                tap[i] = (yi + 1) * stride + xi + 1;
            }
            float* outA = OutA + rowStart;
            float* outB = OutB + rowStart;
            for (int i = 0; i < w; ++i) {
                const float sx = fx[i], sy = fy[i];
                const float* a = A + tap[i];
                const float* b = B + tap[i];
                const float a0 = a[0] + (a[1] - a[0]) * sx;
                const float a1 = a[stride] + (a[stride + 1] - a[stride]) * sx;
                const float b0 = b[0] + (b[1] - b[0]) * sx;
                const float b1 = b[stride] + (b[stride + 1] - b[stride]) * sx;
                outA[i] = (a0 + (a1 - a0) * sy) * KeepA;
                outB[i] = (b0 + (b1 - b0) * sy) * KeepB;
            }
        }
    }
};

struct WholeStepJob {
    FluidGrid* Grid;
    void Execute() const { Grid->RunAllStages(); }
};

}  // namespace

FluidGrid::~FluidGrid() {
    Complete();
}

void FluidGrid::Resize(int width, int height) {
    Complete();
    _w = std::clamp(width, 4, 512);
    _h = std::clamp(height, 4, 512);
    _stride = _w + 2;
    const size_t n = static_cast<size_t>(_stride) * (_h + 2);
    for (std::vector<float>* f : {&_u, &_v, &_d, &_t, &_u1, &_v1, &_d1, &_t1, &_div, &_p0, &_p1})
        f->assign(n, 0.f);
}

void FluidGrid::Clear() {
    Complete();
    for (std::vector<float>* f : {&_u, &_v, &_d, &_t, &_u1, &_v1, &_d1, &_t1, &_div, &_p0, &_p1})
        std::fill(f->begin(), f->end(), 0.f);
}

float FluidGrid::TotalDensity() const {
    double sum = 0.0;
    for (int y = 0; y < _h; ++y) {
        const float* row = &_d[Index(0, y)];
        for (int x = 0; x < _w; ++x)
            sum += row[x];
    }
    return static_cast<float>(sum);
}

void FluidGrid::Prepare(float dt, std::span<const FluidSource> sources, const FluidSettings& settings) {
    _dt = dt;
    _settings = settings;
    _sourceCount = static_cast<int>(std::min(sources.size(), static_cast<size_t>(MaxSources)));
    std::copy_n(sources.begin(), _sourceCount, _sources.begin());
}

void FluidGrid::Complete() {
    _inFlight.Complete();
    _inFlight = {};
}

void FluidGrid::Step(float dt, std::span<const FluidSource> sources, const FluidSettings& settings) {
    if (!(dt > 0.f) || !std::isfinite(dt) || _w == 0) return;
    Complete();
    Prepare(dt, sources, settings);
    RunAllStages();
}

JobHandle FluidGrid::ScheduleStep(float dt, std::span<const FluidSource> sources,
                                  const FluidSettings& settings, JobHandle dependsOn) {
    if (!(dt > 0.f) || !std::isfinite(dt) || _w == 0) return dependsOn;
    // A step still in flight reads the sources and settings that Prepare overwrites.
    Complete();
    Prepare(dt, sources, settings);
    if ((StepWork() <= InlineStepWork || JobScheduler::WorkerCount() == 0) && dependsOn.IsCompleted()) {
        RunAllStages();
        return {};
    }
    // Its stages as row batches would cost more in hand-overs between workers than they save, so
    // the whole step is one job, running beside the rest of the frame.
    const JobHandle h = Jobs::Schedule(WholeStepJob{this}, dependsOn);
    _inFlight = h;
    return h;
}

void FluidGrid::RunAllStages() {
    AddSources();
    AdvectVelocity();
    Divergence();
    // Warm start: the pressure of the last step is a close guess for this one's. An even number of
    // iterations leaves the result in _p0.
    for (int k = 0; k < Iterations(); k += 2) {
        Jacobi(_p0, _p1);
        Jacobi(_p1, _p0);
    }
    Project();
    AdvectScalars();
    // The new scalars become the state; the old buffers are written over whole by the next step.
    _d.swap(_d1);
    _t.swap(_t1);
}

void FluidGrid::AddSources() {
    const int w = _w, h = _h;
    const float dt = _dt;
    // Each source reaches the cells within twice its radius: only that box is visited. Per cell the
    // sources add in their order, as a sweep over every cell testing each source would.
    for (int k = 0; k < _sourceCount; ++k) {
        const FluidSource& src = _sources[static_cast<size_t>(k)];
        const float r = std::max(src.Radius, 0.5f);
        // A source with a non-finite value would turn the whole grid to NaN for good: it adds nothing.
        const float sum =
            src.Cell.x + src.Cell.y + r + src.Density + src.Temperature + src.Force.x + src.Force.y;
        if (!std::isfinite(sum)) continue;
        const float reach = 2.f * r;
        const auto first = [](float v, int limit) {
            return static_cast<int>(std::clamp(std::floor(v), 0.f, static_cast<float>(limit)));
        };
        const int i0 = first(src.Cell.x - reach, w), i1 = first(src.Cell.x + reach + 1.f, w);
        const int j0 = first(src.Cell.y - reach, h), j1 = first(src.Cell.y + reach + 1.f, h);
        for (int j = j0; j < j1; ++j)
            for (int i = i0; i < i1; ++i) {
                const float dx = static_cast<float>(i) - src.Cell.x, dy = static_cast<float>(j) - src.Cell.y;
                const float d2 = dx * dx + dy * dy;
                if (d2 >= 4.f * r * r) continue;
                const float weight = std::exp(-d2 / (r * r)) * dt;
                const int c = Index(i, j);
                _d[c] += src.Density * weight;
                _t[c] += src.Temperature * weight;
                _u[c] += src.Force.x * weight;
                _v[c] += src.Force.y * weight;
            }
    }
    // Hot gas rises, dense smoke sinks.
    const float buoyancy = _settings.Buoyancy, weight = _settings.Weight;
    for (int j = 0; j < h; ++j) {
        const int row = Index(0, j);
        float* v = _v.data() + row;
        const float* t = _t.data() + row;
        const float* d = _d.data() + row;
        for (int i = 0; i < w; ++i)
            v[i] += dt * (buoyancy * t[i] - weight * d[i]);
    }
}

void FluidGrid::AdvectVelocity() {
    FillGhosts(_u, _w, _h, _stride, Edge::VelocityX);
    FillGhosts(_v, _w, _h, _stride, Edge::VelocityY);
    const float keep = std::exp(-std::max(_settings.VelocityDissipation, 0.f) * _dt);
    Advection{_u.data(), _v.data(), _u.data(), _v.data(), _u1.data(), _v1.data(), keep, keep}.Run(
        _w, _h, _stride, _dt);
}

void FluidGrid::Divergence() {
    FillGhosts(_u1, _w, _h, _stride, Edge::VelocityX);
    FillGhosts(_v1, _w, _h, _stride, Edge::VelocityY);
    const int s = _stride;
    for (int j = 0; j < _h; ++j) {
        const int row = Index(0, j);
        const float* u = _u1.data() + row;
        const float* v = _v1.data() + row;
        float* out = _div.data() + row;
        for (int i = 0; i < _w; ++i)
            out[i] = 0.5f * (u[i + 1] - u[i - 1] + v[i + s] - v[i - s]);
    }
}

void FluidGrid::Jacobi(std::vector<float>& from, std::vector<float>& to) {
    FillGhosts(from, _w, _h, _stride, Edge::Scalar);
    const int s = _stride;
    for (int j = 0; j < _h; ++j) {
        const int row = Index(0, j);
        const float* p = from.data() + row;
        const float* div = _div.data() + row;
        float* out = to.data() + row;
        for (int i = 0; i < _w; ++i)
            out[i] = (p[i - 1] + p[i + 1] + p[i - s] + p[i + s] - div[i]) * 0.25f;
    }
}

void FluidGrid::Project() {
    FillGhosts(_p0, _w, _h, _stride, Edge::Scalar);
    const int s = _stride;
    for (int j = 0; j < _h; ++j) {
        const int row = Index(0, j);
        const float* p = _p0.data() + row;
        const float* u1 = _u1.data() + row;
        const float* v1 = _v1.data() + row;
        float* u = _u.data() + row;
        float* v = _v.data() + row;
        for (int i = 0; i < _w; ++i) {
            u[i] = u1[i] - 0.5f * (p[i + 1] - p[i - 1]);
            v[i] = v1[i] - 0.5f * (p[i + s] - p[i - s]);
        }
    }
}

void FluidGrid::AdvectScalars() {
    FillGhosts(_d, _w, _h, _stride, Edge::Scalar);
    FillGhosts(_t, _w, _h, _stride, Edge::Scalar);
    const float keepD = std::exp(-std::max(_settings.DensityDissipation, 0.f) * _dt);
    const float keepT = std::exp(-std::max(_settings.TemperatureDissipation, 0.f) * _dt);
    Advection{_u.data(), _v.data(), _d.data(), _t.data(), _d1.data(), _t1.data(), keepD, keepT}.Run(
        _w, _h, _stride, _dt);
}

}  // namespace Engine
