// Loads the configuration root and every asset it refers to from assets/db/, checks everything the
// game relies on, and reports every fault (not just the first) as one line
// `file: /json/pointer: expected ...`. Nothing is defaulted: a key the code needs must be written, and a
// key the code does not know is a fault too. The file format is documented in assets/README.md.
// An entry's plain values are the fields its Reflect lists (with their limits), read by the same field
// kinds as prefabs; this loader reads the rest: the asset cache, references to templates and media,
// amounts of a currency, ids into other tables, and the rules between two fields.
//
// Usage (the host, before the root component is created):
//   Engine::Problems problems;
//   auto db = Tessel::Pellow::DbLoader::LoadConfiguration(scene, prefabs, problems);
//   if (!db) Engine::ExitWithProblems(problems);   // exit code 2
// Templates are loaded through `prefabs` into `scene`, which must outlive the returned manager.
// Reads go through Engine::AssetRoot, which must point at the asset folder.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/assets/JsonReader.h"
#include "engine/assets/Problems.h"
#include "game/db/DbManager.h"

namespace Engine {
class PrefabLoader;
class Scene;
}  // namespace Engine

namespace Tessel::Pellow {

class DbLoader {
public:
    static constexpr std::string_view RootPath = "db/DbManager.json";
    // The popup templates the UI database holds at least: one per PopupType, Loading to GunShop.
    static constexpr int PopupTemplateCount = 9;

    // The loaded manager (not yet initialised), or nullptr when any problem was found; the problems
    // are appended to `problems`.
    static std::unique_ptr<DbManager> LoadConfiguration(Engine::Scene& scene, Engine::PrefabLoader& prefabs,
                                                        Engine::Problems& problems,
                                                        std::string_view rootPath = RootPath);

    // Registers every component the configuration's templates may carry (the engine's, the core
    // library's and the game's). LoadConfiguration calls it; calling it again does nothing.
    static void RegisterComponents();

private:
    // One JSON object: its reflected values, and the keys the loader reads itself, so the unknown ones
    // can be rejected.
    class Fields;
    enum class Table { Exchangers, Shops, SleepPoints };
    struct IdCheck {
        std::string File;
        std::string Pointer;
        int Id;
        Table Which;
    };

    DbLoader(Engine::Scene& scene, Engine::PrefabLoader& prefabs, Engine::Problems& problems, DbManager& db);

    void ReadManager(const Engine::JsonReader& root);
    void ReadCameraSettings(Fields& f, std::string_view key, CameraSettings& settings);
    void CheckIds();

    // Assets: a path to a JSON file of their own, read once and shared.
    template <class T, class Read>
    T* LoadAsset(const Engine::JsonReader& node, std::string_view what, Read&& read);
    template <class T, class Read>
    T* ReadAsset(Fields& f, std::string_view key, std::string_view what, Read&& read);
    // A table's "Data": one asset path per entry, each entry once.
    template <class T, class Read>
    void ReadEntries(Fields& f, std::vector<T*>& data, int minCount, std::string_view what, Read&& read);

    std::unique_ptr<UIDb> ReadUIDb(const Engine::JsonReader& r);
    std::unique_ptr<CameraSetup> ReadCameraSetup(const Engine::JsonReader& r);
    std::unique_ptr<AudioDb> ReadAudioDb(const Engine::JsonReader& r);
    std::unique_ptr<PlayerDb> ReadPlayerDb(const Engine::JsonReader& r);
    std::unique_ptr<ExchangerDb> ReadExchangerDb(const Engine::JsonReader& r);
    std::unique_ptr<ExchangerDescriptionBase> ReadExchanger(const Engine::JsonReader& r);
    std::unique_ptr<SleepPlaceDb> ReadSleepPlaceDb(const Engine::JsonReader& r);
    std::unique_ptr<SleepPointDescription> ReadSleepPoint(const Engine::JsonReader& r);
    std::unique_ptr<SafeAreaDb> ReadSafeAreaDb(const Engine::JsonReader& r);
    std::unique_ptr<SafeAreaSetup> ReadSafeArea(const Engine::JsonReader& r);
    std::unique_ptr<ShopDb> ReadShopDb(const Engine::JsonReader& r);
    std::unique_ptr<ShopDescription> ReadShop(const Engine::JsonReader& r);
    std::unique_ptr<GunDb> ReadGunDb(const Engine::JsonReader& r);
    std::unique_ptr<GunDescription> ReadGun(const Engine::JsonReader& r);
    std::unique_ptr<VfxDb> ReadVfxDb(const Engine::JsonReader& r);
    std::unique_ptr<PlayerBoostDb> ReadPlayerBoostDb(const Engine::JsonReader& r);
    std::unique_ptr<PlayerBoostBase> ReadBoost(const Engine::JsonReader& r);
    std::unique_ptr<ObserveSettings> ReadObserveSettings(const Engine::JsonReader& r);

    // Records stored inside an asset.
    void ReadGemsGeneration(Fields& f, std::string_view key, GemsGenerationParams& params);
    void ReadSnowMeltingSetup(Fields& f, std::string_view key, Systems::SnowMeltingSetup& setup);
    void ReadFieldConfig(Fields& f, std::string_view key, UIDb::FieldGenerationConfig& config);
    void ReadPlacement(Fields& f, std::string_view key, ExchangerUIPlacement& placement);
    void ReadSpawnInfos(Fields& f, std::string_view key, std::vector<SafeAreaSpawnInfo>& infos, Table which);
    template <class E>
    void ReadResource(Fields& f, std::string_view key, Systems::SerializedResource<E>& resource,
                      int minAmount);

    // References: a template (prefab file) or a media file, each checked to exist.
    template <class T>
    void ReadTemplate(Fields& f, std::string_view key, TemplateRef<T>& ref, std::string_view component,
                      bool nullable = false);
    template <class T>
    bool ReadTemplateNode(const Engine::JsonReader& node, TemplateRef<T>& ref, std::string_view component,
                          bool nullable);
    template <class T>
    void ReadMedia(Fields& f, std::string_view key, AssetRef<T>& ref, std::string_view what,
                   std::string_view extension, bool nullable = false);
    template <class T>
    void ReadMediaList(Fields& f, std::string_view key, std::vector<AssetRef<T>>& refs, std::string_view what,
                       std::string_view extension, int minCount);

    // The cursor at a key the code needs; an absent key is reported as "expected <what>, but the key is
    // missing" and gives an empty cursor that reads quietly.
    Engine::JsonReader Required(Fields& f, std::string_view key, std::string_view what);

    // Numbers with the ranges the code relies on.
    void ReadPositive(Fields& f, std::string_view key, float& value);
    void ReadNonNegative(Fields& f, std::string_view key, float& value);

    Engine::Scene& _scene;
    Engine::PrefabLoader& _prefabs;
    Engine::Problems& _problems;
    DbManager& _db;
    // Loaded assets by type and path, so an asset referenced twice is one object.
    std::map<std::pair<const std::type_info*, std::string>, void*> _loaded;
    std::vector<IdCheck> _idChecks;
};

}  // namespace Tessel::Pellow
