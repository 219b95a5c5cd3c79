// The boost shop: one row per boost of the boost table with how often it was bought, its maximum and
// its next price. Taps on rows push purchase requests; the life cycle answers each purchase with a
// refresh request for that boost, which redraws its row. Rows are made once and reused on every show.
#pragma once

#include <vector>

#include "engine/scene/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/PopupBase.h"
#include "game/ui/ShopRowPool.h"
#include "game/ui/StoreEntry.h"

namespace Tessel::Pellow {
class GlobalState;
}  // namespace Tessel::Pellow

namespace Tessel::Pellow::UI {

class BonusShopPopup : public PopupBase {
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

    // The rows shown, index = boost id.
    const std::vector<Engine::Ref<StoreEntry>>& InUseItems() const { return _inUseItems; }
    int PooledCount() const { return _pool.Count(); }

private:
    void SpawnProducts(GlobalState& state);
    void SetupRow(StoreEntry& row, const GlobalState& state, int id) const;

    Engine::Ref<Engine::UI::RectTransform> _root;
    Engine::Ref<Engine::UI::Button> _close;
    std::vector<Engine::Ref<StoreEntry>> _inUseItems;
    ShopRowPool<StoreEntry> _pool;
};

}  // namespace Tessel::Pellow::UI
