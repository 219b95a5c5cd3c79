/*
 * Ties the object pools to their loaded templates and looks up currency art. Preallocate resolves
 * each TemplateRef at the moment it runs, so the templates must be loaded first. Both look-ups
 * read the one icon table.
 */
#include "game/db/UIDb.h"

#include <cassert>

#include "core/pools/EnginePoolAllocator.h"
#include "core/pools/EnginePoolImpostorAllocator.h"
#include "game/systems/pools/PoolKeys.h"
#include "game/view/PlayerResourceViewBase.h"

namespace Tessel::Pellow {

namespace {
// TKey tells apart pools that all hold Engine::Transform, so coins, gems and walls each keep their
// own template.
template <class TKey>
void BindTransformPool(const TemplateRef<Engine::Transform>& model) {
    Corvane::Core::EnginePoolImpostorAllocator<TKey, Engine::Transform>::Bind(
        Engine::Ref<Engine::Transform>(model.Get()));
}
}  // namespace

void UIDb::Preallocate() const {
    Corvane::Core::EnginePoolAllocator<View::PlayerResourceViewBase>::Bind(
        Engine::Ref<View::PlayerResourceViewBase>(_resourceView.Get()));
    BindTransformPool<Systems::FlyingCoinRoot>(_flyingMoney);
    BindTransformPool<Systems::FlyingGearRoot>(_flyingGears);
    BindTransformPool<Systems::FlyingKeysRoot>(_keyGems);
    BindTransformPool<Systems::FlyingBaseGemRoot>(_baseGems);
    BindTransformPool<Systems::LevelEndKeyGemRoot>(_levelEndKeyGems);
    BindTransformPool<Pellow::WallModule>(_wallModule);
    BindTransformPool<Pellow::WallRocksModule>(_wallRockModule);
}

const AssetRef<Engine::Gfx::Sprite>& UIDb::FindCurrencyIcon(Systems::CurrencyType currency) const {
    // The enum value is the index unshifted, so the table's order must follow CurrencyType.
    const int index = static_cast<int>(currency);
    assert(index >= 0 && index < static_cast<int>(_currencyIcons.size()));
    return _currencyIcons[static_cast<std::size_t>(index)];
}

// Returned by value, since the texture reference is made here from the icon's path.
AssetRef<Engine::Gfx::Texture> UIDb::FindCurrencyTexture(Systems::CurrencyType currency) const {
    return AssetRef<Engine::Gfx::Texture>{FindCurrencyIcon(currency).Path};
}

}  // namespace Tessel::Pellow
