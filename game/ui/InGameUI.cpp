/*
 * Drives the HUD from the battle state and from event channels. ShowScreen hooks up the buttons,
 * draws the first values and allocates the native buffers; each Refresh then drains the channels,
 * advances the counter bounces and updates the portal arrow. Most events only say that something
 * changed, and the values drawn are read from the battle state at that moment. The bounce list,
 * start times and curve live from a show to the next Release, and Refresh does nothing without
 * them.
 */
#include "game/ui/InGameUI.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "core/EngineHelper.h"
#include "core/utils/NativeCurveHelper.h"
#include "engine/base/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "game/GlobalState.h"
#include "game/db/DbManager.h"
#include "game/events/ResourcesUpdateUIEvent.h"
#include "game/events/UIPlayBounceResourceEvent.h"
#include "game/events/UIRefreshLevelEvent.h"
#include "game/events/UIShopStatusUpdateEvent.h"
#include "game/events/UIStoreClickEvent.h"
#include "game/framework/ChannelBus.h"
#include "game/framework/ChannelHelper.h"
#include "game/ui/CaptionHelper.h"
#include "game/ui/PausePopup.h"
#include "game/ui/SpriteHelper.h"

namespace Tessel::Pellow::UI {

using Framework::ChannelBus;
using Framework::ChannelHelper;
using Systems::CurrencyType;

namespace {

constexpr int CurrencyCount = static_cast<int>(CurrencyType::Max);

void SetObjectActive(const Engine::Ref<Engine::UI::RectTransform>& rect, bool on) {
    if (Engine::UI::RectTransform* r = rect.Get()) r->GetGameObject().SetActive(on);
}

void SetObjectActive(const Engine::Ref<Engine::UI::Button>& button, bool on) {
    if (Engine::UI::Button* b = button.Get()) b->GetGameObject().SetActive(on);
}

}  // namespace

InGameUI::~InGameUI() {
    Release();
}

void InGameUI::OnDestroy() {
    Release();
}

void InGameUI::Init(IRootState& state) {
    if (auto* global = dynamic_cast<GlobalState*>(&state)) ShowScreen(*global);
}

void InGameUI::ShowScreen(GlobalState& state) {
    const Systems::BattleState& battle = state.BattleState;
    if (Engine::UI::Button* store = _store.Get()) store->OnClick().AddListener([this] { OnStoreClick(); });
    if (Engine::UI::Button* pause = _pause.Get())
        pause->OnClick().AddListener([] { PausePopup::RequestShow(); });
    SetObjectActive(_topPanel, false);

    const UIDb& ui = state.DbManager().UIDb();
    // Counters are drawn only for kinds that have both an amount in the battle state and an entry
    // in _resources; the shorter list decides.
    const int kinds = std::min(battle.Resources.Length(), static_cast<int>(_resources.size()));
    for (int i = 0; i < kinds; ++i) {
        const ResourceInfo& info = _resources[static_cast<std::size_t>(i)];
        if (Engine::UI::Text* text = info.Text.Get()) text->SetText(std::to_string(battle.Resources[i]));
        if (Engine::UI::Image* icon = info.Icon.Get();
            icon != nullptr && i < static_cast<int>(ui.CurrencyIcons().size()))
            icon->SetSprite(SpriteHelper::Load(ui.FindCurrencyIcon(static_cast<CurrencyType>(i))));
    }
    // Sets the button from the state once; afterwards it changes only through HandleShopStatus.
    SetObjectActive(_store, battle.ActiveShop.HasValue);
    WriteCurrencyCoords(state);

    // A show after a show without a hide in between would leak the old buffers.
    Release();
    // One bounce per counter at most runs at a time (a new one replaces the old), so room for every
    // kind keeps a burst of three or four counters from growing the list in play.
    _resourceBounce =
        Engine::JobList<ResourceBounceState>(std::max(static_cast<int>(_resources.size()), CurrencyCount),
                                             Engine::Allocator::Persistent, "InGameUI.Bounces");
    _bounceStartTimestamps =
        Engine::JobArray<float>(CurrencyCount, Engine::Allocator::Persistent,
                                Engine::ClearOption::ClearMemory, "InGameUI.BounceStarts");
    // So that a first bounce of any kind may start at once.
    const float now = Engine::Time::RealTimeSinceStartup();
    for (float& start : _bounceStartTimestamps)
        start = now - _bounceStartDelay;
    _curve = Corvane::Core::Utils::NativeCurveHelper::ToNative(_bounceCurve, Engine::Allocator::Persistent);

    RefreshLevel(_level.Get(), _keyCondition.Get(), battle);
    RefreshFollowArrow(battle);
}

void InGameUI::Refresh(IRootState& state) {
    auto* global = dynamic_cast<GlobalState*>(&state);
    // A hidden HUD has released its buffers; it wakes up at its next show.
    if (global == nullptr || !_resourceBounce.IsCreated()) return;
    HandleResourcesUpdate(*global);
    HandleShopStatus();
    // Requests are taken before the animation step, so a new bounce gets its first scale in the
    // same Refresh.
    HandleBounceRequests();
    HandleLevelRefreh(*global);
    ProcessResourceBounceAnimation();
    UpdatePortalPoint(global->BattleState);
    RefreshFollowArrow(global->BattleState);
}

void InGameUI::Dispose(IRootState&) {
    if (Engine::UI::Button* store = _store.Get()) store->OnClick().RemoveAllListeners();
    if (Engine::UI::Button* pause = _pause.Get()) pause->OnClick().RemoveAllListeners();
    Release();
}

// Reached from the destructor, OnDestroy, Dispose and every show, so it has to cope with buffers
// that are already freed or were never created. The curve is replaced by an empty one so that no
// handle to the disposed data stays behind.
void InGameUI::Release() {
    Corvane::Core::EngineHelper::SafeRelease(_resourceBounce);
    Corvane::Core::EngineHelper::SafeRelease(_bounceStartTimestamps);
    _curve.Dispose();
    _curve = Corvane::Core::Utils::NativeCurve();
}

void InGameUI::OnStoreClick() {
    ChannelBus<Events::UIStoreClickEvent>::Channel += Events::UIStoreClickEvent{};
}

void InGameUI::RefreshLevel(Engine::UI::Text* level, Engine::UI::Text* keys,
                            const Systems::BattleState& battle) {
    // Levels count from 0 inside, from 1 for the player.
    if (level != nullptr) level->SetText(CaptionHelper::Format(LevelCaption, battle.IslandId + 1LL));
    if (keys != nullptr) keys->SetText(CaptionHelper::Format(KeyCaption, battle.KeyGemsCondition));
}

void InGameUI::HandleResourcesUpdate(const GlobalState& state) {
    const auto& channel = ChannelBus<Events::ResourcesUpdateUIEvent>::Channel;
    if (!ChannelHelper::CanDrain(channel)) return;
    // A kind listed several times, in one event or several, is redrawn once.
    bool updated[CurrencyCount] = {};
    // Marks first and draws later: events listing kinds {0, 2} and {2} set two flags and cause two
    // redraws. The channel is emptied completely, since each event owns a list that has to be
    // released.
    for (auto event = ChannelHelper::Pull(channel); event.HasValue; event = ChannelHelper::Pull(channel)) {
        for (const CurrencyType type : event.Value.UpdatedTypes) {
            const int index = static_cast<int>(type);
            if (index >= 0 && index < CurrencyCount) updated[index] = true;
        }
        // The reader frees the event's list, and only after its kinds have been noted.
        Corvane::Core::EngineHelper::SafeRelease(event.Value.UpdatedTypes);
    }
    SetObjectActive(_topPanel, false);
    const Systems::BattleState& battle = state.BattleState;
    for (int i = 0; i < CurrencyCount; ++i) {
        if (!updated[i] || i >= battle.Resources.Length() || i >= static_cast<int>(_resources.size()))
            continue;
        if (Engine::UI::Text* text = _resources[static_cast<std::size_t>(i)].Text.Get())
            text->SetText(std::to_string(battle.Resources[i]));
    }
}

void InGameUI::HandleShopStatus() {
    const auto& channel = ChannelBus<Events::UIShopStatusUpdateEvent>::Channel;
    // Without this return a Refresh with no event would fall through with active still false and
    // hide the button while the player stands in the shop.
    if (!ChannelHelper::CanDrain(channel)) return;
    // Combined by OR: entering and leaving in one frame still leaves the button up.
    bool active = false;
    for (auto event = ChannelHelper::Pull(channel); event.HasValue; event = ChannelHelper::Pull(channel))
        active = active || event.Value.Active;
    SetObjectActive(_store, active);
}

void InGameUI::HandleBounceRequests() {
    // Takes at most one request per Refresh.
    const auto request = ChannelHelper::Pull(ChannelBus<Events::UIPlayBounceResourceEvent>::Channel);
    const float now = Engine::Time::RealTimeSinceStartup();
    if (!request.HasValue) return;
    const int kind = static_cast<int>(request.Value.Type);
    // The kind indexes the start-time array below, so a value outside it is ignored.
    if (kind < 0 || kind >= CurrencyCount) return;
    // Too soon after the last bounce of this counter: dropped, not delayed.
    if (now - _bounceStartTimestamps[kind] < _bounceStartDelay) return;
    // With a delay of 0.1 and a duration of 0.25, a bounce begun at 10.00 drops a request at
    // 10.05, while one at 10.12 replaces it before its end at 10.25. Only accepted requests move
    // the start time, so a stream of rejected ones can't block the counter for good.
    _bounceStartTimestamps[kind] = now;
    // Two entries of one kind would both write the same counter's scale, and the older would reset
    // it to 1 in the middle of the newer bounce.
    ClearBounceAnimationByType(request.Value.Type);
    _resourceBounce.Add(ResourceBounceState(request.Value.Type, now, _bounceDuration));
}

void InGameUI::HandleLevelRefreh(const GlobalState& state) {
    const auto& channel = ChannelBus<Events::UIRefreshLevelEvent>::Channel;
    // One request is enough to redraw, because the captions come from the current state; the flush
    // then discards the duplicates.
    if (!ChannelHelper::Pull(channel).HasValue) return;
    RefreshLevel(_level.Get(), _keyCondition.Get(), state.BattleState);
    ChannelHelper::Flush(channel);
}

void InGameUI::ProcessResourceBounceAnimation() {
    if (_resourceBounce.Length() == 0) return;
    const float now = Engine::Time::RealTimeSinceStartup();
    for (int i = 0; i < _resourceBounce.Length();) {
        const ResourceBounceState& bounce = _resourceBounce[i];
        // Progress runs from 0 to 1 over the duration: 0.1 s into a 0.25 s bounce, t is 0.4.
        float t = (now - bounce.StartTime) / bounce.Duration;
        const int currency = static_cast<int>(bounce.Currency);
        if (t > 1.0f) {
            // Ends at exactly 1 whatever the curve's last value is, so no counter stays enlarged
            // or shrunk.
            SetCounterScale(currency, 1.0f);
            _resourceBounce.RemoveAtSwapBack(i);
            continue;  // the last bounce now stands at i
        }
        // A zero duration gives 0 / 0 in the frame the bounce starts. NaN fails the test above and
        // would pass through clamp, so it is taken as the curve's end; once time moves on, t
        // becomes infinite and the entry is removed.
        if (std::isnan(t)) t = 1.0f;
        SetCounterScale(currency, _curve.Evaluate(std::clamp(t, 0.0f, 1.0f)));
        ++i;
    }
}

// Leaves the counter's scale as it is, because the bounce that takes over sets it in the same
// Refresh. Stopping at the first match is enough as long as each kind is cleared before it is
// added.
void InGameUI::ClearBounceAnimationByType(CurrencyType type) {
    for (int i = 0; i < _resourceBounce.Length(); ++i) {
        if (_resourceBounce[i].Currency == type) {
            _resourceBounce.RemoveAtSwapBack(i);
            return;
        }
    }
}

void InGameUI::SetCounterScale(int currency, float scale) const {
    if (currency < 0 || currency >= static_cast<int>(_resources.size())) return;
    const ResourceInfo& info = _resources[static_cast<std::size_t>(currency)];
    if (Engine::UI::Image* icon = info.Icon.Get()) icon->GetTransform().SetLocalScale(glm::vec3(scale));
    if (Engine::UI::Text* text = info.Text.Get()) text->GetTransform().SetLocalScale(glm::vec3(scale));
}

// Stores the centre of each counter icon in normalized screen coordinates, where -1 and 1 are the
// screen's edges. The icon's transform gives the position of its pivot, so the distance from pivot
// to centre is added first.
void InGameUI::WriteCurrencyCoords(GlobalState& state) const {
    const Engine::JobArray<glm::vec3>& coords = state.LevelViewState.CurrencyUICoords;
    const int kinds = std::min(
        {state.BattleState.Resources.Length(), static_cast<int>(_resources.size()), coords.Length()});
    // The first show comes before the first frame is drawn, so the canvas may not be laid out yet.
    if (Engine::UI::Canvas* canvas = Engine::UI::Canvas::Find(GetTransform())) canvas->UpdateLayout();
    for (int i = 0; i < kinds; ++i) {
        const Engine::UI::Image* icon = _resources[static_cast<std::size_t>(i)].Icon.Get();
        if (icon == nullptr) continue;  // keeps its previous point
        const Engine::UI::RectTransform& rect = icon->GetRectTransform();
        const Engine::Transform& transform = icon->GetTransform();
        const float s = transform.LossyScale().z;
        // A 100 by 100 icon with its pivot at (0, 0) and scale 1 is shifted by (50, 50); a pivot
        // of (0.5, 0.5) needs no shift. The single factor s serves both axes, which presumes a
        // uniform scale.
        const glm::vec2 offset = rect.GetRect().Size * s * (glm::vec2(0.5f) - rect.Pivot());
        const glm::vec3 position = transform.Position() + glm::vec3(offset, 0.0f);
        const glm::vec2 screen = glm::vec2(icon->ScreenSize());
        // On a screen 1920 wide, x = 960 maps to 0 and x = 1440 to 0.5.
        coords[i] =
            glm::vec3(2.0f * position.x / screen.x - 1.0f, 2.0f * position.y / screen.y - 1.0f, 0.95f);
    }
}

void InGameUI::UpdatePortalPoint(Systems::BattleState& battle) {
    // The HasValue test makes this happen once. Without it each Refresh would push PortalArrowTime
    // ahead again and the arrow would never come due. A condition of 0 or less sets no point here.
    if (battle.PortalPoint.HasValue || battle.KeyGemsCondition <= 0) return;
    const int keys = static_cast<int>(CurrencyType::Keys);
    if (keys >= battle.Resources.Length() || battle.Resources[keys] < battle.KeyGemsCondition) return;
    battle.PortalPoint = Corvane::Core::Option<glm::vec3>(battle.LevelEndPoint);
    battle.PortalArrowTime = Engine::Time::GameTime() + PortalArrowDelay;
}

void InGameUI::RefreshFollowArrow(const Systems::BattleState& battle) {
    Engine::UI::Image* arrow = _portalArrow.Get();
    if (arrow == nullptr) return;
    // The player count is tested here because the active player is read below.
    bool show = Engine::Time::GameTime() >= battle.PortalArrowTime && battle.PortalPoint.HasValue &&
                battle.Player.Length() > 0;
    glm::vec2 delta{0.0f};
    if (show) {
        const glm::vec3 player = battle.ActivePlayerPtr().Position;
        delta = glm::vec2(battle.PortalPoint.Value.x - player.x, battle.PortalPoint.Value.z - player.z);
        // The limit is a squared distance, so 25 means 5 units: an offset of (3, 4) just shows the
        // arrow. It also keeps a zero vector away from normalize.
        show = glm::dot(delta, delta) >= PortalArrowMinDistanceSq;
    }
    arrow->SetEnabled(show);
    if (!show) return;
    const glm::vec2 direction = glm::normalize(delta);
    // The arrow circles inside the plane, in the plane's own layout units.
    const Engine::UI::RectTransform* plane = _arrowPlane.Get();
    const float width = plane != nullptr ? plane->GetRect().Width() : 0.0f;
    // Subtracting the arrow's height keeps it inside the edge: a plane 400 wide and an arrow 50
    // high give a radius of 150.
    const float radius = width * 0.5f - arrow->GetRectTransform().GetRect().Height();
    arrow->GetRectTransform().SetAnchoredPosition(direction * radius);
    // Up on screen is ahead (+z); the sprite's tip turns counter-clockwise toward -x.
    const float angle = std::atan2(-direction.x, direction.y);
    arrow->GetTransform().SetRotation(glm::angleAxis(angle, glm::vec3(0.0f, 0.0f, 1.0f)));
}

}  // namespace Tessel::Pellow::UI
