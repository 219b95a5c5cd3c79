/*
 * Checks the loaded DbManager itself: the ids that Init hands out, the look-ups by id, the object
 * pools that Init binds to their templates, and the shipped content the game relies on. The
 * fixture loads the configuration but leaves Init to the tests, because one of them has to count
 * the scene's objects before and after it. The popup test stands outside the fixture, since its
 * component type and its edit must be in place before the configuration is read.
 */
#include "game/db/DbManager.h"

#include <memory>

#include <gtest/gtest.h>

#include "core/pools/EnginePoolAllocatorHelper.h"
#include "engine/assets/Problems.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/PrefabLoader.h"
#include "engine/scene/Scene.h"
#include "game/db/DbLoader.h"
#include "game/db/DefaultResourceExchangerDescription.h"
#include "game/db/PlayerMovementSpeedBoost.h"
#include "game/systems/pools/PoolKeys.h"
#include "game/ui/PopupType.h"
#include "tests/game/db/ShippedAssets.h"

namespace Tessel::Pellow {
namespace {

using Systems::CurrencyType;

class DbManagerTest : public ::testing::Test {
protected:
    // Both checks are fatal, so no test body runs on a missing manager or on one that loaded with
    // problems.
    void SetUp() override {
        db = DbLoader::LoadConfiguration(scene, prefabs, problems);
        ASSERT_NE(db, nullptr) << problems.ToString();
        ASSERT_TRUE(problems.Empty()) << problems.ToString();
    }

