/*
 * Samples the level's walkable ground into nodes and runs Dijkstra's algorithm over those that
 * keep clear of the edge. Build sizes the grid and fills in safety and extra costs, and has to
 * come first. DistancesFrom then spreads costs and predecessors from one start, and Distance,
 * BestNodeWithin and PathTo only read that result, so they answer for the latest start.
 * LineOfSight bypasses the nodes and asks the movement test directly, using the battle state whose
 * address Build stored.
 */
#include "app/autoplay/NavGrid.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <queue>
#include <utility>

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

#include "game/systems/battle/BattleState.h"
#include "game/systems/battle/BattleSystem.h"

namespace Tessel::Pellow::App {
namespace {

using Systems::BattleState;
using Systems::BattleSystem;

bool Walkable(const BattleState& battle, glm::vec2 p, glm::vec2 offset) {
    // The player stands at `p` and probes `p + offset`, as the movement does for each step.
    const glm::vec3 at(p.x, 0.0f, p.y);
    // The ground plane is x and z, so the 2D y goes into z. Passing the same point twice describes
    // a player who has not moved, and only the offset shifts the probe.
    return BattleSystem::IsWalkable(battle, at, at, glm::vec3(offset.x, 0.0f, offset.y));
}

// Tests the point itself, 16 probes at the full margin and 8 at half of it. Neighbouring outer
// probes are about 0.31 units apart; the inner ring catches holes that lie between the point and
// the outer ring.
bool KeepsMargin(const BattleState& battle, glm::vec2 p) {
    if (!Walkable(battle, p, {0.0f, 0.0f})) return false;
    constexpr int Directions = 16;
    for (int i = 0; i < Directions; ++i) {
        const float angle = 6.2831853f * static_cast<float>(i) / Directions;
        const glm::vec2 dir(std::cos(angle), std::sin(angle));
        if (!Walkable(battle, p, dir * NavGrid::Margin)) return false;
        if (i % 2 == 0 && !Walkable(battle, p, dir * (NavGrid::Margin * 0.5f))) return false;
    }
    return true;
}

// A straight step onto such a node costs 40.5 instead of 0.5, so a detour of dozens of nodes still
// wins. It is a price and not a wall: a goal inside a circle stays reachable, as does a way out
// for a player already in one.
constexpr float AvoidCost = 40.0f;  // per node inside a building's circle that is not the goal

}  // namespace

void NavGrid::Build(const BattleState& battle, const std::vector<Zone>& avoid) {
    _battle = &battle;
    const auto& collision = battle.CollisionInfo;
    // The clamp keeps a negative squared radius from turning into NaN, which would spoil the
    // bounds and the grid size.
    const float campRadius = std::sqrt(std::max(collision.Camp.RadiusSq, 0.0f));
    glm::vec2 lo = collision.Camp.Position - glm::vec2(campRadius);
    glm::vec2 hi = collision.Camp.Position + glm::vec2(campRadius);
    lo = glm::min(lo, collision.Bridge.BottomLeft);
    hi = glm::max(hi, collision.Bridge.TopRight);
    const auto& field = battle.Field;
    // A level without field cells gets a grid over the camp and the bridge alone.
    if (field.Size.x > 0 && field.Size.y > 0) {
        const float cell = field.CellSize;
        const glm::vec2 cells(field.Size);
        // The box starts half a cell below the field's low corner, so that it spans whole cells
        // around their centres. With 4 cells of size 2 centred on 0 it runs from -5 to 3.
        const glm::vec2 first(field.FieldPosition.x - cell * cells.x * 0.5f - cell * 0.5f,
                              field.FieldPosition.z - cell * cells.y * 0.5f - cell * 0.5f);
        lo = glm::min(lo, first);
        hi = glm::max(hi, first + glm::vec2(cell * cells.x, cell * cells.y));
    }
    // One unit of border is added on each side. An extent of 10 becomes 12, which is 24 steps and
    // therefore 25 nodes, the last one a unit past the high edge.
    _origin = lo - glm::vec2(1.0f);
    _size = glm::ivec2(glm::ceil((hi - lo + glm::vec2(2.0f)) / Step)) + glm::ivec2(1);
    const size_t count = static_cast<size_t>(_size.x) * static_cast<size_t>(_size.y);
    _safe.assign(count, 0);
    _extraCost.assign(count, 0.0f);
    // Until DistancesFrom runs, every node counts as unreachable, so path queries find nothing
    // instead of reading results from an earlier level.
    _distance.assign(count, Unreachable);
    _previous.assign(count, -1);
    for (int y = 0; y < _size.y; ++y)
        for (int x = 0; x < _size.x; ++x) {
            const glm::vec2 p = PointOf({x, y});
            const int i = Index({x, y});
            _safe[static_cast<size_t>(i)] = KeepsMargin(battle, p) ? 1 : 0;
            // The cost is assigned, not added, so a node inside two overlapping circles still
            // costs 40 extra and not 80.
            for (const Zone& zone : avoid)
                if (glm::distance(p, zone.Centre) <= zone.Radius)
                    _extraCost[static_cast<size_t>(i)] = AvoidCost;
        }
}

bool NavGrid::Safe(glm::ivec2 node) const {
    return Inside(node) && _safe[static_cast<size_t>(Index(node))] != 0;
}

glm::vec2 NavGrid::PointOf(glm::ivec2 node) const {
    return _origin + glm::vec2(node) * Step;
}

glm::ivec2 NavGrid::NodeOf(glm::vec2 point) const {
    // Adding a half and taking the floor rounds to the nearest node on both sides of the origin; a
    // plain cast would round negative values towards zero. An offset of 0.8 gives 2.1 and so node
    // 2, which lies at 1.0.
    return glm::ivec2(glm::floor((point - _origin) / Step + glm::vec2(0.5f)));
}

std::optional<glm::ivec2> NavGrid::NearestSafe(glm::vec2 point, float maxDistance) const {
    const glm::ivec2 centre = NodeOf(point);
    // The scan covers a square: a distance of 4 gives 8 nodes each way, 17 by 17. The comparison
    // with `bestDistance`, which starts at the limit, cuts off the corners; a node exactly at the
    // limit is accepted.
    const int reach = static_cast<int>(std::ceil(maxDistance / Step));
    std::optional<glm::ivec2> best;
    float bestDistance = maxDistance;
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx) {
            const glm::ivec2 node = centre + glm::ivec2(dx, dy);
            if (!Safe(node)) continue;
            const float d = glm::distance(PointOf(node), point);
            if (d <= bestDistance) {
                // Ties go to the first node in scan order, so the choice never depends on anything
                // but the level.
                if (best && d == bestDistance) continue;
                best = node;
                bestDistance = d;
            }
        }
    return best;
}

