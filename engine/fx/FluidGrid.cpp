#include "engine/fx/FluidGrid.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/jobs/JobScheduler.h"

namespace Engine {

namespace {

// How a field reads outside the grid. Sides and floor are walls: the velocity component through a
// wall mirrors to zero at it, every other value copies the cell next to the wall. The top is open:
// smoke and pressure outside are zero and the upward velocity carries on.
enum class Edge : uint8_t { Scalar, VelocityX, VelocityY, Pressure };

struct Field {
    const float* Data;
    int W, H;

    float At(int i, int j) const { return Data[j * W + i]; }
    float Fetch(Edge e, int i, int j) const {
        switch (e) {
            case Edge::Scalar:
            case Edge::Pressure:
                if (j >= H) return 0.f;
                return At(std::clamp(i, 0, W - 1), std::max(j, 0));
            case Edge::VelocityX: {
                const int jj = std::clamp(j, 0, H - 1);
                if (i < 0) return -At(0, jj);
                if (i >= W) return -At(W - 1, jj);
                return At(i, jj);
            }
            case Edge::VelocityY: {
                const int ii = std::clamp(i, 0, W - 1);
                if (j < 0) return -At(ii, 0);
                return At(ii, std::min(j, H - 1));
            }
        }
        return 0.f;
    }
    float Sample(Edge e, float x, float y) const {
        // Floor by truncation (std::floor is a library call on baseline x86-64); exact for the
        // clamped coordinates the advection passes.
        int i = static_cast<int>(x), j = static_cast<int>(y);
        i -= x < static_cast<float>(i) ? 1 : 0;
        j -= y < static_cast<float>(j) ? 1 : 0;
        const float sx = x - static_cast<float>(i), sy = y - static_cast<float>(j);
        if (i >= 0 && j >= 0 && i + 1 < W && j + 1 < H) {
            // All four taps inside: the same arithmetic without the edge rules.
            const float* row = Data + std::ptrdiff_t{j} * W + i;
            const float a = row[0] + (row[1] - row[0]) * sx;
            const float b = row[W] + (row[W + 1] - row[W]) * sx;
            return a + (b - a) * sy;
        }
        const float a = Fetch(e, i, j) + (Fetch(e, i + 1, j) - Fetch(e, i, j)) * sx;
        const float b = Fetch(e, i, j + 1) + (Fetch(e, i + 1, j + 1) - Fetch(e, i, j + 1)) * sx;
        return a + (b - a) * sy;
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
    const size_t n = static_cast<size_t>(_w) * _h;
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
    for (float d : _d)
        sum += d;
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

void FluidGrid::RunAllStages() {
    RunStage(Stage::Sources, 0, 0, _h);
    RunStage(Stage::AdvectVelocity, 0, 0, _h);
    RunStage(Stage::Divergence, 0, 0, _h);
    for (int k = 0; k < Iterations(); ++k)
        RunStage(Stage::Jacobi, k, 0, _h);
    RunStage(Stage::Project, 0, 0, _h);
    RunStage(Stage::AdvectScalars, 0, 0, _h);
    RunStage(Stage::CopyBack, 0, 0, _h);
}

JobHandle FluidGrid::ScheduleStep(float dt, std::span<const FluidSource> sources,
                                  const FluidSettings& settings, JobHandle dependsOn) {
    if (!(dt > 0.f) || !std::isfinite(dt) || _w == 0) return dependsOn;
    // A step still in flight reads the sources and settings that Prepare overwrites.
    Complete();
    Prepare(dt, sources, settings);
    // The grid is small: the ~30 stages as row batches cost more in hand-overs between workers than
    // they save, so the whole step is one job, running beside the rest of the frame.
    const JobHandle h = Jobs::Schedule(WholeStepJob{this}, dependsOn);
    _inFlight = h;
    return h;
}

namespace {

// Rows [rowStart, rowEnd) of a w x h grid: the wall rows, and the first and last cell of every other
// row, through `edge` (the reads that must stay inside the grid); the cells between through
// `inside(j)`, which sweeps i = 1 .. w - 2 with plain neighbours. Same cells in the same order as a
// plain sweep, so the numbers do not change.
template <class Edge, class Inside>
void SweepRows(int w, int h, int rowStart, int rowEnd, const Edge& edge, const Inside& inside) {
    for (int j = rowStart; j < rowEnd; ++j) {
        if (j == 0 || j == h - 1) {
            for (int i = 0; i < w; ++i)
                edge(i, j);
            continue;
        }
        edge(0, j);
        inside(j);
        edge(w - 1, j);
    }
}

}  // namespace

void FluidGrid::RunStage(Stage stage, int iteration, int rowStart, int rowCount) {
    const int w = _w, h = _h;
    const float dt = _dt;
    const int rowEnd = std::min(rowStart + rowCount, h);
    switch (stage) {
        case Stage::Sources: {
            const FluidSettings& s = _settings;
            for (int j = rowStart; j < rowEnd; ++j)
                for (int i = 0; i < w; ++i) {
                    const int c = Index(i, j);
                    for (int k = 0; k < _sourceCount; ++k) {
                        const FluidSource& src = _sources[static_cast<size_t>(k)];
                        const float r = std::max(src.Radius, 0.5f);
                        const float dx = static_cast<float>(i) - src.Cell.x,
                                    dy = static_cast<float>(j) - src.Cell.y;
                        const float d2 = dx * dx + dy * dy;
                        if (d2 >= 4.f * r * r) continue;
                        const float weight = std::exp(-d2 / (r * r)) * dt;
                        _d[c] += src.Density * weight;
                        _t[c] += src.Temperature * weight;
                        _u[c] += src.Force.x * weight;
                        _v[c] += src.Force.y * weight;
                    }
                    _v[c] += dt * (s.Buoyancy * _t[c] - s.Weight * _d[c]);
                }
            break;
        }
        case Stage::AdvectVelocity: {
            const Field u{_u.data(), w, h}, v{_v.data(), w, h};
            const float keep = std::exp(-std::max(_settings.VelocityDissipation, 0.f) * dt);
            for (int j = rowStart; j < rowEnd; ++j)
                for (int i = 0; i < w; ++i) {
                    const int c = Index(i, j);
                    const float x =
                        std::clamp(static_cast<float>(i) - dt * _u[c], -0.5f, static_cast<float>(w) - 0.5f);
                    const float y =
                        std::clamp(static_cast<float>(j) - dt * _v[c], -0.5f, static_cast<float>(h) - 0.5f);
                    _u1[c] = u.Sample(Edge::VelocityX, x, y) * keep;
                    _v1[c] = v.Sample(Edge::VelocityY, x, y) * keep;
                }
            break;
        }
        case Stage::Divergence: {
            const Field u{_u1.data(), w, h}, v{_v1.data(), w, h};
            const auto edge = [&](int i, int j) {
                _div[Index(i, j)] =
                    0.5f * (u.Fetch(Edge::VelocityX, i + 1, j) - u.Fetch(Edge::VelocityX, i - 1, j) +
                            v.Fetch(Edge::VelocityY, i, j + 1) - v.Fetch(Edge::VelocityY, i, j - 1));
            };
            SweepRows(w, h, rowStart, rowEnd, edge, [&](int j) {
                // Inside the walls: plain neighbours, the same sums in the same order.
                const std::ptrdiff_t row = std::ptrdiff_t{j} * w;
                const float* uc = _u1.data() + row;
                const float* vc = _v1.data() + row;
                float* out = _div.data() + row;
                for (int i = 1; i < w - 1; ++i)
                    out[i] = 0.5f * (uc[i + 1] - uc[i - 1] + vc[i + w] - vc[i - w]);
            });
            break;
        }
        case Stage::Jacobi: {
            const Field p{(iteration % 2 == 0 ? _p0 : _p1).data(), w, h};
            std::vector<float>& out = iteration % 2 == 0 ? _p1 : _p0;
            const auto edge = [&](int i, int j) {
                out[Index(i, j)] = (p.Fetch(Edge::Pressure, i - 1, j) + p.Fetch(Edge::Pressure, i + 1, j) +
                                    p.Fetch(Edge::Pressure, i, j - 1) + p.Fetch(Edge::Pressure, i, j + 1) -
                                    _div[Index(i, j)]) *
                                   0.25f;
            };
            SweepRows(w, h, rowStart, rowEnd, edge, [&](int j) {
                const std::ptrdiff_t row = std::ptrdiff_t{j} * w;
                const float* pc = p.Data + row;
                const float* dc = _div.data() + row;
                float* oc = out.data() + row;
                for (int i = 1; i < w - 1; ++i)
                    oc[i] = (pc[i - 1] + pc[i + 1] + pc[i - w] + pc[i + w] - dc[i]) * 0.25f;
            });
            break;
        }
        case Stage::Project: {
            // An even number of iterations leaves the pressure in _p0.
            const Field p{_p0.data(), w, h};
            const auto edge = [&](int i, int j) {
                const int c = Index(i, j);
                _u[c] =
                    _u1[c] - 0.5f * (p.Fetch(Edge::Pressure, i + 1, j) - p.Fetch(Edge::Pressure, i - 1, j));
                _v[c] =
                    _v1[c] - 0.5f * (p.Fetch(Edge::Pressure, i, j + 1) - p.Fetch(Edge::Pressure, i, j - 1));
            };
            SweepRows(w, h, rowStart, rowEnd, edge, [&](int j) {
                const std::ptrdiff_t row = std::ptrdiff_t{j} * w;
                const float* pc = p.Data + row;
                const float* u1 = _u1.data() + row;
                const float* v1 = _v1.data() + row;
                float* uc = _u.data() + row;
                float* vc = _v.data() + row;
                for (int i = 1; i < w - 1; ++i) {
                    uc[i] = u1[i] - 0.5f * (pc[i + 1] - pc[i - 1]);
                    vc[i] = v1[i] - 0.5f * (pc[i + w] - pc[i - w]);
                }
            });
            break;
        }
        case Stage::AdvectScalars: {
            const Field d{_d.data(), w, h}, t{_t.data(), w, h};
            const float keepD = std::exp(-std::max(_settings.DensityDissipation, 0.f) * dt);
            const float keepT = std::exp(-std::max(_settings.TemperatureDissipation, 0.f) * dt);
            for (int j = rowStart; j < rowEnd; ++j)
                for (int i = 0; i < w; ++i) {
                    const int c = Index(i, j);
                    const float x =
                        std::clamp(static_cast<float>(i) - dt * _u[c], -0.5f, static_cast<float>(w) - 0.5f);
                    const float y =
                        std::clamp(static_cast<float>(j) - dt * _v[c], -0.5f, static_cast<float>(h) - 0.5f);
                    _d1[c] = d.Sample(Edge::Scalar, x, y) * keepD;
                    _t1[c] = t.Sample(Edge::Scalar, x, y) * keepT;
                }
            break;
        }
        case Stage::CopyBack: {
            const size_t begin = static_cast<size_t>(rowStart) * w, end = static_cast<size_t>(rowEnd) * w;
            std::copy(_d1.begin() + static_cast<long>(begin), _d1.begin() + static_cast<long>(end),
                      _d.begin() + static_cast<long>(begin));
            std::copy(_t1.begin() + static_cast<long>(begin), _t1.begin() + static_cast<long>(end),
                      _t.begin() + static_cast<long>(begin));
            break;
        }
    }
}

}  // namespace Engine
