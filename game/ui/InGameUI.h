// The in-game HUD: a counter with an icon per resource kind, the level caption, the key-gem
// requirement, the store button (visible while the player stands in a shop), the pause button and
// the portal arrow. Counters bounce when a flying resource reaches them, and every show writes where
// each counter icon lies on the screen so resource flights know where to fly.
#pragma once

#include <vector>

#include "core/AnimationCurve.h"
#include "core/utils/NativeCurve.h"
#include "engine/jobs/JobArray.h"
#include "engine/jobs/JobList.h"
#include "engine/scene/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/ui/KeyframeFieldKind.h"
#include "game/ui/PopupBase.h"
#include "game/ui/ResourceBounceState.h"
#include "game/ui/ResourceInfo.h"

namespace Tessel::Pellow {
class GlobalState;
}

namespace Tessel::Pellow::Systems {
class BattleState;
}

namespace Tessel::Pellow::UI {

class InGameUI final : public PopupBase {
public:
    static constexpr const char* LevelCaption = "Level: {0}";
    static constexpr const char* KeyCaption = "/{0}";
    // How long after the last key is picked up the arrow to the teleport appears (game time).
    static constexpr float PortalArrowDelay = 0.75f;
    // Closer than this (world units, in the ground plane) the teleport is in plain sight.
    static constexpr float PortalArrowMinDistanceSq = 25.0f;

    template <class V>
    void Reflect(V& v) {
        v.Field("_store", _store);
        v.Field("_resources", _resources);
        v.Field("_topPanel", _topPanel);
        v.Field("_arrowPlane", _arrowPlane);
        v.Field("_level", _level);
        v.Field("_keyCondition", _keyCondition);
        v.Field("_portalArrow", _portalArrow);
        v.Field("_bounceCurve", _bounceCurve);
        v.Field("_bounceDuration", _bounceDuration);
        v.Field("_bounceStartDelay", _bounceStartDelay);
        v.Field("_pause", _pause);
    }

    ~InGameUI() override;

    void Init(IRootState& state) override;
    void Refresh(IRootState& state) override;
    void Dispose(IRootState& state) override;

    void OnStoreClick();
    static void RefreshLevel(Engine::UI::Text* level, Engine::UI::Text* keys,
                             const Systems::BattleState& battle);
    // Shows the arrow towards the battle state's portal point once it is due and far enough away.
    void RefreshFollowArrow(const Systems::BattleState& battle);

    const std::vector<ResourceInfo>& Resources() const { return _resources; }
    const Engine::JobList<ResourceBounceState>& Bounces() const { return _resourceBounce; }
    Engine::UI::Button* StoreButton() const { return _store.Get(); }
    Engine::UI::Image* PortalArrow() const { return _portalArrow.Get(); }

protected:
    void OnDestroy() override;

private:
    void ShowScreen(GlobalState& state);
    void HandleResourcesUpdate(const GlobalState& state);
    void HandleShopStatus();
    void HandleBounceRequests();
    void HandleLevelRefreh(const GlobalState& state);
    void ProcessResourceBounceAnimation();
    void ClearBounceAnimationByType(Systems::CurrencyType type);
    void WriteCurrencyCoords(GlobalState& state) const;
    // Points the arrow at the teleport once every key of the level is collected.
    static void UpdatePortalPoint(Systems::BattleState& battle);
    void SetCounterScale(int currency, float scale) const;
    void Release();

    Engine::Ref<Engine::UI::Button> _store;
    std::vector<ResourceInfo> _resources;
    Engine::Ref<Engine::UI::RectTransform> _topPanel;
    Engine::Ref<Engine::UI::RectTransform> _arrowPlane;
    Engine::Ref<Engine::UI::Text> _level;
    Engine::Ref<Engine::UI::Text> _keyCondition;
    Engine::Ref<Engine::UI::Image> _portalArrow;
    Corvane::Core::AnimationCurve _bounceCurve;
    float _bounceDuration = 0.25f;
    float _bounceStartDelay = 0.1f;
    Engine::Ref<Engine::UI::Button> _pause;

    Engine::JobList<ResourceBounceState> _resourceBounce;
    Engine::JobArray<float> _bounceStartTimestamps;
    Corvane::Core::Utils::NativeCurve _curve;
};

}  // namespace Tessel::Pellow::UI
