// The autoplay bot's map of a level: the ground the movement lets the player walk on (camp, bridge,
// snow patches), sampled on a fine grid and shrunk by a margin so that a player steering along it
// never has its look-ahead probe leave the ground; shortest paths over it, with the use circles of the
// camp buildings made expensive so a path only enters the one it is heading for.
//
// Usage: grid.Build(battleState, zones) once per level (the state must outlive the grid's use);
// DistancesFrom(player) when choosing a target; PathTo(goalNode) for the chosen one; LineOfSight to cut
// corners while following it.
#pragma once

#include <optional>
#include <vector>

#include <glm/vec2.hpp>

namespace Tessel::Pellow::Systems {
class BattleState;
}

namespace Tessel::Pellow::App {

class NavGrid {
public:
    static constexpr float Step = 0.5f;    // world units between nodes
    static constexpr float Margin = 0.8f;  // clearance kept from the edge of the walkable ground
    static constexpr float Unreachable = 1e30f;
    static constexpr float SightSample = 0.1f;  // spacing of the walk tests along a straight line

    struct Zone {
        glm::vec2 Centre{0.0f};
        float Radius = 0.0f;
    };

    // The circles of the camp's exchangers, shops and sleep points, a little wider than their use
    // radius: walking through one trades, opens a shop or starts a rest, so paths go round them.
    static std::vector<Zone> CampBuildingZones(const Systems::BattleState& battle);

    // Samples the level's walkable ground; `avoid` are circles to enter only when heading into them.
    void Build(const Systems::BattleState& battle, const std::vector<Zone>& avoid);

    bool Empty() const { return _size.x == 0; }
    glm::ivec2 Size() const { return _size; }
    bool Safe(glm::ivec2 node) const;
    glm::vec2 PointOf(glm::ivec2 node) const;
    glm::ivec2 NodeOf(glm::vec2 point) const;  // nearest node, may lie outside the grid
    // The safe node nearest to `point` no farther than `maxDistance`.
    std::optional<glm::ivec2> NearestSafe(glm::vec2 point, float maxDistance) const;
    // Whether a player walking straight from `from` to `to` in steps of `step` is never stopped by the
    // edge of the ground: the movement's own walk test at every sample of the segment.
    bool LineOfSight(glm::vec2 from, glm::vec2 to, float step) const;

    // Path costs from the safe node nearest to `from` to every node (Unreachable where none), kept
    // for PathTo and Distance. False when `from` has no safe node near it.
    bool DistancesFrom(glm::vec2 from);
    float Distance(glm::ivec2 node) const;
    // The cheapest reachable safe node within `radius` of `point` (by the last DistancesFrom).
    std::optional<glm::ivec2> BestNodeWithin(glm::vec2 point, float radius) const;
    // The node path from the last DistancesFrom origin to `goal`, as world points, origin first.
    std::vector<glm::vec2> PathTo(glm::ivec2 goal) const;

private:
    int Index(glm::ivec2 node) const { return node.x + node.y * _size.x; }
    bool Inside(glm::ivec2 node) const {
        return node.x >= 0 && node.y >= 0 && node.x < _size.x && node.y < _size.y;
    }

    const Systems::BattleState* _battle = nullptr;  // the level the grid was built for
    glm::vec2 _origin{0.0f};
    glm::ivec2 _size{0};
    std::vector<unsigned char> _safe;
    std::vector<float> _extraCost;  // added when stepping onto the node
    std::vector<float> _distance;
    std::vector<int> _previous;
};

}  // namespace Tessel::Pellow::App
