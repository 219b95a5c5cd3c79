/*
 * Reads the game's configuration from a tree of JSON files into a DbManager. LoadConfiguration
 * registers the components, opens the root file and lets ReadManager descend through the
 * databases, their entries and the prefabs and media these name. Configuration assets pass through
 * LoadAsset, which caches them by type and path, so a file named twice gives one object. Faults go
 * into one shared Problems list and reading carries on where it can, so a single run reports many
 * of them. Afterwards CheckIds tests the ids gathered on the way, and one new fault drops the
 * whole result.
 */
#include "game/db/DbLoader.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <type_traits>
#include <utility>

#include "core/db/Disposer.h"
#include "core/db/Initer.h"
#include "engine/assets/AssetRoot.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/FieldKind.h"
#include "engine/scene/PrefabLoader.h"
#include "engine/scene/Scene.h"
#include "game/GameComponents.h"
#include "game/db/DefaultResourceExchangerDescription.h"
#include "game/db/PlayerBagBoost.h"
#include "game/db/PlayerFirePowerBoost.h"
#include "game/db/PlayerMovementSpeedBoost.h"
#include "game/db/PlayerProcessSpeedBoost.h"
#include "game/systems/audio/AudioEffectType.h"
#include "game/ui/KeyframeFieldKind.h"

namespace Tessel::Pellow {

using Engine::JsonReader;
using Systems::CurrencyType;
using Systems::MutableCurrencyType;

namespace {

constexpr Engine::EnumName<CurrencyType> CurrencyNames[] = {
    {"Gold", CurrencyType::Gold},
    {"Gears", CurrencyType::Gears},
    {"Gems", CurrencyType::Gems},
    {"Keys", CurrencyType::Keys},
};
// Keys is absent here: a resource typed with MutableCurrencyType is refused if its file says
// "Keys", although the same text passes for CurrencyType.
constexpr Engine::EnumName<MutableCurrencyType> MutableCurrencyNames[] = {
    {"Gold", MutableCurrencyType::Gold},
    {"Gears", MutableCurrencyType::Gears},
    {"Gems", MutableCurrencyType::Gems},
};
// A shop sells something: None and the count marker are not shop kinds.
constexpr Engine::EnumName<Systems::ShopType> ShopTypeNames[] = {
    {"Guns", Systems::ShopType::Guns},
    {"Bonuses", Systems::ShopType::Bonuses},
};

// Tells ReadExchanger and ReadBoost which concrete class to build. They read it through the call
// operator of Fields, so Finish counts it as a known key.
constexpr std::string_view TypeKey = "$type";

// %g keeps six significant digits and drops trailing zeros, so 0.5 prints as 0.5 and 1234567 as
// 1.23457e+06. That is enough for a message, but the text should not be taken for the exact value.
// The longest result for a double is far below 32 characters.
std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// "1 path", "4 paths".
std::string Count(int count, std::string_view one, std::string_view many) {
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

// True when the value at `key` reads cleanly (its faults, if any, were reported by the reflected
// read): rules between fields check only values that were actually read.
template <class T>
bool ReadCleanly(const JsonReader& r, std::string_view key) {
    // Reads the value a second time into a throwaway list, so nothing is reported twice. If
    // _shakeDuration holds a string, for instance, the reflected read has already recorded that;
    // this returns false and the range rule is not applied to the untouched default of [0, 0].
    Engine::Problems quiet;
    T value{};
    return r.IsObject() && r.Has(key) && JsonReader(r.File(), r.Pointer(), r.Node(), quiet).Read(key, value);
}

}  // namespace

// One JSON object of a configuration file. Its values are read through the record's Reflect, as a
// prefab reads a component, with every field required; the loader reads the rest itself (assets,
// references, ids), marking each key it reads.
class DbLoader::Fields {
public:
    explicit Fields(const JsonReader& reader)
        : R(reader),
          _context(reader.File(), reader.GetProblems(), reader.Pointer()),
          _fields(_context, reader.Node()) {
        _context.SetEveryFieldRequired(true);
    }

    // Records `key` as known and returns it, so reads look like R.Read(f("_useRadius"), ...).
    std::string_view operator()(std::string_view key) {
        // A key has to pass through here, or be listed in a Reflect, before Finish runs; otherwise
        // Finish reports it as unknown even though it was read.
        _fields.Claim(key);
        return key;
    }
    // Reads every field the record lists in its Reflect (with that record's limits).
    template <class T>
    void Reflect(T& record) {
        if (R.IsObject()) record.Reflect(_fields);
    }
    // Rejects every key that was not read: a typo in a file is a fault, not a silent default.
    void Finish() const { R.RejectUnknownKeys(_fields.Claimed()); }

