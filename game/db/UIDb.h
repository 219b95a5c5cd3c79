// The UI database: the popup templates (the entry at index i is the template for PopupType i), the
// currency icons, the templates of views and pooled objects, and the snow, field and loot-gem settings.
// Preallocate binds the pools of flying items, gems and walls to their templates.
#pragma once

#include <vector>

#include "core/db/DbIndexedEntry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "game/db/AssetRef.h"
#include "game/db/GemsGenerationParams.h"
#include "game/db/TemplateRef.h"
#include "game/db/ViewTypes.h"
#include "game/systems/resources/CurrencyType.h"
#include "game/systems/snow/SnowMeltingSetup.h"
#include "game/utils/FieldGeneration/FieldGenerationConfig.h"

namespace Tessel::Pellow {

class DbLoader;

class UIDb : public Corvane::Core::DbIndexedEntry<IndexedTemplate<UI::PopupBase>> {
public:
    using FieldGenerationConfig = Utils::FieldGeneration::FieldGenerationConfig;

    // Binds, in this order: the bag item views (PlayerResourceViewBase), FlyingCoinRoot, FlyingGearRoot,
    // FlyingKeysRoot, FlyingBaseGemRoot, LevelEndKeyGemRoot, WallModule and WallRocksModule. Creates no
    // scene object: the pools copy their template on first demand.
    void Preallocate() const;

    // The icon of a currency, Gold to Keys; None is not a valid argument (the table holds one icon per
    // currency, which the loader checks).
    const AssetRef<Engine::Gfx::Sprite>& FindCurrencyIcon(Systems::CurrencyType currency) const;
    // The texture of that icon. Icons are whole images, so the texture is the icon's own file.
    AssetRef<Engine::Gfx::Texture> FindCurrencyTexture(Systems::CurrencyType currency) const;

    const std::vector<AssetRef<Engine::Gfx::Sprite>>& CurrencyIcons() const { return _currencyIcons; }
    const TemplateRef<View::PlayerResourceViewBase>& ResourceView() const { return _resourceView; }
    const TemplateRef<View::ActionProgressBar>& ActionProgressBar() const { return _actionProgressBar; }
    const TemplateRef<View::ExchangerWorldUI>& ExchangerUI() const { return _exchangerUI; }
    const TemplateRef<View::LevelConditionWorldUI>& LevelConditionWorldUI() const {
        return _levelConditionWorldUI;
    }
    const TemplateRef<UI::ProgressBarPart>& ProgressBarPart() const { return _progressBarPart; }
    const GemsGenerationParams& GemsGeneration() const { return _gemsGeneration; }
    const Systems::SnowMeltingSetup& SnowMeltingSetup() const { return _snowMeltingSetup; }
    const FieldGenerationConfig& SnowFieldConfig() const { return _snowFieldConfig; }
    const TemplateRef<View::LevelEndTeleportView>& TeleportView() const { return _teleportView; }
    const TemplateRef<Engine::Transform>& FlyingMoney() const { return _flyingMoney; }
    const TemplateRef<Engine::Transform>& FlyingGears() const { return _flyingGears; }
    const TemplateRef<Engine::Transform>& KeyGems() const { return _keyGems; }
    const TemplateRef<Engine::Transform>& LevelEndKeyGems() const { return _levelEndKeyGems; }
    const TemplateRef<Engine::Transform>& BaseGems() const { return _baseGems; }
    const TemplateRef<Engine::Transform>& WallModule() const { return _wallModule; }
    const TemplateRef<Engine::Transform>& WallRockModule() const { return _wallRockModule; }
    const TemplateRef<Engine::GameObject>& SnowArrowUI() const { return _snowArrowUI; }
    const TemplateRef<Engine::GameObject>& ActionCircleWorldUI() const { return _actionCircleWorldUI; }
    const TemplateRef<Engine::GameObject>& SnowPiece() const { return _snowPiece; }
    const TemplateRef<UI::StoreEntry>& StoreEntry() const { return _storeEntry; }
    const TemplateRef<UI::GunShopEntry>& GunShopEntry() const { return _gunShopEntry; }
    const AssetRef<Engine::Gfx::Material>& OverlayTextMaterial() const { return _overlayTextMaterial; }
    const AssetRef<Engine::Gfx::Material>& CutProgressBarMaterial() const { return _cutProgressBarMaterial; }

private:
    friend class DbLoader;

    std::vector<AssetRef<Engine::Gfx::Sprite>> _currencyIcons;  // indexed by CurrencyType, Gold to Keys
    TemplateRef<Tessel::Pellow::View::PlayerResourceViewBase> _resourceView;
    TemplateRef<Tessel::Pellow::View::ActionProgressBar> _actionProgressBar;
    TemplateRef<Tessel::Pellow::View::ExchangerWorldUI> _exchangerUI;
    TemplateRef<Tessel::Pellow::View::LevelConditionWorldUI> _levelConditionWorldUI;  // not read
    TemplateRef<Tessel::Pellow::UI::ProgressBarPart> _progressBarPart;                // not read
    GemsGenerationParams _gemsGeneration;
    Systems::SnowMeltingSetup _snowMeltingSetup;
    FieldGenerationConfig _snowFieldConfig;
    TemplateRef<Tessel::Pellow::View::LevelEndTeleportView> _teleportView;
    TemplateRef<Engine::Transform> _flyingMoney;
    TemplateRef<Engine::Transform> _flyingGears;
    TemplateRef<Engine::Transform> _keyGems;
    TemplateRef<Engine::Transform> _levelEndKeyGems;
    TemplateRef<Engine::Transform> _baseGems;
    TemplateRef<Engine::Transform> _wallModule;
    TemplateRef<Engine::Transform> _wallRockModule;
    TemplateRef<Engine::GameObject> _snowArrowUI;
    TemplateRef<Engine::GameObject> _actionCircleWorldUI;  // not read
    TemplateRef<Engine::GameObject> _snowPiece;            // the renderer of one snow patch
    TemplateRef<Tessel::Pellow::UI::StoreEntry> _storeEntry;
    TemplateRef<Tessel::Pellow::UI::GunShopEntry> _gunShopEntry;
    AssetRef<Engine::Gfx::Material> _overlayTextMaterial;     // not read
    AssetRef<Engine::Gfx::Material> _cutProgressBarMaterial;  // not read
};

}  // namespace Tessel::Pellow
