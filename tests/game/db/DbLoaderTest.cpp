/*
 * Loads the shipped assets, intact or with a few edits, and checks what the loaders return and
 * which problem lines they collect. Each test first creates ShippedAssets, then applies its edits
 * and last constructs a Load, whose constructor does all the reading; an edit made after that
 * would go unseen. Valid edits must load cleanly and give the expected values. Broken ones come
 * from the Cases table, and for each the configuration or the scene must come back null together
 * with the lines the case lists.
 */
#include "game/db/DbLoader.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/Problems.h"
#include "engine/gfx/Camera.h"
#include "engine/scene/PrefabLoader.h"
#include "engine/scene/Scene.h"
#include "game/GameBootstrap.h"
#include "tests/game/db/ShippedAssets.h"

namespace Tessel::Pellow {
namespace {

using Testing::ShippedAssets;

// Everything the game reads at start: the configuration with the templates it names, then the game
// scene, as the host does.
struct Load {
    // The order of the members matters: prefabs is constructed with a reference to scene, and db
    // is destroyed before both.
    Engine::Scene scene;
    Engine::PrefabLoader prefabs{scene};
    // Shared by both loading steps, so one list holds the problems of the configuration and of the
    // scene.
    Engine::Problems problems;
    std::unique_ptr<DbManager> db;
    Engine::GameObject* gameScene = nullptr;

    // The scene is loaded even when the configuration has failed. IconMissingEverywhere depends on
    // this, as it expects a line from the configuration and one from a prefab.
    Load() {
        db = DbLoader::LoadConfiguration(scene, prefabs, problems);
        gameScene = prefabs.Load(GameBootstrap::ScenePath, problems);
    }
};

TEST(DbLoader, ShippedAssetsLoadWithoutProblems) {
    ShippedAssets assets;
    Load load;
    EXPECT_NE(load.db, nullptr);
    EXPECT_NE(load.gameScene, nullptr);
    // Non-null results are not enough here: a problem that did not stop the load would still show
    // up in this list.
    EXPECT_TRUE(load.problems.Empty()) << load.problems.ToString();
}

// A value reads the same in every spelling, in a scene as in configuration.
TEST(DbLoader, EverySpellingOfAValueLoads) {
    ShippedAssets assets;
    // Writes the vector as an object with named components, the counterpart of the array spelling
    // with numeric indices such as /CameraOffset/3.
    assets.Set("scenes/Game.json", "/children/0/position", {{"x", 0}, {"y", 14}, {"z", -12}});
    // Channels are fractions from 0 to 1, and alpha is left out so that its default can be checked
    // at the end.
    assets.Set("scenes/Game.json", "/children/0/components/0/_backgroundColor",
               {{"r", 159.0 / 255.0}, {"g", 211.0 / 255.0}, {"b", 242.0 / 255.0}});
    // The fourth component, w, takes the field of view in degrees, so 60 has to stay inside the
    // accepted range (0, 180).
    assets.Set("db/ObserveSettings.json", "/CameraOffset", {{"x", 0}, {"y", 34}, {"z", -30}, {"w", 60}});
    Load load;
    // Fatal, because the checks below dereference what was loaded and the problem text explains a
    // failure better than a null pointer does.
    ASSERT_TRUE(load.problems.Empty()) << load.problems.ToString();
    ASSERT_NE(load.gameScene, nullptr);
    Engine::Transform* camera = load.gameScene->GetTransform().Find("Main Camera");
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->LocalPosition(), glm::vec3(0, 14, -12));
    ASSERT_NE(load.db, nullptr);
    EXPECT_EQ(load.db->ObserveSettings().CameraOffset, glm::vec4(0, 34, -30, 60));
    const glm::vec4 sky = load.gameScene->GetTransform()
                              .Find("Main Camera")
                              ->GetGameObject()
                              .GetComponent<Engine::Gfx::Camera>()
                              ->BackgroundColor;
    // The channel was written as a double and is held as a float, hence the small tolerance around
    // 211 / 255, about 0.827.
    EXPECT_NEAR(sky.g, 211.0f / 255.0f, 1e-6f);
    // A colour without an alpha entry is opaque.
    EXPECT_EQ(sky.a, 1.0f);
}

// Points the camp camera at the file the battle camera uses, so that a single path is named from
// two places.
TEST(DbLoader, AnAssetReferencedTwiceIsLoadedOnce) {
    ShippedAssets assets;
    assets.Set("db/DbManager.json", "/_cameraSetup/CampSetup", "db/camera/BattleCameraSetup.json");
    Load load;
    ASSERT_NE(load.db, nullptr) << load.problems.ToString();
    // Compares the pointers and not the contents: two separate copies with equal values would
    // fail, as they should.
    EXPECT_EQ(load.db->CameraSetup().BattleSetup, load.db->CameraSetup().CampSetup);
}

// One edit of the shipped folder per case; every case must fail with its lines (exact file and
// pointer), and never crash or come back with a half-loaded manager.
struct BrokenCase {
    // Becomes the last part of the test name, so it must be unique in the table and hold only
    // letters, digits and underscores, as GoogleTest demands.
    const char* Name;
    // Runs after the shipped assets are set up and before anything is loaded.
    std::function<void(const ShippedAssets&)> Edit;
    // A fragment may stop early when the rest of the line is not worth fixing, as with the list of
    // names after "expected one of ".
    std::vector<std::string> Expected;  // each a prefix-free fragment of one problem line
};

// Gives every case a readable name, for example
// DbLoader/BrokenAssets.FailWithTheExpectedLines/MissingFile, which can also be used as a test
// filter.
std::string PrintCase(const ::testing::TestParamInfo<BrokenCase>& info) {
    return info.param.Name;
}

class BrokenAssets : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenAssets, FailWithTheExpectedLines) {
    ShippedAssets assets;
    GetParam().Edit(assets);
    Load load;
    // One null is enough, since a fault in the scene file need not touch the configuration and the
    // other way round.
    EXPECT_TRUE(load.db == nullptr || load.gameScene == nullptr) << "the start is not stopped";
    ASSERT_FALSE(load.problems.Empty());
    // Each listed fragment must appear, while additional problems are tolerated. A miss prints the
    // whole list, so the actual wording can be compared at once.
    for (const std::string& line : GetParam().Expected)
        EXPECT_TRUE(load.problems.Contains(line)) << "missing: " << line << "\ngot:\n"
                                                  << load.problems.ToString();
}