    // A reference, not a copy: the reader given to the constructor has to outlive this object,
    // which holds while both are locals of one read function or the reader is that function's
    // argument.
    const JsonReader& R;

private:
    // Must stay declared before _fields, which is built from it: members are constructed in
    // declaration order, whatever the initialiser list says.
    Engine::FieldReadContext _context;
    Engine::JsonFieldReader _fields;
};

// ---- Entry point --------------------------------------------------------------------------------------

DbLoader::DbLoader(Engine::Scene& scene, Engine::PrefabLoader& prefabs, Engine::Problems& problems,
                   DbManager& db)
    : _scene(scene), _prefabs(prefabs), _problems(problems), _db(db) {}

void DbLoader::RegisterComponents() {
    // The templates may carry any component of the game, so all of them must be known by name.
    RegisterGameComponents();
}

// Returns null if reading added a problem, otherwise the finished database. The loader itself is a
// local: what it built stays reachable through the DbManager, which owns the assets.
std::unique_ptr<DbManager> DbLoader::LoadConfiguration(Engine::Scene& scene, Engine::PrefabLoader& prefabs,
                                                       Engine::Problems& problems,
                                                       std::string_view rootPath) {
    RegisterComponents();
    auto db = std::make_unique<DbManager>();
    // The caller's list may already hold problems from elsewhere, so success is measured against
    // this count: 3 on entry and 3 at the end still gives a database.
    const std::size_t before = problems.Count();
    DbLoader loader(scene, prefabs, problems, *db);
    if (const auto json = Engine::LoadJsonFile(rootPath, problems)) {
        loader.ReadManager(JsonReader(std::string(rootPath), *json, problems));
        loader.CheckIds();
    }
    if (problems.Count() != before) return nullptr;
    return db;
}

// A database that cannot be read leaves its pointer null and the next one is still read, so faults
// from several of them show up in one run. Finish comes last, because a key claimed after it would
// be reported as unknown.
void DbLoader::ReadManager(const JsonReader& root) {
    Fields f(root);
    _db._uiDb = ReadAsset<UIDb>(f, "_uiDb", "a UIDb asset", [&](const JsonReader& r) { return ReadUIDb(r); });
    ReadCameraSettings(f, "_cameraSetup", _db._cameraSetup);
    _db._audioDb = ReadAsset<AudioDb>(f, "_audioDb", "an AudioDb asset",
                                      [&](const JsonReader& r) { return ReadAudioDb(r); });
    _db._playerDb = ReadAsset<PlayerDb>(f, "_playerDb", "a PlayerDb asset",
                                        [&](const JsonReader& r) { return ReadPlayerDb(r); });
    _db._exchangerDb = ReadAsset<ExchangerDb>(f, "_exchangerDb", "an ExchangerDb asset",
                                              [&](const JsonReader& r) { return ReadExchangerDb(r); });
    _db._sleepPlaceDb = ReadAsset<SleepPlaceDb>(f, "_sleepPlaceDb", "a SleepPlaceDb asset",
                                                [&](const JsonReader& r) { return ReadSleepPlaceDb(r); });
    _db._safeAreaDb = ReadAsset<SafeAreaDb>(f, "_safeAreaDb", "a SafeAreaDb asset",
                                            [&](const JsonReader& r) { return ReadSafeAreaDb(r); });
    _db._shopDb =
        ReadAsset<ShopDb>(f, "_shopDb", "a ShopDb asset", [&](const JsonReader& r) { return ReadShopDb(r); });
    _db._gunDb =
        ReadAsset<GunDb>(f, "_gunDb", "a GunDb asset", [&](const JsonReader& r) { return ReadGunDb(r); });
    _db._vfxDb =
        ReadAsset<VfxDb>(f, "_vfxDb", "a VfxDb asset", [&](const JsonReader& r) { return ReadVfxDb(r); });
    _db._playerBoostDb = ReadAsset<PlayerBoostDb>(f, "_playerBoostDb", "a PlayerBoostDb asset",
                                                  [&](const JsonReader& r) { return ReadPlayerBoostDb(r); });
    _db._observeSettings =
        ReadAsset<ObserveSettings>(f, "_observeSettings", "an ObserveSettings asset",
                                   [&](const JsonReader& r) { return ReadObserveSettings(r); });
    f.Finish();
}

// Unlike the databases, these settings sit inside the root file itself, so the node is read in
// place and fills the caller's struct instead of going through LoadAsset.
void DbLoader::ReadCameraSettings(Fields& outer, std::string_view key, CameraSettings& settings) {
    const JsonReader node = Required(outer, key, "a CameraSettings object");
    if (!node.Valid()) return;
    if (!node.IsObject()) {
        node.Problem("expected a CameraSettings object, got " + JsonReader::DescribeValue(node.Node()));
        return;
    }
    Fields f(node);
    const auto readSetup = [&](const JsonReader& r) { return ReadCameraSetup(r); };
    settings.BattleSetup = ReadAsset<CameraSetup>(f, "BattleSetup", "a CameraSetup asset", readSetup);
    settings.CampSetup = ReadAsset<CameraSetup>(f, "CampSetup", "a CameraSetup asset", readSetup);
    ReadMedia(f, "RenderPipeline", settings.RenderPipeline, "a render pipeline asset", ".json");
    ReadMedia(f, "LightRenderPipeline", settings.LightRenderPipeline, "a render pipeline asset", ".json");
    f.Reflect(settings);
    f.Finish();
}

// Camp layouts name buildings by their id in other tables, which are only complete once everything
// is read.
void DbLoader::CheckIds() {
    // Ids are positions in a table, so the valid range is 0 to count - 1: with three shops, 2
    // passes and 3 is reported. The stored file and pointer place the message at the camp layout
    // that named the id, not at the table.
    for (const IdCheck& check : _idChecks) {
        const char* name = nullptr;
        int count = 0;
        switch (check.Which) {
            case Table::Exchangers:
                // The continue leaves the switch as well and moves on to the next check. A table
                // that is null has no length to judge an id by.
                if (!_db._exchangerDb) continue;
                name = "ExchangerDb";
                count = _db._exchangerDb->Length();
                break;
            case Table::Shops:
                if (!_db._shopDb) continue;
                name = "ShopDb";
                count = _db._shopDb->Length();
                break;
            case Table::SleepPoints:
                if (!_db._sleepPlaceDb) continue;
                name = "SleepPlaceDb";
                count = _db._sleepPlaceDb->Length();
                break;
        }
        if (check.Id >= 0 && check.Id < count) continue;
        _problems.Add(check.File, check.Pointer,
                      "expected an id of " + std::string(name) + " in [0, " + std::to_string(count) +
                          "), got " + std::to_string(check.Id));
    }
}

// ---- Assets -------------------------------------------------------------------------------------------

template <class T, class Read>
T* DbLoader::LoadAsset(const JsonReader& node, std::string_view what, Read&& read) {
    // Finds or builds the object behind a path. The result is null on failure, otherwise a plain
    // pointer whose owner is the DbManager, so callers may keep it as long as the DbManager holds
    // its assets and must not delete it.
    std::string path;
    if (!node.GetAssetPath(path, {what, ".json"})) return nullptr;
    // The type is part of the key because the stored pointer has lost its own: the cast back is
    // only right for the same T that stored it. One file read as two types gives two objects.
    const auto key = std::make_pair(&typeid(T), path);
    if (auto it = _loaded.find(key); it != _loaded.end()) return static_cast<T*>(it->second);

    // Marked before reading, so a file that failed is reported once however often it is referenced.
    _loaded[key] = nullptr;
    const auto json = Engine::LoadJsonFile(path, _problems);
    if (!json) return nullptr;
    const JsonReader reader(path, *json, _problems);
    if (!reader.IsObject()) {
        reader.Problem("expected an object, got " + JsonReader::DescribeValue(reader.Node()));
        return nullptr;
    }
    std::unique_ptr<T> asset = read(reader);
    if (!asset) return nullptr;
    T* raw = asset.get();
    // The raw pointer is taken first, since the move empties asset. Wrapping it as shared_ptr<T>
    // keeps the way to destroy a T with the pointer, which lets one list own assets of unrelated
    // types.
    _db._assets.push_back(std::shared_ptr<T>(std::move(asset)));
    _loaded[key] = raw;
    return raw;
}

template <class T, class Read>
T* DbLoader::ReadAsset(Fields& f, std::string_view key, std::string_view what, Read&& read) {
    const JsonReader node = Required(f, key, std::string(what) + " (a .json path in the asset folder)");
    if (!node.Valid()) return nullptr;
    return LoadAsset<T>(node, what, std::forward<Read>(read));
}

// The order in the file is the order of data, and camp layouts name exchangers, shops and sleep
// points by that position, so reordering a list changes what their ids mean. An entry that fails
// to load is not appended.
template <class T, class Read>
void DbLoader::ReadEntries(Fields& f, std::vector<T*>& data, int minCount, std::string_view what,
                           Read&& read) {
    const JsonReader list = Required(f, "Data", "an array of entry paths");
    if (!list.Valid()) return;
    if (!list.IsArray()) {
        list.Problem("expected an array of paths, got " + JsonReader::DescribeValue(list.Node()));
        return;
    }
    // A list that is too short is reported but still read, so that faults in the entries it does
    // have come out in the same run.
    if (static_cast<int>(list.Size()) < minCount) {
        list.Problem("expected an array of at least " + Count(minCount, "entry", "entries") + ", got " +
                     JsonReader::DescribeValue(list.Node()));
    }
    // Remembers where a path was first listed. For ["a.json", "b.json", "a.json"] the element at 2
    // is refused and its message points to 0.
    std::map<std::string, std::size_t> seen;
    for (std::size_t i = 0; i < list.Size(); ++i) {
        const JsonReader element = list.At(i);
        // An entry listed twice would be numbered twice and keep only its last id.
        if (element.Node().is_string()) {
            // An element that is not a string skips this test and goes to LoadAsset, whose path
            // read deals with it.
            const std::string& path = element.Node().template get_ref<const std::string&>();
            if (auto [it, fresh] = seen.emplace(path, i); !fresh) {
                element.Problem("expected each entry once, got \"" + path + "\" again (also at " +
                                list.Pointer() + "/" + std::to_string(it->second) + ")");
                continue;
            }
        }
        if (T* entry = LoadAsset<T>(element, what, read)) data.push_back(entry);
    }
}

// Popup templates are kept in list order, one for each PopupType value; unlike in ReadEntries, the
// list is not checked for repeats, so two popup types may use the same prefab.
std::unique_ptr<UIDb> DbLoader::ReadUIDb(const JsonReader& r) {
    auto db = std::make_unique<UIDb>();
    Fields f(r);
    {
        const JsonReader list = Required(f, "Data", "an array of popup templates");
        if (list.Valid() && !list.IsArray()) {
            list.Problem("expected an array of popup templates, got " +
                         JsonReader::DescribeValue(list.Node()));
        } else if (list.Valid()) {
            if (static_cast<int>(list.Size()) < PopupTemplateCount) {
                list.Problem("expected an array of at least " + std::to_string(PopupTemplateCount) +
                             " popup templates (one per PopupType), got " +
                             JsonReader::DescribeValue(list.Node()));
            }
            for (std::size_t i = 0; i < list.Size(); ++i) {
                auto entry = std::make_unique<IndexedTemplate<UI::PopupBase>>();
                if (!ReadTemplateNode(list.At(i), *entry, "PopupBase", false)) continue;
                // The list gets the plain pointer before ownership moves to _assets on the next
                // line; the other way round entry.get() would already be null.
                db->Data.push_back(entry.get());
                _db._assets.push_back(std::shared_ptr<IndexedTemplate<UI::PopupBase>>(std::move(entry)));
            }
        }
    }
    // At least CurrencyType::Max icons are asked for, so that a currency value from 0 up to Max -
    // 1 can serve as an index.
    ReadMediaList(f, "_currencyIcons", db->_currencyIcons, "a currency icon", ".png",
                  static_cast<int>(CurrencyType::Max));
    ReadTemplate(f, "_resourceView", db->_resourceView, "PlayerResourceViewBase");
    ReadTemplate(f, "_actionProgressBar", db->_actionProgressBar, "ActionProgressBar");
    ReadTemplate(f, "_exchangerUI", db->_exchangerUI, "ExchangerWorldUI");
    // The final true allows null for the value, but the key itself still has to be there: Required
    // reports it when it is missing.
    ReadTemplate(f, "_levelConditionWorldUI", db->_levelConditionWorldUI, "LevelConditionWorldUI", true);
    ReadTemplate(f, "_progressBarPart", db->_progressBarPart, "ProgressBarPart", true);
    ReadGemsGeneration(f, "_gemsGeneration", db->_gemsGeneration);
    ReadSnowMeltingSetup(f, "_snowMeltingSetup", db->_snowMeltingSetup);
    ReadFieldConfig(f, "_snowFieldConfig", db->_snowFieldConfig);
    ReadTemplate(f, "_teleportView", db->_teleportView, "LevelEndTeleportView");
    // An empty component name means that the root may carry anything: the prefab only has to load.
    ReadTemplate(f, "_flyingMoney", db->_flyingMoney, "");
    ReadTemplate(f, "_flyingGears", db->_flyingGears, "");
    ReadTemplate(f, "_keyGems", db->_keyGems, "");
    ReadTemplate(f, "_levelEndKeyGems", db->_levelEndKeyGems, "");
    ReadTemplate(f, "_baseGems", db->_baseGems, "");
    ReadTemplate(f, "_wallModule", db->_wallModule, "");
    ReadTemplate(f, "_wallRockModule", db->_wallRockModule, "");
    ReadTemplate(f, "_snowArrowUI", db->_snowArrowUI, "");
    ReadTemplate(f, "_actionCircleWorldUI", db->_actionCircleWorldUI, "", true);
    ReadTemplate(f, "_snowPiece", db->_snowPiece, "MeshFilter");
    ReadTemplate(f, "_storeEntry", db->_storeEntry, "StoreEntry");
    ReadTemplate(f, "_gunShopEntry", db->_gunShopEntry, "GunShopEntry");
    ReadMedia(f, "_overlayTextMaterial", db->_overlayTextMaterial, "a material", ".json", true);
    ReadMedia(f, "_cutProgressBarMaterial", db->_cutProgressBarMaterial, "a material", ".json", true);
    f.Finish();
    return db;
}

std::unique_ptr<CameraSetup> DbLoader::ReadCameraSetup(const JsonReader& r) {
    auto setup = std::make_unique<CameraSetup>();
    Fields f(r);
    f.Reflect(*setup);
    if (ReadCleanly<glm::vec2>(r, "_shakeDuration")) {
        const glm::vec2 d = setup->_shakeDuration;
        // Equal bounds pass, as in [0.3, 0.3], while [0.5, 0.2] is reported. Negating the whole
        // condition also refuses NaN, for which each comparison is false.
        if (!(d.x >= 0.0f && d.x <= d.y)) {
            r.ProblemAt("_shakeDuration",
                        "expected [shortest, longest] with 0 <= shortest <= longest, got [" + Number(d.x) +
                            ", " + Number(d.y) + "]");
        }
    }
    f.Finish();
    return setup;
}

std::unique_ptr<AudioDb> DbLoader::ReadAudioDb(const JsonReader& r) {
    auto db = std::make_unique<AudioDb>();
    Fields f(r);
    // The game plays every effect kind, and a kind plays the clip at its number.
    ReadMediaList(f, "SoundSfx", db->SoundSfx, "a sound clip", ".ogg", Systems::AudioEffectTypeCount);
    ReadMediaList(f, "BackgroundMusic", db->BackgroundMusic, "a music clip", ".ogg", 1);
    f.Finish();
    return db;
}

// Player descriptions are written inline in the list instead of as paths, so they are built here
// and handed to _assets directly, without the cache.
std::unique_ptr<PlayerDb> DbLoader::ReadPlayerDb(const JsonReader& r) {
    auto db = std::make_unique<PlayerDb>();
    Fields f(r);
    const JsonReader list = Required(f, "Data", "an array of player descriptions");
    if (list.Valid() && !list.IsArray()) {
        list.Problem("expected an array of player descriptions, got " +
                     JsonReader::DescribeValue(list.Node()));
    } else if (list.Valid()) {
        if (list.Size() < 1)
            list.Problem("expected an array of at least 1 player description, got an empty array");
        for (std::size_t i = 0; i < list.Size(); ++i) {
            const JsonReader element = list.At(i);
            if (!element.IsObject()) {
                element.Problem("expected a player description object, got " +
                                JsonReader::DescribeValue(element.Node()));
                continue;
            }
            auto data = std::make_unique<PlayerData>();
            Fields e(element);
            const JsonReader params = Required(e, "Params", "a PlayerParams object");
            if (params.Valid()) {
                Fields p(params);
                ReadPositive(p, "MoveSpeed", data->Params.MoveSpeed);
                // The player's speed is the stick deflection squared, 0 to 1: a limit above 1 would never
                // open a shop, one below 0 would never let the player rest.
                params.ReadInRange(p("MaxProcessVelocity"), data->Params.MaxProcessVelocity, 0.0f, 1.0f);
                ReadNonNegative(p, "BonusSpeed", data->Params.BonusSpeed);
                p.Finish();
            }
            ReadTemplate(e, "View", data->View, "PlayerViewBase");
            e.Finish();
            // Appended even if some of its fields were refused; those faults are on the problem
            // list and make LoadConfiguration return null.
            db->Data.push_back(data.get());
            _db._assets.push_back(std::shared_ptr<PlayerData>(std::move(data)));
        }
    }
    f.Finish();
    return db;
}

std::unique_ptr<ExchangerDb> DbLoader::ReadExchangerDb(const JsonReader& r) {
    auto db = std::make_unique<ExchangerDb>();
    Fields f(r);
    // A minimum of 0 lets a game without exchangers load, provided the Data array is there; a camp
    // layout then cannot name one, because CheckIds finds an empty range.
    ReadEntries<ExchangerDescriptionBase>(f, db->Data, 0, "an exchanger description asset",
                                          [&](const JsonReader& e) { return ReadExchanger(e); });
    f.Finish();
    return db;
}

std::unique_ptr<ExchangerDescriptionBase> DbLoader::ReadExchanger(const JsonReader& r) {
    Fields f(r);
    std::string type;
    // Without a readable type there is no telling which fields belong in the file, so reading ends
    // here, before Finish could call the rest unknown.
    if (!r.Read(f(TypeKey), type)) return nullptr;
    if (type != "DefaultResourceExchangerDescription") {
        r.ProblemAt(TypeKey, "expected one of \"DefaultResourceExchangerDescription\", got \"" + type + "\"");
        return nullptr;
    }
    auto exchanger = std::make_unique<DefaultResourceExchangerDescription>();
    // Reflect is called on the static type, so the base reference makes f.Reflect(base) read the
    // common fields, and the later call on *exchanger reads those of the concrete class.
    ExchangerDescriptionBase& base = *exchanger;
    f.Reflect(base);
    ReadTemplate(f, "_exchangerView", base._exchangerView, "ExchangerView");
    // A trade takes at least one unit and pays at least one: a zero rate would trade forever for free.
    ReadResource(f, "_from", exchanger->_from, 1);
    ReadResource(f, "_to", exchanger->_to, 1);
    f.Reflect(*exchanger);
    // A step takes up to _grabOnce units but charges _from.Amount for each of them, counted against the
    // holding in single units: with lots of more than one, a batch could charge more than the player has.
    if (exchanger->_from.Amount > 1 && exchanger->_grabOnce > 1) {
        // With lots of 5 and a batch of 3, a player holding 3 units could be charged 15. Either
        // number alone may be above 1: lots of 5 taken singly pass, and so do batches of 3 with
        // lots of 1.
        r.ProblemAt("_grabOnce", "expected 1 when _from.Amount is above 1 (a batch of " +
                                     std::to_string(exchanger->_grabOnce) + " lots of " +
                                     std::to_string(exchanger->_from.Amount) +
                                     " could charge more than the player holds), got " +
                                     std::to_string(exchanger->_grabOnce));
    }
    f.Finish();
    return exchanger;
}

std::unique_ptr<SleepPlaceDb> DbLoader::ReadSleepPlaceDb(const JsonReader& r) {
    auto db = std::make_unique<SleepPlaceDb>();
    Fields f(r);
    ReadEntries<SleepPointDescription>(f, db->Data, 0, "a SleepPointDescription asset",
                                       [&](const JsonReader& e) { return ReadSleepPoint(e); });
    f.Finish();
    return db;
}

std::unique_ptr<SleepPointDescription> DbLoader::ReadSleepPoint(const JsonReader& r) {
    auto point = std::make_unique<SleepPointDescription>();
    Fields f(r);
    ReadTemplate(f, "_view", point->_view, "SleepPointView");
    f.Reflect(*point);
    f.Finish();
    return point;
}

std::unique_ptr<SafeAreaDb> DbLoader::ReadSafeAreaDb(const JsonReader& r) {
    auto db = std::make_unique<SafeAreaDb>();
    Fields f(r);
    ReadEntries<SafeAreaSetup>(f, db->Data, 1, "a SafeAreaSetup asset",
                               [&](const JsonReader& e) { return ReadSafeArea(e); });
    f.Finish();
    return db;
}

// The three spawn lists are read without looking into their tables, since those may not be loaded
// yet: ReadManager reads SafeAreaDb before ShopDb, for one. Their ids are queued for CheckIds
// instead.
std::unique_ptr<SafeAreaSetup> DbLoader::ReadSafeArea(const JsonReader& r) {
    auto area = std::make_unique<SafeAreaSetup>();
    Fields f(r);
    f.Reflect(*area);
    ReadSpawnInfos(f, "_exchangers", area->_exchangers, Table::Exchangers);
    ReadSpawnInfos(f, "_shops", area->_shops, Table::Shops);
    ReadSpawnInfos(f, "_sleepPoints", area->_sleepPoints, Table::SleepPoints);
    if (const JsonReader bridge = Required(f, "_bridgeCollider", "a RectCollider object"); bridge.Valid()) {
        Fields b(bridge);
        Systems::RectCollider& rect = area->_bridgeCollider;
        // The single & evaluates both reads. With && a bad BottomLeft would leave TopRight unread
        // and unclaimed, so its faults would go unseen and Finish would report it as an unknown
        // key.
        const bool ok =
            bridge.Read(b("BottomLeft"), rect.BottomLeft) & bridge.Read(b("TopRight"), rect.TopRight);
        if (ok && !(rect.BottomLeft.x <= rect.TopRight.x && rect.BottomLeft.y <= rect.TopRight.y)) {
            bridge.ProblemAt("TopRight", "expected a corner at or above BottomLeft on both axes, got [" +
                                             Number(rect.TopRight.x) + ", " + Number(rect.TopRight.y) + "]");
        }
        b.Finish();
    }
    if (const JsonReader camp = Required(f, "_campCollider", "a CircleCollider object"); camp.Valid()) {
        Fields c(camp);
        camp.Read(c("Position"), area->_campCollider.Position);
        ReadPositive(c, "RadiusSq", area->_campCollider.RadiusSq);
        c.Finish();
    }
    f.Finish();
    return area;
}

std::unique_ptr<ShopDb> DbLoader::ReadShopDb(const JsonReader& r) {
    auto db = std::make_unique<ShopDb>();
    Fields f(r);
    ReadEntries<ShopDescription>(f, db->Data, 0, "a ShopDescription asset",
                                 [&](const JsonReader& e) { return ReadShop(e); });
    f.Finish();
    return db;
}

std::unique_ptr<ShopDescription> DbLoader::ReadShop(const JsonReader& r) {
    auto shop = std::make_unique<ShopDescription>();
    Fields f(r);
    f.Reflect(*shop);
    r.ReadEnum(f("_type"), shop->_type, ShopTypeNames);
    ReadTemplate(f, "_view", shop->_view, "ShopView");
    f.Finish();
    return shop;
}

std::unique_ptr<GunDb> DbLoader::ReadGunDb(const JsonReader& r) {
    auto db = std::make_unique<GunDb>();
    Fields f(r);
    // Entry 0 is the gun the player starts with.
    ReadEntries<GunDescription>(f, db->Data, 1, "a GunDescription asset",
                                [&](const JsonReader& e) { return ReadGun(e); });
    f.Finish();
    return db;
}

std::unique_ptr<GunDescription> DbLoader::ReadGun(const JsonReader& r) {
    auto gun = std::make_unique<GunDescription>();
    Fields f(r);
    ReadTemplate(f, "_view", gun->_view, "GunView");
    f.Reflect(*gun);
    ReadMedia(f, "_icon", gun->_icon, "an icon", ".png");
    ReadResource(f, "_price", gun->_price, 0);
    f.Finish();
    return gun;
}

std::unique_ptr<VfxDb> DbLoader::ReadVfxDb(const JsonReader& r) {
    auto db = std::make_unique<VfxDb>();
    Fields f(r);
    const JsonReader list = Required(f, "_systems", "an array of effect templates");
    if (list.Valid() && !list.IsArray()) {
        list.Problem("expected an array of effect templates, got " + JsonReader::DescribeValue(list.Node()));
    } else if (list.Valid()) {
        // One per VfxType: Teleport and Sleep.
        if (list.Size() < 2) {
            list.Problem("expected an array of at least 2 effect templates (Teleport, Sleep), got " +
                         JsonReader::DescribeValue(list.Node()));
        }
        for (std::size_t i = 0; i < list.Size(); ++i) {
            // The reference is stored by value in the list, so nothing is handed to _assets here.
            // Position decides the effect: 0 is Teleport and 1 is Sleep.
            TemplateRef<Engine::GameObject> effect;
            if (ReadTemplateNode(list.At(i), effect, "ParticleSystem", false)) db->_systems.push_back(effect);
        }
    }
    f.Finish();
    return db;
}

std::unique_ptr<PlayerBoostDb> DbLoader::ReadPlayerBoostDb(const JsonReader& r) {
    auto db = std::make_unique<PlayerBoostDb>();
    Fields f(r);
    ReadEntries<PlayerBoostBase>(f, db->Data, 0, "a player boost asset",
                                 [&](const JsonReader& e) { return ReadBoost(e); });
    f.Finish();
    return db;
}

// Builds the boost class that $type names, then fills it in three steps: the fields shared by all
// boosts, the icon and price, and last the fields of its own class.
std::unique_ptr<PlayerBoostBase> DbLoader::ReadBoost(const JsonReader& r) {
    Fields f(r);
    std::string type;
    if (!r.Read(f(TypeKey), type)) return nullptr;
    std::unique_ptr<PlayerBoostBase> boost;
    // Each kind's own fields follow the common ones, as in the file.
    std::function<void()> readOwn;
    if (type == "PlayerBagBoost") {
        // boost owns the object from the next line on; kind only keeps the concrete type, which
        // the base pointer loses and Reflect needs.
        auto* kind = new PlayerBagBoost();
        boost.reset(kind);
        // kind is captured by value because it goes out of scope with this branch, while readOwn
        // runs after it. f may be captured by reference, since it lives until the function
        // returns.
        readOwn = [&, kind] { f.Reflect(*kind); };
    } else if (type == "PlayerFirePowerBoost") {
        auto* kind = new PlayerFirePowerBoost();
        boost.reset(kind);
        readOwn = [&, kind] { f.Reflect(*kind); };
    } else if (type == "PlayerMovementSpeedBoost") {
        auto* kind = new PlayerMovementSpeedBoost();
        boost.reset(kind);
        readOwn = [&, kind] { f.Reflect(*kind); };
    } else if (type == "PlayerProcessSpeedBoost") {
        auto* kind = new PlayerProcessSpeedBoost();
        boost.reset(kind);
        readOwn = [&, kind] { f.Reflect(*kind); };
    } else {
        r.ProblemAt(
            TypeKey,
            "expected one of \"PlayerBagBoost\", \"PlayerFirePowerBoost\", \"PlayerMovementSpeedBoost\", "
            "\"PlayerProcessSpeedBoost\", got \"" +
                type + "\"");
        return nullptr;
    }
    PlayerBoostBase& base = *boost;
    f.Reflect(base);
    ReadMedia(f, "_icon", base._icon, "an icon", ".png");
    ReadResource(f, "Price", base.Price, 0);
    readOwn();
    f.Finish();
    return boost;
}

std::unique_ptr<ObserveSettings> DbLoader::ReadObserveSettings(const JsonReader& r) {
    auto settings = std::make_unique<ObserveSettings>();
    Fields f(r);
    f.Reflect(*settings);
    if (ReadCleanly<glm::vec4>(r, "CameraOffset")) {
        // The w component carries the field of view, so it gets a check of its own; both ends, 0
        // and 180, are refused.
        const float fov = settings->CameraOffset.w;
        if (!(fov > 0.0f && fov < 180.0f)) {
            // Written as an array, the field of view is its fourth element; as an object, its "w".
            const JsonReader offset = r.Child("CameraOffset");
            (offset.IsArray() ? offset.At(3) : offset.Child("w"))
                .Problem("expected a field of view in (0, 180) degrees, got " + Number(fov));
        }
    }
    ReadTemplate(f, "_circleHighlight", settings->_circleHighlight, "CircleHighlight");
    ReadTemplate(f, "_buildingHighlight", settings->_buildingHighlight, "RectHighlight");
    f.Finish();
    return settings;
}

// ---- Records ------------------------------------------------------------------------------------------

void DbLoader::ReadGemsGeneration(Fields& outer, std::string_view key, GemsGenerationParams& params) {
    const JsonReader r = Required(outer, key, "an object");
    if (!r.Valid()) return;
    Fields f(r);
    f.Reflect(params);
    if (ReadCleanly<glm::vec2>(r, "Radius") &&
        !(params.Radius.x >= 0.0f && params.Radius.x <= params.Radius.y)) {
        r.ProblemAt("Radius", "expected [inner, outer] with 0 <= inner <= outer, got [" +
                                  Number(params.Radius.x) + ", " + Number(params.Radius.y) + "]");
    }
    f.Finish();
}

// Two limits here follow from how the patch is stored: one byte for a cell id and 16 bits for a
// vertex index. A GridResolution of 256 gives 256 x 256 = 65536 vertices, numbered 0 to 65535, the
// last value that 16 bits hold.
void DbLoader::ReadSnowMeltingSetup(Fields& outer, std::string_view key, Systems::SnowMeltingSetup& setup) {
    const JsonReader r = Required(outer, key, "an object");
    if (!r.Valid()) return;
    Fields f(r);
    if (r.Read(f("Grid"), setup.Grid)) {
        // The ring adds one cell on each side, hence gx + 2 and gy + 2. A 14 x 14 grid gives 16 x
        // 16 = 256 ids and just fits; 15 x 14 gives 17 x 16 = 272 and is refused.
        const glm::ivec2 g = setup.Grid;
        const std::string got = "[" + std::to_string(g.x) + ", " + std::to_string(g.y) + "]";
        // The vertex weights divide by gx - 1, and every cell id of a patch and its ring is one byte.
        if (g.x < 2 || g.y < 2) {
            r.ProblemAt("Grid", "expected at least 2 snow cells along each axis, got " + got);
        } else if ((g.x + 2) * (g.y + 2) > Systems::SnowMeltingSetup::MaxCellIds) {
            r.ProblemAt("Grid", "expected (gx + 2) * (gy + 2) <= 256 so cell ids fit in a byte, got " + got +
                                    " (" + std::to_string((g.x + 2) * (g.y + 2)) + ")");
        }
    }
    if (r.Read(f("Height"), setup.Height) && !(setup.Height.x < setup.Height.y)) {
        r.ProblemAt("Height", "expected [ground, snow] with the snow above the ground, got [" +
                                  Number(setup.Height.x) + ", " + Number(setup.Height.y) + "]");
    }
    if (r.Read(f("Size"), setup.Size) && !(setup.Size.x > 0.0f && setup.Size.y > 0.0f)) {
        r.ProblemAt("Size", "expected a patch size above 0 on both axes, got [" + Number(setup.Size.x) +
                                ", " + Number(setup.Size.y) + "]");
    }
    // The patch mesh has 16-bit indices: at most 256 x 256 vertices.
    r.ReadInRange(f("GridResolution"), setup.GridResolution, 2, 256);
    f.Finish();
}

void DbLoader::ReadFieldConfig(Fields& outer, std::string_view key, UIDb::FieldGenerationConfig& config) {
    const JsonReader r = Required(outer, key, "an object");
    if (!r.Valid()) return;
    Fields f(r);
    // Both reads are kept in variables so that each runs and reports on its own; the rule that
    // joins them applies only if both gave a value.
    const bool width = r.ReadAtLeast(f("FieldWidth"), config.FieldWidth, 1);
    const bool height = r.ReadAtLeast(f("FieldHeight"), config.FieldHeight, 1);
    // Above a height of 4 the generator walks inside a one-cell border: narrower than 5 leaves no room.
    if (width && height && config.FieldHeight > 4 && config.FieldWidth < 5) {
        // A field 4 wide and 10 high is refused, while 4 wide and 4 high passes. With the one-cell
        // border, a width of 5 leaves 3 inner columns.
        r.ProblemAt("FieldWidth", "expected an integer >= 5 when FieldHeight is above 4, got " +
                                      std::to_string(config.FieldWidth));
    }
    r.ReadInRange(f("FillAmount"), config.FillAmount, 0.0f, 1.0f);
    r.ReadAtLeast(f("Iterations"), config.Iterations, 0);
    if (const JsonReader walkers = Required(f, "WalkerParams", "a WalkerParams object"); walkers.Valid()) {
        Fields w(walkers);
        walkers.ReadAtLeast(w("MaxWalkers"), config.WalkerParams.MaxWalkers, 1);
        walkers.ReadInRange(w("SpawnChance"), config.WalkerParams.SpawnChance, 0.0f, 1.0f);
        walkers.ReadInRange(w("ChangeDirectionChance"), config.WalkerParams.ChangeDirectionChance, 0.0f,
                            1.0f);
        walkers.ReadInRange(w("DieChance"), config.WalkerParams.DieChance, 0.0f, 1.0f);
        w.Finish();
    }
    f.Finish();
}

void DbLoader::ReadPlacement(Fields& outer, std::string_view key, ExchangerUIPlacement& placement) {
    const JsonReader r = Required(outer, key, "an object");
    if (!r.Valid()) return;
    Fields f(r);
    f.Reflect(placement);
    f.Finish();
}

// An element is appended even when its id or position could not be read, as the recorded fault
// already rules the result out. A repeated id is accepted, so one table entry may be placed at
// several positions.
void DbLoader::ReadSpawnInfos(Fields& outer, std::string_view key, std::vector<SafeAreaSpawnInfo>& infos,
                              Table which) {
    outer.R.ForEach(outer(key), [&](JsonReader& element, int) {
        Fields f(element);
        SafeAreaSpawnInfo info;
        // Only an id that was read is queued, so a bad DbId gives one message and not a second
        // from CheckIds. File and pointer go along because this reader is gone by then.
        if (element.Read(f("DbId"), info.DbId))
            _idChecks.push_back({element.File(), element.PointerTo("DbId"), info.DbId, which});
        element.Read(f("Position"), info.Position);
        f.Finish();
        infos.push_back(info);
    });
}

template <class E>
void DbLoader::ReadResource(Fields& outer, std::string_view key, Systems::SerializedResource<E>& resource,
                            int minAmount) {
    const JsonReader r = Required(outer, key, "an object");
    if (!r.Valid()) return;
    Fields f(r);
    r.ReadAtLeast(f("Amount"), resource.Amount, minAmount);
    // Each enum has its own name table, and the branch that does not fit E is dropped at compile
    // time; with a plain if, both would have to compile for either enum.
    if constexpr (std::is_same_v<E, MutableCurrencyType>) {
        r.ReadEnum(f("Currency"), resource.Currency, MutableCurrencyNames);
    } else {
        r.ReadEnum(f("Currency"), resource.Currency, CurrencyNames);
    }
    f.Finish();
}

// ---- References ---------------------------------------------------------------------------------------

template <class T>
bool DbLoader::ReadTemplateNode(const JsonReader& node, TemplateRef<T>& ref, std::string_view component,
                                bool nullable) {
    ref.ComponentName = std::string(component);
    if (!node.GetAssetPath(ref.Path, {"a prefab", ".json", nullable})) return false;
    // This is success with an empty Object: whoever uses a template that may be null has to test
    // for it.
    if (ref.Path.empty()) return true;  // authored as null
    // The prefab reports its own faults under its own name.
    Engine::GameObject* root = _prefabs.Load(ref.Path, _problems);
    if (root == nullptr) return false;
    if (!component.empty()) {
        // A name that is not in the registry skips the root check, so the components have to be
        // registered before loading, as LoadConfiguration does.
        if (const Engine::ComponentType* type = Engine::ComponentRegistry::Find(component)) {
            bool found = false;
            // Types are compared by address, so the root needs the very type that the registry
            // returned for the name; a component that reports another type does not count, even if
            // its class derives from the named one.
            for (int i = 0; i < root->ComponentCount() && !found; ++i)
                found = &root->GetComponentAt(i)->Type() == type;
            if (!found) {
                node.Problem("expected a prefab whose root carries a " + std::string(component) +
                             " component, got \"" + ref.Path + "\" without one");
                return false;
            }
        }
    }
    ref.Object = Engine::Ref<Engine::GameObject>(root);
    return true;
}

template <class T>
void DbLoader::ReadTemplate(Fields& f, std::string_view key, TemplateRef<T>& ref, std::string_view component,
                            bool nullable) {
    const JsonReader node = Required(f, key, "a prefab (a .json path in the asset folder)");
    ReadTemplateNode(node, ref, component, nullable);
}

template <class T>
void DbLoader::ReadMedia(Fields& f, std::string_view key, AssetRef<T>& ref, std::string_view what,
                         std::string_view extension, bool nullable) {
    const JsonReader node = Required(f, key, std::string(what) + " (a " + std::string(extension) + " path)");
    node.GetAssetPath(ref.Path, {what, extension, nullable});
}

template <class T>
void DbLoader::ReadMediaList(Fields& f, std::string_view key, std::vector<AssetRef<T>>& refs,
                             std::string_view what, std::string_view extension, int minCount) {
    const JsonReader list = Required(f, key, "an array of paths");
    if (!list.Valid()) return;
    if (!list.IsArray()) {
        list.Problem("expected an array of paths, got " + JsonReader::DescribeValue(list.Node()));
        return;
    }
    if (static_cast<int>(list.Size()) < minCount) {
        list.Problem("expected an array of at least " + Count(minCount, "path", "paths") + ", got " +
                     JsonReader::DescribeValue(list.Node()));
    }
    // Paths keep their order, since a sound effect is found by its position, and repeats are
    // allowed, unlike in ReadEntries: two effects may share one clip.
    for (std::size_t i = 0; i < list.Size(); ++i) {
        AssetRef<T> ref;
        if (list.At(i).GetAssetPath(ref.Path, {what, extension})) refs.push_back(ref);
    }
}

// Marks the key as read and gives back its node, which callers test with Valid() where they need
// to stop. A missing key is reported here, so they add no message of their own. If the parent is
// not an object, no missing-key message is added, as it would be repeated for each key.
JsonReader DbLoader::Required(Fields& f, std::string_view key, std::string_view what) {
    if (f.R.IsObject() && !f.R.Has(key))
        f.R.ProblemAt(key, "expected " + std::string(what) + ", but the key is missing");
    return f.R.OptionalChild(f(key));
}

// ---- Numbers ------------------------------------------------------------------------------------------

void DbLoader::ReadPositive(Fields& f, std::string_view key, float& value) {
    // Read into a local first, so a refused number leaves value at its default. The negated
    // comparison turns away 0, negatives and NaN.
    float read = 0.0f;
    if (!f.R.Read(f(key), read)) return;
    if (!(read > 0.0f)) {
        f.R.ProblemAt(key, "expected a number > 0, got " + Number(read));
        return;
    }
    value = read;
}

void DbLoader::ReadNonNegative(Fields& f, std::string_view key, float& value) {
    f.R.ReadAtLeast(f(key), value, 0.0f);
}

}  // namespace Tessel::Pellow
