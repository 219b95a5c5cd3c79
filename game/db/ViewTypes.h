// Forward declarations of the scene components and media the configuration refers to. The databases
// only hold references to them (templates, asset paths), so they do not need the full types; code that
// uses a reference includes the type's own header.
#pragma once

namespace Engine {
class AudioClip;
}  // namespace Engine

namespace Engine::Gfx {
struct Sprite;
class Texture;
class Material;
}  // namespace Engine::Gfx

namespace Tessel::Rendering {
class RavarUvorazavEdedu;
}  // namespace Tessel::Rendering

// World views: the player, the camp buildings, the teleport, labels and highlights.
namespace Tessel::Pellow::View {
class PlayerViewBase;
class GunView;
class ExchangerView;
class ShopView;
class SleepPointView;
class ResourceMachineView;
class LootPointView;
class ExchangerUIInfo;
class LevelEndTeleportView;
class PlayerResourceViewBase;
class ExchangerWorldUI;
class LevelConditionWorldUI;
class ActionProgressBar;
class PointHighlightBase;
class CircleHighlight;
class RectHighlight;
}  // namespace Tessel::Pellow::View

// Screens: popups and the rows of the shop lists.
namespace Tessel::Pellow::UI {
class PopupBase;
class ProgressBarPart;
class StoreEntry;
class GunShopEntry;
}  // namespace Tessel::Pellow::UI