// Most lines read as file, JSON pointer, then what was expected and what was found. Pointers count
// array elements from 0, so /_shops/1/DbId is the second shop. Malformed JSON has a line number
// instead of a pointer, as there is no document to point into. Id ranges are half open: [0, 2)
// accepts 0 and 1 and refuses 2. A fault in a referenced path is reported against the file that
// names it, so deleting ShopDb.json gives a line for DbManager.json.
const BrokenCase Cases[] = {
    {"MalformedJson",
     [](const ShippedAssets& a) { a.WriteText("db/GunDb.json", "{\"Data\": [\"db/guns/Flamer.json\",]}"); },
     {"db/GunDb.json: malformed JSON at line 1"}},
    {"MissingFile",
     [](const ShippedAssets& a) { a.Delete("db/ShopDb.json"); },
     {"db/DbManager.json: /_shopDb: expected a ShopDb asset (a .json path in the asset folder), got "
      "\"db/ShopDb.json\" (file not found)"}},
    {"WrongType",
     [](const ShippedAssets& a) { a.Set("db/exchangers/GemsToGold.json", "/_useRadius", "far"); },
     {"db/exchangers/GemsToGold.json: /_useRadius: expected a number, got \"far\""}},
    {"UnknownPolymorphicType",
     [](const ShippedAssets& a) { a.Set("db/boosts/BagBoost.json", "/$type", "PlayerJetpackBoost"); },
     {"db/boosts/BagBoost.json: /$type: expected one of \"PlayerBagBoost\", \"PlayerFirePowerBoost\", "
      "\"PlayerMovementSpeedBoost\", \"PlayerProcessSpeedBoost\", got \"PlayerJetpackBoost\""}},
    {"SpawnIdOutOfRange",
     [](const ShippedAssets& a) { a.Set("db/safeareas/Camp.json", "/_shops/1/DbId", 2); },
     {"db/safeareas/Camp.json: /_shops/1/DbId: expected an id of ShopDb in [0, 2), got 2"}},
    {"NegativeSpawnId",
     [](const ShippedAssets& a) { a.Set("db/safeareas/Camp.json", "/_sleepPoints/0/DbId", -1); },
     {"db/safeareas/Camp.json: /_sleepPoints/0/DbId: expected an id of SleepPlaceDb in [0, 1), got -1"}},
    {"TooFewCurrencyIcons",
     [](const ShippedAssets& a) { a.Remove("db/UIDb.json", "/_currencyIcons/3"); },
     {"db/UIDb.json: /_currencyIcons: expected an array of at least 4 paths, got an array of 3 elements"}},
    {"TooFewPopups",
     [](const ShippedAssets& a) { a.Remove("db/UIDb.json", "/Data/8"); },
     {"db/UIDb.json: /Data: expected an array of at least 9 popup templates (one per PopupType)"}},
    {"OversizedSnowGrid",
     [](const ShippedAssets& a) {
         // With the border of one cell on each side, 15 by 15 becomes 17 * 17 = 289 cells, more
         // than the 256 ids a byte can hold. 14 by 14 would just fit, with 16 * 16 = 256.
         a.Set("db/UIDb.json", "/_snowMeltingSetup/Grid", nlohmann::json::array({15, 15}));
     },
     {"db/UIDb.json: /_snowMeltingSetup/Grid: expected (gx + 2) * (gy + 2) <= 256 so cell ids fit in a byte, "
      "got "
      "[15, 15] (289)"}},
    {"NarrowTallField",
     [](const ShippedAssets& a) { a.Set("db/UIDb.json", "/_snowFieldConfig/FieldWidth", 3); },
     {"db/UIDb.json: /_snowFieldConfig/FieldWidth: expected an integer >= 5 when FieldHeight is above 4, got "
      "3"}},
    {"MissingPrefab",
     [](const ShippedAssets& a) { a.Set("db/shops/GunShop.json", "/_view", "prefabs/camp/Armory.json"); },
     {"db/shops/GunShop.json: /_view: expected a prefab (a .json path in the asset folder), got "
      "\"prefabs/camp/Armory.json\" (file not found)"}},
    {"BrokenPrefab",
     [](const ShippedAssets& a) { a.Set("prefabs/camp/SleepTent.json", "/colour", "red"); },
     {"prefabs/camp/SleepTent.json: /colour: unknown key (known keys: name, active, position, rotation, "
      "scale, components, children, prefab)"}},
    // The same rules in prefabs and the scene, with the same lines.
    {"PrefabCurveKeysOutOfOrder",
     [](const ShippedAssets& a) {
         // The previous key is also at 0, so this shows that equal times are refused and not just
         // decreasing ones.
         a.Set("prefabs/ui/InGameUI.json", "/components/1/_bounceCurve/1/time", 0.0);
     },
     {"prefabs/ui/InGameUI.json: /components/1/_bounceCurve/1/time: expected a time after the previous key's "
      "0, got 0"}},
    {"PrefabWrongType",
     [](const ShippedAssets& a) {
         // Same fault and same wording as WrongType above, but in a prefab component instead of a
         // configuration file.
         a.Set("prefabs/ui/InGameUI.json", "/components/1/_bounceDuration", "far");
     },
     {"prefabs/ui/InGameUI.json: /components/1/_bounceDuration: expected a number, got \"far\""}},
    {"PrefabMisspelledField",
     [](const ShippedAssets& a) {
         // Removing the real key turns the next edit into a misspelling and not an extra key. Only
         // the unknown-key line is listed here, whereas MisspelledKey, for a configuration file,
         // also expects one for the missing key.
         a.Remove("prefabs/ui/InGameUI.json", "/components/1/_bounceDuration");
         a.Set("prefabs/ui/InGameUI.json", "/components/1/_bounceDuraton", 0.3);
     },
     {"prefabs/ui/InGameUI.json: /components/1/_bounceDuraton: unknown key (did you mean "
      "\"_bounceDuration\"?)"}},
    // One existence check: the configuration and a prefab naming the same missing file say the same.
    {"IconMissingEverywhere",
     [](const ShippedAssets& a) { a.Delete("textures/icons/Gold.png"); },
     {"db/UIDb.json: /_currencyIcons/0: expected a currency icon (a .png path in the asset folder), got "
      "\"textures/icons/Gold.png\" (file not found)",
      "prefabs/ui/InGameUI.json: /children/0/children/0/children/0/components/1/_sprite: expected a PNG "
      "image "
      "(a .png path in the asset folder), got \"textures/icons/Gold.png\" (file not found)"}},
    {"SceneColourMalformed",
     [](const ShippedAssets& a) {
         // Five hex digits fit neither accepted form, which need six or eight.
         a.Set("scenes/Game.json", "/children/0/components/0/_backgroundColor", "#9fd3f");
     },
     {"scenes/Game.json: /children/0/components/0/_backgroundColor: expected a colour \"#rrggbb\" or "
      "\"#rrggbbaa\", got \"#9fd3f\""}},
    {"SceneVectorMissingAComponent",
     [](const ShippedAssets& a) {
         // The object spelling needs every component. The expected pointer ends in /z, so the line
         // names the absent key itself and not just the vector around it.
         a.Set("scenes/Game.json", "/children/0/position", {{"x", 0}, {"y", 14}});
     },
     {"scenes/Game.json: /children/0/position/z: expected a number, but the key is missing"}},
    {"SceneUnknownEnumName",
     [](const ShippedAssets& a) { a.Set("scenes/Game.json", "/children/0/components/0/_clearFlags", "Sky"); },
     {"scenes/Game.json: /children/0/components/0/_clearFlags: expected one of "}},
    {"SceneTemplateOutsideTheFolder",
     [](const ShippedAssets& a) {
         // Builds an array holding one object with the single key prefab. The innermost braces are
         // that key and value, the next pair the object; with one pair fewer, the JSON library
         // would produce a nested array of two strings.
         a.Set("scenes/Game.json", "/children/0/children",
               nlohmann::json::array({{{"prefab", "../Coin.json"}}}));
     },
     {"scenes/Game.json: /children/0/children/0/prefab: expected a template file (a .json path in the asset "
      "folder), got \"../Coin.json\" (refused: "}},
    {"UnknownKey",
     [](const ShippedAssets& a) { a.Set("db/guns/Torch.json", "/_damage", 3); },
     {"db/guns/Torch.json: /_damage: unknown key"}},
    {"MisspelledKey",
     [](const ShippedAssets& a) {
         // The key the loader knows really ends in "l". Taking it out and adding the spelling
         // without that letter must give two lines: one for the missing key, one for the unknown
         // key with the known one as a hint.
         a.Remove("db/camera/BattleCameraSetup.json", "/_shadowDistancel");
         a.Set("db/camera/BattleCameraSetup.json", "/_shadowDistance", 30);
     },
     {"db/camera/BattleCameraSetup.json: /_shadowDistancel: expected a number, but the key is missing",
      "db/camera/BattleCameraSetup.json: /_shadowDistance: unknown key (did you mean "
      "\"_shadowDistancel\"?)"}},
    {"NegativePrice",
     [](const ShippedAssets& a) { a.Set("db/guns/Inferno.json", "/_price/Amount", -8); },
     {"db/guns/Inferno.json: /_price/Amount: expected an integer >= 0, got -8"}},
    {"ShopCaptionsMissingOrBlank",
     [](const ShippedAssets& a) {
         // Covers both ways a shop text can be unusable, an absent key and a blank value, in two
         // different files of one load.
         a.Remove("db/boosts/BagBoost.json", "/_effect");
         // Two spaces make a string that is not empty, so a plain length check would let it
         // through; the rule asks for text to show.
         a.Set("db/guns/Torch.json", "/_caption", "  ");
     },
     {"db/boosts/BagBoost.json: /_effect: expected a string, but the key is missing",
      "db/guns/Torch.json: /_caption: expected a caption (a string with text to show), got \"  \""}},
    {"KeysAreNoExchangeCurrency",
     [](const ShippedAssets& a) { a.Set("db/exchangers/GoldToGears.json", "/_to/Currency", "Keys"); },
     {"db/exchangers/GoldToGears.json: /_to/Currency: expected one of Gold (0), Gears (1), Gems (2), got "
      "\"Keys\""}},
    {"ExchangeBatchCanOvercharge",
     [](const ShippedAssets& a) { a.Set("db/exchangers/GoldToGears.json", "/_grabOnce", 3); },
     {"db/exchangers/GoldToGears.json: /_grabOnce: expected 1 when _from.Amount is above 1"}},
    {"NoSoundEffect",
     [](const ShippedAssets& a) { a.Set("db/AudioDb.json", "/SoundSfx", nlohmann::json::array()); },
     {"db/AudioDb.json: /SoundSfx: expected an array of at least 5 paths, got an empty array"}},
    // One clip per effect kind the game plays (pick-up, coins, purchase, teleport, ...).
    {"ASoundEffectWithoutClip",
     [](const ShippedAssets& a) {
         // Four clips against a minimum of five, so the array is neither empty nor of the wrong
         // type and only its length is at fault. The expected fragment ends before the part that
         // describes the value found.
         a.Set("db/AudioDb.json", "/SoundSfx",
               nlohmann::json::array({"audio/sfx/WoolShearing.ogg", "audio/sfx/GemPickup.ogg",
                                      "audio/sfx/Coins.ogg", "audio/sfx/Purchase.ogg"}));
     },
     {"db/AudioDb.json: /SoundSfx: expected an array of at least 5 paths, got "}},
    {"MissingMusicFile",
     [](const ShippedAssets& a) { a.Delete("audio/music/Camp.ogg"); },
     {"db/AudioDb.json: /BackgroundMusic/0: expected a music clip (a .ogg path in the asset folder), got "
      "\"audio/music/Camp.ogg\" (file not found)"}},
    {"OneEffectTemplate",
     [](const ShippedAssets& a) { a.Remove("db/VfxDb.json", "/_systems/1"); },
     {"db/VfxDb.json: /_systems: expected an array of at least 2 effect templates (Teleport, Sleep)"}},
    {"NoPlayer",
     [](const ShippedAssets& a) { a.Set("db/PlayerDb.json", "/Data", nlohmann::json::array()); },
     {"db/PlayerDb.json: /Data: expected an array of at least 1 player description"}},
    {"NoGun",
     [](const ShippedAssets& a) { a.Set("db/GunDb.json", "/Data", nlohmann::json::array()); },
     {"db/GunDb.json: /Data: expected an array of at least 1 entry, got an empty array"}},
    {"EntryListedTwice",
     [](const ShippedAssets& a) { a.Set("db/ExchangerDb.json", "/Data/1", "db/exchangers/GemsToGold.json"); },
     {"db/ExchangerDb.json: /Data/1: expected each entry once, got \"db/exchangers/GemsToGold.json\" again "
      "(also "
      "at /Data/0)"}},
    {"PathLeavesTheAssetFolder",
     [](const ShippedAssets& a) { a.Set("db/DbManager.json", "/_uiDb", "../UIDb.json"); },
     {"db/DbManager.json: /_uiDb: expected a UIDb asset (a .json path in the asset folder), got "
      "\"../UIDb.json\" ("}},
    {"CurveKeysOutOfOrder",
     [](const ShippedAssets& a) { a.Set("db/camera/CampCameraSetup.json", "/_shakeCurve/1/time", 0.0); },
     {"db/camera/CampCameraSetup.json: /_shakeCurve/1/time: expected a time after the previous key's 0, got "
      "0"}},
    {"ShopSellsNothing",
     [](const ShippedAssets& a) { a.Set("db/shops/BonusShop.json", "/_type", "None"); },
     {"db/shops/BonusShop.json: /_type: expected one of Guns (1), Bonuses (2), got \"None\""}},
    {"FieldOfViewOutOfRange",
     [](const ShippedAssets& a) { a.Set("db/camera/CampCameraSetup.json", "/_regularFov", 180.0); },
     {"db/camera/CampCameraSetup.json: /_regularFov: expected a field of view in (0, 180) degrees, got 180"}},
    // Records inside an entry need every key too, and say where.
    {"PlacementWithoutRotation",
     [](const ShippedAssets& a) { a.Remove("db/shops/GunShop.json", "/_uiPlacement/RootRotation"); },
     {"db/shops/GunShop.json: /_uiPlacement/RootRotation: expected a number, but the key is missing"}},
    {"PlacementNotAnObject",
     [](const ShippedAssets& a) { a.Set("db/sleeppoints/Tent.json", "/_uiPlacement", 3); },
     {"db/sleeppoints/Tent.json: /_uiPlacement: expected an object, got 3"}},
    {"ProcessVelocityAboveStickRange",
     [](const ShippedAssets& a) { a.Set("db/PlayerDb.json", "/Data/0/Params/MaxProcessVelocity", 2.0); },
     {"db/PlayerDb.json: /Data/0/Params/MaxProcessVelocity: expected a number in [0, 1], got 2"}},
    {"EveryProblemIsReported",
     [](const ShippedAssets& a) {
         // Breaks three unrelated files at once. All three lines must come from a single load, so
         // the loader has to go on after the first problem and collect the rest.
         a.Set("db/guns/Inferno.json", "/_price/Amount", -8);
         // Zero is just below the smallest accepted value, 1.
         a.Set("db/boosts/BagBoost.json", "/_extend", 0);
         // Index 3 is the fourth component, the field of view. The range is open at both ends, so
         // 0 itself is refused.
         a.Set("db/ObserveSettings.json", "/CameraOffset/3", 0);
     },
     {"db/guns/Inferno.json: /_price/Amount: expected an integer >= 0, got -8",
      "db/boosts/BagBoost.json: /_extend: expected an integer >= 1, got 0",
      "db/ObserveSettings.json: /CameraOffset/3: expected a field of view in (0, 180) degrees, got 0"}},
};

// Creates one test for each row of Cases, so a new row needs no other registration.
INSTANTIATE_TEST_SUITE_P(DbLoader, BrokenAssets, ::testing::ValuesIn(Cases), PrintCase);

}  // namespace
}  // namespace Tessel::Pellow
