// The gun shop: one row per gun except the first (the starting gun), with its price while it is not
// owned. Taps push gun requests; the life cycle answers a purchase with a refresh request for that
// gun. Rows are made once and reused on every show; the row of gun g stands at index g - 1.
#pragma once

#include <vector>

#include "engine/scene/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/GunShopEntry.h"
#include "game/ui/PopupBase.h"
#include "game/ui/ShopRowPool.h"

namespace Tessel::Pellow {
class GlobalState;
}

namespace Tessel::Pellow::UI {

class GunShopPopup final : public PopupBase {
public:
    template <class V>
    void Reflect(V& v) {
        v.Field("_root", _root);
        v.Field("_close", _close);
    }

    void Init(IRootState& state) override;
    void Refresh(IRootState& state) override;
    void Dispose(IRootState& state) override;
    void OnClose();

    const std::vector<Engine::Ref<GunShopEntry>>& InUseItems() const { return _inUseItems; }

private:
    void SpawnProducts(GlobalState& state);
    void SetupRow(GunShopEntry& row, const GlobalState& state, int id) const;

    Engine::Ref<Engine::UI::RectTransform> _root;
    Engine::Ref<Engine::UI::Button> _close;
    std::vector<Engine::Ref<GunShopEntry>> _inUseItems;
    int _shownActiveGun = -1;  // the equipped gun the rows were last drawn for
    ShopRowPool<GunShopEntry> _pool;
};

}  // namespace Tessel::Pellow::UI