    // Declared first, so the assets are set up before anything is loaded and are destroyed after
    // everything loaded from them.
    Testing::ShippedAssets assets;
    Engine::Scene scene;
    Engine::PrefabLoader prefabs{scene};
    Engine::Problems problems;
    std::unique_ptr<DbManager> db;
};

TEST_F(DbManagerTest, InitNumbersEveryTableByPosition) {
    db->Init();
    ASSERT_GE(db->GunDb().Length(), 3);
    EXPECT_EQ(db->GunDb().Find(2)->Id(), 2);
    // Ids just outside either end, -1 and the table length, give null and not a neighbouring
    // entry.
    EXPECT_EQ(db->GunDb().Find(-1), nullptr);
    EXPECT_EQ(db->GunDb().Find(db->GunDb().Length()), nullptr);
    EXPECT_EQ(db->UIDb().Data[0]->Id(), 0);
    // Links the enum to the table: GunShop has the value 8, so its template must be the ninth
    // entry of UIDb. Reordering either one alone breaks the popup look-up.
    EXPECT_EQ(db->UIDb().Find(static_cast<int>(UI::PopupType::GunShop))->Id(), 8);
    for (int i = 0; i < db->PlayerBoostDb().Length(); ++i)
        EXPECT_EQ(db->PlayerBoostDb().Find(i)->Id(), i);
    for (int i = 0; i < db->ExchangerDb().Length(); ++i)
        EXPECT_EQ(db->ExchangerDb().Find(i)->Id(), i);
    EXPECT_EQ(db->SafeAreaDb().Find(0)->Id(), 0);
}

// The popup component type lives in the UI layer; numbering its templates reaches any indexed-entry
// component on the template's root, which is how a popup learns its PopupType.
class IndexedProbe : public Engine::Component, public Corvane::Core::IIndexedEntry {
public:
    void InitIndex(int id) override { Id = id; }
    // Starts at -1, which no table position can be, so a probe that was never numbered is not
    // mistaken for entry 0.
    int Id = -1;
};

TEST(DbManagerPopups, InitNumbersTheIndexedComponentsOfThePopupTemplates) {
    // The prefab below names the component by this string, so the type has to be registered before
    // the configuration loads.
    Engine::ComponentRegistry::Register<IndexedProbe>("TestIndexedProbe");
    Testing::ShippedAssets assets;
    // Replaces the component list of the popup's root with a single probe.
    assets.Set("prefabs/ui/BonusShopPopup.json", "/components",
               nlohmann::json::array({{{"type", "TestIndexedProbe"}}}));
    Engine::Scene scene;
    Engine::PrefabLoader prefabs(scene);
    Engine::Problems problems;
    const auto db = DbLoader::LoadConfiguration(scene, prefabs, problems);
    ASSERT_NE(db, nullptr) << problems.ToString();

    db->Init();
    const auto* popup = db->UIDb().Find(static_cast<int>(UI::PopupType::BonusShop));
    ASSERT_NE(popup, nullptr);
    ASSERT_NE(popup->Template()->GetComponent<IndexedProbe>(), nullptr);
    // The id is written to the component on the template itself, and 7 is the position of
    // BonusShop in the popup table.
    EXPECT_EQ(popup->Template()->GetComponent<IndexedProbe>()->Id, 7);
}

TEST_F(DbManagerTest, VfxLookUpsOutsideTheTableFallBackToTheFirstEffect) {
    const VfxDb& vfx = db->VfxDb();
    ASSERT_EQ(vfx.MaxParticles(), 2);
    // Comparing addresses shows that Find returns the table's own entry and not a copy of it.
    EXPECT_EQ(&vfx.Find(VfxType::Sleep), &vfx.Systems()[1]);
    EXPECT_EQ(&vfx.Find(5), &vfx.Systems()[0]);
    EXPECT_EQ(&vfx.Find(-1), &vfx.Systems()[0]);
    // With two effects the valid indices are 0 and 1, so 2 is the first one past the end and
    // catches an off-by-one in the bounds check.
    EXPECT_EQ(&vfx.Find(2), &vfx.Systems()[0]);
}

TEST_F(DbManagerTest, PreallocateBindsThePoolsWithoutCreatingObjects) {
    // Counted before Init, so that a pool which copied its template in advance would show as a
    // higher number afterwards.
    const int before = scene.ObjectCount();
    db->Init();
    EXPECT_EQ(scene.ObjectCount(), before);

    // The first take copies the bound template, deactivated; gears come from their own template.
    using Corvane::Core::EnginePoolImpostorAllocator;
    // Both pools hold transforms. Only the first type argument, the root type, tells them apart,
    // so the names checked below prove that each was bound to its own template.
    const auto coin = Corvane::Core::EnginePoolAllocatorHelper::NextOrNew(
        EnginePoolImpostorAllocator<Systems::FlyingCoinRoot, Engine::Transform>::Default);
    const auto gear = Corvane::Core::EnginePoolAllocatorHelper::NextOrNew(
        EnginePoolImpostorAllocator<Systems::FlyingGearRoot, Engine::Transform>::Default);
    ASSERT_TRUE(coin);
    ASSERT_TRUE(gear);
    EXPECT_EQ(coin->GetGameObject().Name(), "FlyingCoin");
    EXPECT_EQ(gear->GetGameObject().Name(), "FlyingGear");
    // The copy must not carry over the template mark, and it stays inactive until whoever took it
    // switches it on.
    EXPECT_FALSE(coin->GetGameObject().IsTemplate());
    EXPECT_FALSE(coin->GetGameObject().ActiveSelf());
    using RocksAllocator = EnginePoolImpostorAllocator<WallRocksModule, Engine::Transform>;
    // Looks at the template bound to the pool without taking an object from it.
    EXPECT_EQ(&RocksAllocator::Default.Reference()->GetGameObject(), db->UIDb().WallRockModule().Template());
}

TEST_F(DbManagerTest, ShippedContentHoldsWhatTheGameNeeds) {
    const UIDb& ui = db->UIDb();
    EXPECT_EQ(ui.FindCurrencyIcon(CurrencyType::Gems).Path, "textures/icons/Gems.png");
    EXPECT_EQ(ui.FindCurrencyTexture(CurrencyType::Keys).Path, "textures/icons/Keys.png");
    // With its border this grid has 10 * 10 = 100 cells, well within the 256 the loader accepts.
    EXPECT_EQ(ui.SnowMeltingSetup().Grid, (glm::ivec2{8, 8}));
    ASSERT_NE(ui.SnowPiece().Get(), nullptr);
    EXPECT_TRUE(ui.SnowPiece().Get()->IsTemplate());

    // A camp with two exchangers (gems to gold, gold to gears), a bonus shop, a gun shop, a sleep point.
    const SafeAreaSetup& camp = *db->SafeAreaDb().Find(0);
    EXPECT_EQ(camp.Exchangers().size(), 2u);
    EXPECT_EQ(camp.Shops().size(), 2u);
    EXPECT_EQ(camp.SleepPoints().size(), 1u);
    // The table holds base pointers, so the cast both checks the concrete kind and gives access to
    // the From and To amounts.
    const auto* gemsToGold =
        dynamic_cast<const DefaultResourceExchangerDescription*>(db->ExchangerDb().Find(0));
    ASSERT_NE(gemsToGold, nullptr);
    EXPECT_EQ(gemsToGold->From().Currency, Systems::MutableCurrencyType::Gems);
    EXPECT_EQ(gemsToGold->To().Currency, Systems::MutableCurrencyType::Gold);
    // The order in the table matters, since the position is the id by which a safe area refers to
    // its shops.
    EXPECT_EQ(db->ShopDb().Find(0)->Type(), Systems::ShopType::Bonuses);
    EXPECT_EQ(db->ShopDb().Find(1)->Type(), Systems::ShopType::Guns);

    // Polymorphic entries keep their kind and their own fields.
    int speedBoosts = 0;
    for (const PlayerBoostBase* boost : db->PlayerBoostDb().Data)
        if (const auto* speed = dynamic_cast<const PlayerMovementSpeedBoost*>(boost)) {
            ++speedBoosts;
            EXPECT_GT(speed->BoostAmount(), 0.0f);
            EXPECT_GT(speed->BasePrice, 0);
        }
    // Exactly one of the four boosts has this type. A loader that dropped the concrete type would
    // give 0, one that read every entry as this type would give 4.
    EXPECT_EQ(speedBoosts, 1);
    EXPECT_EQ(db->PlayerBoostDb().Length(), 4);

    ASSERT_NE(db->CameraSetup().CampSetup, nullptr);
    EXPECT_GT(db->CameraSetup().CampSetup->ShadowDistance(), 0.0f);
}

}  // namespace
}  // namespace Tessel::Pellow