bool NavGrid::LineOfSight(glm::vec2 from, glm::vec2 to, float step) const {
    if (_battle == nullptr) return false;
    const glm::vec2 delta = to - from;
    const float length = glm::length(delta);
    // Such a short segment has no usable direction, and dividing by its length could give NaN. It
    // passes without a walk test.
    if (length < 1e-4f) return true;
    const glm::vec3 dir(delta.x / length, 0.0f, delta.y / length);
    // Rounding up keeps the spacing at or below SightSample. A segment of 0.25 is cut into 3
    // parts, giving 4 test points with both ends included.
    const int samples = std::max(1, static_cast<int>(std::ceil(length / SightSample)));
    for (int i = 0; i <= samples; ++i) {
        const glm::vec2 p = from + delta * (static_cast<float>(i) / static_cast<float>(samples));
        const glm::vec3 at(p.x, 0.0f, p.y);
        // Exactly the movement's own test for a step from here along the segment; a shorter step
        // probes less far ahead, which near a corner of the ground may fail where the longer passes.
        for (const float s : {step, step * 0.5f})
            if (!BattleSystem::IsWalkable(*_battle, at, at + dir * s, dir * BattleSystem::LookAheadDistance))
                return false;
    }
    return true;
}

// Old results are cleared before the start is looked up, so after a failure all distances are
// unreachable and PathTo returns an empty path rather than a route from the previous start.
bool NavGrid::DistancesFrom(glm::vec2 from) {
    std::fill(_distance.begin(), _distance.end(), Unreachable);
    std::fill(_previous.begin(), _previous.end(), -1);
    const auto start = NearestSafe(from, 4.0f);
    if (!start) return false;
    using Item = std::pair<float, int>;
    // std::greater puts the cheapest entry on top. Equal costs are ordered by node index, which
    // keeps the order of expansion the same from run to run.
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> open;
    const int startIndex = Index(*start);
    _distance[static_cast<size_t>(startIndex)] = 0.0f;
    open.push({0.0f, startIndex});
    static constexpr glm::ivec2 Neighbours[8] = {{1, 0}, {-1, 0}, {0, 1},  {0, -1},
                                                 {1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
    while (!open.empty()) {
        const auto [cost, index] = open.top();
        open.pop();
        // Entries are not updated in place: a node reached more cheaply is pushed again, and its
        // older, dearer entry is dropped here when it surfaces.
        if (cost > _distance[static_cast<size_t>(index)]) continue;
        const glm::ivec2 node(index % _size.x, index / _size.x);
        for (const glm::ivec2 step : Neighbours) {
            const glm::ivec2 next = node + step;
            if (!Safe(next)) continue;
            const bool diagonal = step.x != 0 && step.y != 0;
            // No corner cutting: both sides of a diagonal step must be safe too.
            if (diagonal && (!Safe(node + glm::ivec2(step.x, 0)) || !Safe(node + glm::ivec2(0, step.y))))
                continue;
            const int nextIndex = Index(next);
            // The extra cost is charged on entering a node, so the start itself is free even
            // inside a circle. A diagonal step costs about 0.71, or 40.71 onto an avoided node.
            const float nextCost =
                cost + (diagonal ? Step * 1.41421356f : Step) + _extraCost[static_cast<size_t>(nextIndex)];
            // The strict comparison keeps the first predecessor found among equally cheap ones. It
            // also ends the search, because a node is pushed again only when its cost falls.
            if (nextCost < _distance[static_cast<size_t>(nextIndex)]) {
                _distance[static_cast<size_t>(nextIndex)] = nextCost;
                _previous[static_cast<size_t>(nextIndex)] = index;
                open.push({nextCost, nextIndex});
            }
        }
    }
    return true;
}

float NavGrid::Distance(glm::ivec2 node) const {
    return Inside(node) ? _distance[static_cast<size_t>(Index(node))] : Unreachable;
}

// Picks by path cost, not by closeness to `point`. Since each avoided node adds to the cost, a
// target inside a circle tends to be approached at its near rim. An unreachable node can't beat
// the initial cost, so the result is empty when none can be reached.
std::optional<glm::ivec2> NavGrid::BestNodeWithin(glm::vec2 point, float radius) const {
    const glm::ivec2 centre = NodeOf(point);
    const int reach = static_cast<int>(std::ceil(radius / Step));
    std::optional<glm::ivec2> best;
    float bestCost = Unreachable;
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx) {
            const glm::ivec2 node = centre + glm::ivec2(dx, dy);
            if (!Safe(node) || glm::distance(PointOf(node), point) > radius) continue;
            const float cost = Distance(node);
            if (cost < bestCost) {
                best = node;
                bestCost = cost;
            }
        }
    return best;
}

// Follows the predecessors from the goal back to the start, whose entry is -1, then reverses the
// list. The first point is the safe node chosen near the player, not the player's exact position;
// a goal equal to the start gives that single point.
std::vector<glm::vec2> NavGrid::PathTo(glm::ivec2 goal) const {
    std::vector<glm::vec2> path;
    if (Distance(goal) >= Unreachable) return path;
    for (int index = Index(goal); index >= 0; index = _previous[static_cast<size_t>(index)])
        path.push_back(PointOf({index % _size.x, index / _size.x}));
    std::reverse(path.begin(), path.end());
    return path;
}

std::vector<NavGrid::Zone> NavGrid::CampBuildingZones(const Systems::BattleState& battle) {
    std::vector<Zone> zones;
    // The stored radius is squared, so a value of 4 becomes a circle of 2.6. The additional 0.6
    // keeps paths from brushing the rim, where a small deviation would set the building off.
    const auto zone = [&](glm::vec2 centre, float radiusSq) {
        zones.push_back({centre, std::sqrt(std::max(radiusSq, 0.0f)) + 0.6f});
    };
    for (int i = 0; i < battle.Exchangers.Length(); ++i)
        zone(battle.Exchangers[i].Position, battle.Exchangers[i].UseRadiusSq);
    for (int i = 0; i < battle.Shops.Length(); ++i)
        zone(battle.Shops[i].Position, battle.Shops[i].UseRadiusSq);
    for (int i = 0; i < battle.SleepPoints.Length(); ++i) {
        // Sleep points hold a 3D position, so its ground coordinates are taken from x and z.
        const glm::vec3 p = battle.SleepPoints[i].Position;
        zone({p.x, p.z}, battle.SleepPoints[i].UseRadiusSq);
    }
    return zones;
}

}  // namespace Tessel::Pellow::App
