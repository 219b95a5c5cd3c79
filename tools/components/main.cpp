// pellow_components: prints the reference table of every component a prefab or scene file may carry,
// with the fields it reads and the kind of value each field takes, straight from the component
// registry, then the values of the configuration entries from their Reflect. assets/COMPONENTS.md is
// this program's output; a test fails when the two differ.
//
//   pellow_components > assets/COMPONENTS.md
#include <cstdio>
#include <map>
#include <string>

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/FieldListing.h"
#include "game/GameComponents.h"
#include "game/db/CameraSetup.h"
#include "game/db/DefaultResourceExchangerDescription.h"
#include "game/db/GemsGenerationParams.h"
#include "game/db/GunDescription.h"
#include "game/db/ObserveSettings.h"
#include "game/db/PlayerBagBoost.h"
#include "game/db/PlayerFirePowerBoost.h"
#include "game/db/PlayerMovementSpeedBoost.h"
#include "game/db/PlayerProcessSpeedBoost.h"
#include "game/db/SafeAreaSetup.h"
#include "game/db/ShopDescription.h"
#include "game/db/SleepPointDescription.h"
#include "game/ui/KeyframeFieldKind.h"
#include "rendering/SceneRenderPipeline.h"

namespace {

// Plain words for the field kinds that later layers add; the listing names them by C++ type.
const std::map<std::string, std::string>& KindWords() {
    static const std::map<std::string, std::string> words = {
        {"Engine::Gfx::Handle<Engine::Gfx::MeshTag>",
         "mesh: primitive \"Cube\", \"Plane\" or \"Quad\", or \"meshes/File.glb\" (first mesh) / "
         "\"meshes/File.glb#Node\""},
        {"std::shared_ptr<Engine::Gfx::Material>", "material: a name from the material library"},
        {"Engine::Gfx::Sprite",
         "sprite: \"textures/File.png\", {\"texture\", \"rect\": [x, y, w, h], \"pivot\": [x, y]}, or null"},
        {"std::shared_ptr<Engine::AudioClip const>", "audio clip: \"audio/File.ogg\", or null"},
        {"std::shared_ptr<Tessel::Rendering::RavarUvorazavEdedu>",
         "pipeline file: \"rendering/Pipeline.json\""},
    };
    return words;
}

std::string Words(const std::string& kind) {
    std::string text = kind;
    for (const auto& [type, words] : KindWords()) {
        for (std::size_t at = text.find(type); at != std::string::npos;
             at = text.find(type, at + words.size()))
            text.replace(at, type.size(), words);
    }
    return text;
}

// Keeps a table cell on one row.
std::string Cell(const std::string& text) {
    std::string out;
    for (char c : text)
        out += c == '|' ? std::string("\\|") : std::string(1, c);
    return out;
}

void PrintRows(const Engine::FieldListing& listing) {
    if (listing.Rows.empty()) {
        std::printf("No fields.\n");
        return;
    }
    std::printf("| field | value |\n|---|---|\n");
    for (const Engine::FieldRow& row : listing.Rows)
        std::printf("| `%s` | %s |\n", row.Name.c_str(), Cell(Words(row.Kind)).c_str());
}

// The values one configuration entry reads through its Reflect; a kind of several (a boost) lists the
// common values first, as its files write them.
template <class... Parts, class T>
void PrintEntry(const char* name, T& entry) {
    std::printf("\n### %s\n\n", name);
    Engine::FieldListing listing;
    (static_cast<Parts&>(entry).Reflect(listing), ...);
    entry.Reflect(listing);
    PrintRows(listing);
}

void PrintConfiguration() {
    using namespace Tessel::Pellow;
    std::printf(
        "\n## Configuration entries\n\n"
        "The values each configuration file (`db/`) reads like a component's fields. Configuration requires "
        "every\n"
        "key; the assets, templates, media, amounts of a currency and ids it holds besides these are read by "
        "the\n"
        "loader and described in `assets/README.md`.\n");
    CameraSetup camera;
    PrintEntry("CameraSetup (`db/camera/*.json`)", camera);
    ObserveSettings observe;
    PrintEntry("ObserveSettings (`db/ObserveSettings.json`)", observe);
    GemsGenerationParams gems;
    PrintEntry("GemsGenerationParams (`UIDb._gemsGeneration`)", gems);
    DefaultResourceExchangerDescription exchanger;
    PrintEntry<ExchangerDescriptionBase>("DefaultResourceExchangerDescription (`db/exchangers/*.json`)",
                                         exchanger);
    SleepPointDescription sleep;
    PrintEntry("SleepPointDescription (`db/sleeppoints/*.json`)", sleep);
    ShopDescription shop;
    PrintEntry("ShopDescription (`db/shops/*.json`)", shop);
    GunDescription gun;
    PrintEntry("GunDescription (`db/guns/*.json`)", gun);
    SafeAreaSetup area;
    PrintEntry("SafeAreaSetup (`db/safeareas/*.json`)", area);
    PlayerBagBoost bag;
    PrintEntry<PlayerBoostBase>("PlayerBagBoost (`db/boosts/*.json`)", bag);
    PlayerFirePowerBoost fire;
    PrintEntry<PlayerBoostBase>("PlayerFirePowerBoost", fire);
    PlayerMovementSpeedBoost speed;
    PrintEntry<PlayerBoostBase>("PlayerMovementSpeedBoost", speed);
    PlayerProcessSpeedBoost process;
    PrintEntry<PlayerBoostBase>("PlayerProcessSpeedBoost", process);
}

}  // namespace

int main() {
    Tessel::Pellow::RegisterGameComponents();
    Tessel::Rendering::SceneRenderPipeline::RegisterComponent();

    std::printf(
        "# Components\n\n"
        "Every component a prefab (`prefabs/*.json`) or the scene file (`scenes/*.json`) may carry, with "
        "the\n"
        "fields it reads. A component is written as `{\"type\": \"Name\", ...fields}`; fields left out keep "
        "the\n"
        "value the code gives them, and a key the component does not read is reported as a problem.\n"
        "`a.b` is field `b` of the object in field `a`; `a[].b` is field `b` of each object in list `a`.\n\n"
        "Generated by `pellow_components` from the component registry (`build/release/tools/components/"
        "pellow_components > assets/COMPONENTS.md`); do not edit by hand.\n");
    for (const std::string& name : Engine::ComponentRegistry::Names()) {
        const Engine::ComponentType* type = Engine::ComponentRegistry::Find(name);
        std::printf("\n## %s\n\n", name.c_str());
        Engine::FieldListing listing;
        if (type && type->ListFields) type->ListFields(listing);
        PrintRows(listing);
    }
    PrintConfiguration();
    return 0;
}
