// Marker records that name the impostor pools of the game: several pools hold plain transforms, and the
// key keeps their stacks apart (a coin is never handed out as a gear).
#pragma once

namespace Tessel::Pellow::Systems {

struct FlyingCoinRoot {};
struct FlyingGearRoot {};
struct FlyingKeysRoot {};
struct FlyingBaseGemRoot {};
struct LevelEndKeyGemRoot {};

}  // namespace Tessel::Pellow::Systems

namespace Tessel::Pellow {

struct WallModule {};
struct WallRocksModule {};

}  // namespace Tessel::Pellow
