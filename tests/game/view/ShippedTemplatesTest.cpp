// The shipped content: every prefab loads, draws every part it has, and every template the
// configuration names comes out of Instantiate as a working view.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/AssetRoot.h"
#include "engine/assets/Problems.h"
#include "engine/gfx/MaterialPropertyBlock.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/MeshRenderer.h"
#include "engine/scene/PrefabLoader.h"
#include "engine/scene/Scene.h"
#include "game/db/DbLoader.h"
#include "game/db/DbManager.h"
#include "game/db/PlayerBagBoost.h"
#include "game/systems/level/LifeCycleSystem.h"
#include "game/view/ActionProgressBar.h"
#include "game/view/CircleHighlight.h"
#include "game/view/ExchangerView.h"
#include "game/view/ExchangerWorldUI.h"
#include "game/view/GunView.h"
#include "game/view/LevelConditionWorldUI.h"
#include "game/view/LevelEndTeleportView.h"
#include "game/view/PlayerResourceViewBase.h"
#include "game/view/PlayerViewBase.h"
#include "game/view/RectHighlight.h"
#include "game/view/ShopView.h"
#include "game/view/SleepPointView.h"
#include "tests/game/view/ViewTestSupport.h"

namespace Tessel::Pellow::View {
namespace {

namespace fs = std::filesystem;

// The same folder serves as the asset root set before loading and as the base of the paths
// ShippedPrefabs returns, so those paths resolve under that root.
fs::path Assets() {
    return fs::path(PELLOW_SOURCE_DIR) / "assets";
}

// Walks every subfolder and returns each .json file relative to the assets folder with forward
// slashes, such as "prefabs/a/b.json" on any platform. The directory iterator promises no order,
// so nothing may depend on which prefab comes first.
std::vector<std::string> ShippedPrefabs() {
    std::vector<std::string> paths;
    for (const auto& entry : fs::recursive_directory_iterator(Assets() / "prefabs"))
        if (entry.is_regular_file() && entry.path().extension() == ".json")
            paths.push_back(fs::relative(entry.path(), Assets()).generic_string());
    return paths;
}

// A renderer with fewer materials than sub-meshes leaves parts of its model undrawn.
void ExpectEveryPartDrawn(const Engine::GameObject& root, const std::string& path) {
    for (const Engine::Gfx::MeshRenderer* renderer :
         root.GetComponentsInChildren<Engine::Gfx::MeshRenderer>(true)) {
        const std::string where = path + ": " + renderer->GetGameObject().Name();
        const Engine::Gfx::Mesh* mesh = Engine::Gfx::Mesh::Get(renderer->GetMesh());
        if (mesh == nullptr) {
            // A renderer whose mesh is made at run time (a snow patch) still needs its material from
            // the template: nothing else gives it one, and without it the patch draws nothing.
            EXPECT_EQ(renderer->Materials.size(), 1u) << where;
            for (const auto& material : renderer->Materials)
                EXPECT_NE(material, nullptr) << where;
            continue;
        }
        // The counts must match both ways: a mesh with three sub-meshes fails with two materials
        // and also with four. The cast avoids comparing a signed count with an unsigned one.
        EXPECT_EQ(static_cast<int>(renderer->Materials.size()), mesh->SubMeshCount()) << where;
        for (const auto& material : renderer->Materials)
            EXPECT_NE(material, nullptr) << where;
    }
}

TEST(ShippedPrefabs, EveryPrefabLoadsAndDrawsAllItsParts) {
    // Set before anything is loaded, because the prefab paths are relative to this root.
    ASSERT_TRUE(Engine::AssetRoot::SetRoot(Assets()));
    Testing::ViewScene s;
    const std::vector<std::string> paths = ShippedPrefabs();
    // With an empty list the loop below would pass without having checked a single prefab.
    ASSERT_FALSE(paths.empty());
    for (const std::string& path : paths) {
        // A fresh list for each prefab, so the messages of one broken prefab are not reported
        // again for the ones after it. The checks in the loop are EXPECTs, so one failure does not
        // hide the rest.
        Engine::Problems problems;
        const Engine::GameObject* root = s.Prefabs.Load(path, problems);
        EXPECT_TRUE(problems.Empty()) << problems.ToString();
        if (root != nullptr) ExpectEveryPartDrawn(*root, path);
    }
}

// Every reference a view holds must be set and point into its own copy, not back at the template.
class RefsInside {
public:
    // Keeps the root by reference, so the checker must not outlive the copy it checks.
    RefsInside(const Engine::Transform& root, std::string owner) : _root(root), _owner(std::move(owner)) {}

    // Called by a view's Reflect with a field's name and value. Overload resolution picks the most
    // specialised Check: one for references, one for lists, and an empty one for everything else.
    template <class F>
    void Field(std::string_view name, F& field) {
        Check(name, field);
    }

private:
    template <class T>
    void Check(std::string_view name, Engine::Ref<T>& ref) {
        T* target = ref.Get();
        if (target == nullptr) {
            ADD_FAILURE() << _owner << "." << name << " is not set";
            return;
        }
        const Engine::Transform* transform;
        // A Transform is itself the node to test; any other target is asked for the transform of
        // its object.
        if constexpr (std::is_same_v<T, Engine::Transform>)
            transform = target;
        else
            transform = &target->GetTransform();
        EXPECT_TRUE(transform->IsChildOf(_root)) << _owner << "." << name << " points outside its copy";
    }
    // An empty list fails, and each item goes back through the overloads. A list of references
    // therefore has each one checked, while a list of plain values only has to be non-empty.
    template <class T>
    void Check(std::string_view name, std::vector<T>& items) {
        if (items.empty()) ADD_FAILURE() << _owner << "." << name << " is empty";
        for (T& item : items)
            Check(name, item);
    }
    // Plain values such as numbers have nothing to check, but Field must still compile for them.
    template <class T>
    void Check(std::string_view, T&) {}

    const Engine::Transform& _root;
    std::string _owner;
};

// Members are destroyed in reverse order, so Db goes before the scene and the prefab loader it was
// loaded through. Keep S declared first.
struct Configuration {
    Testing::ViewScene S;
    Engine::Problems Problems;
    std::unique_ptr<DbManager> Db;
    // A failed load does not stop the constructor; each test asserts that Db is set before using
    // it and prints Problems if it is not.
    Configuration() {
        Engine::AssetRoot::SetRoot(Assets());
        Db = DbLoader::LoadConfiguration(S.Scene, S.Prefabs, Problems);
    }

    // A live copy of the template; for a view type, the copy's view with its references checked.
    template <class T>
    T* Spawn(const TemplateRef<T>& ref) {
        SCOPED_TRACE(ref.Path);
        if (ref.Path.empty()) return nullptr;  // authored as none
        // ASSERT macros cannot be used in a function that returns a value, so failures here are
        // recorded with EXPECT and a null result tells the caller to skip its own steps.
        EXPECT_NE(ref.Get(), nullptr) << ref.Path << " lacks its " << ref.ComponentName;
        if (ref.Template() == nullptr) return nullptr;
        // The copy stands at the origin with the identity rotation (w comes first), so the
        // direction checks in the tests can use plain axes.
        Engine::GameObject& copy = S.Scene.Instantiate(*ref.Template(), glm::vec3(0), glm::quat(1, 0, 0, 0));
        if constexpr (std::is_base_of_v<Engine::Component, T>) {
            T* view = copy.GetComponent<T>();
            EXPECT_NE(view, nullptr) << ref.Path;
            if (view != nullptr) {
                RefsInside check(copy.GetTransform(), ref.Path);
                view->Reflect(check);
            }
            return view;
        } else if constexpr (std::is_same_v<T, Engine::Transform>) {
            return &copy.GetTransform();
        } else {
            return &copy;
        }
    }
    // Takes the template object directly, so it can copy entries of any type; no view is looked up
    // and no references are checked.
    void SpawnObject(const std::string& path, Engine::GameObject* model) {
        EXPECT_NE(model, nullptr) << path;
        if (model != nullptr) S.Scene.Instantiate(*model);
    }
};

// However many gems the bag boosts let the player carry, the pictured stack stays on the figure's
// back: it starts in the basket and ends within a head's height above the figure.
TEST(ShippedTemplates, TheBagStackStaysALoadOnTheBackUpToTheLargestBag) {
    Configuration c;
    ASSERT_NE(c.Db, nullptr) << c.Problems.ToString();
    // Adds up every bag boost on top of the starting capacity: a boost with quantity 3 that
    // extends by 10 adds 30. Boosts of other kinds fail the cast and add nothing.
    int capacity = Systems::LifeCycleSystem::InitialBagCapacity;
    for (const PlayerBoostBase* boost : c.Db->PlayerBoostDb().Data)
        if (const auto* bag = dynamic_cast<const PlayerBagBoost*>(boost))
            capacity += bag->Quantity() * bag->Extend();
    ASSERT_GT(capacity, Systems::LifeCycleSystem::InitialBagCapacity) << "a bag boost is shipped";

    PlayerViewBase* player = c.Spawn(c.Db->PlayerDb().Data.at(0)->View);
    ASSERT_NE(player, nullptr);
    constexpr float FigureHeight = 1.6f;
    float top = 0.0f;
    for (int slot = 0; slot < capacity; ++slot) {
        const glm::vec3 p = player->BagItemPosition(slot);
        top = std::max(top, p.y);
        // The figure faces along positive z, so a negative z lies behind it.
        EXPECT_LT(p.z, 0.0f) << "slot " << slot << " behind the figure";
        EXPECT_LT(std::abs(p.x), 0.3f) << "slot " << slot << " within the shoulders";
    }
    const Engine::Transform* basket = player->BagRoot();
    ASSERT_NE(basket, nullptr);
    EXPECT_LT(player->BagItemPosition(0).y, basket->LocalPosition().y + 0.3f)
        << "the stack starts in the basket";
    // The limit is 1.6 * 1.25 = 2.0, compared with the highest slot of the largest bag.
    EXPECT_LT(top, FigureHeight * 1.25f);
}

TEST(ShippedTemplates, EveryTemplateTheDatabasesNameMakesAWorkingView) {
    Configuration c;
    ASSERT_NE(c.Db, nullptr) << c.Problems.ToString();
    const DbManager& db = *c.Db;

    // Player with its gun: the level spawn's own sequence.
    PlayerViewBase* player = c.Spawn(db.PlayerDb().Data.at(0)->View);
    ASSERT_NE(player, nullptr);
    player->Init(70);
    Engine::Transform& camera = c.S.Scene.CreateGameObject("Camera").GetTransform();
    // Every gun is equipped on the same player in turn, so the loop also covers replacing one gun
    // with the next.
    for (const GunDescription* gun : db.GunDb().Data) {
        GunView* view = c.Spawn(gun->View());
        ASSERT_NE(view, nullptr);
        view->Init(&camera);
        player->Equip(view);
        EXPECT_EQ(view->EmitterPositions().size(), view->Emitters().size()) << gun->View().Path;
        // Fire leaves the muzzle forward, along the figure's facing.
        EXPECT_GT(player->ShootData().second.z, 0.9f) << gun->View().Path;
    }
    player->SetupFlame(false);
    player->Hide();
    player->Show();

    // The results can be ignored here, since Spawn itself reports a missing template, view or
    // reference.
    for (const ExchangerDescriptionBase* exchanger : db.ExchangerDb().Data)
        c.Spawn(exchanger->ExchangerView());
    for (const ShopDescription* shop : db.ShopDb().Data)
        c.Spawn(shop->View());
    for (const SleepPointDescription* point : db.SleepPlaceDb().Data)
        c.Spawn(point->View());

    const UIDb& ui = db.UIDb();
    c.Spawn(ui.ResourceView());
    // Spawn returns null for an entry authored as none, so the extra steps run only when there is
    // a view.
    if (ActionProgressBar* bar = c.Spawn(ui.ActionProgressBar())) bar->SwitchState(false);
    c.Spawn(ui.LevelConditionWorldUI());
    if (ExchangerWorldUI* label = c.Spawn(ui.ExchangerUI())) {
        Engine::Gfx::MaterialPropertyBlock block;
        label->Setup({0, 0, 0},
                     ExchangerUIInfo(ui.FindCurrencyTexture(Systems::CurrencyType::Gold), 3, "Gems to gold",
                                     true, true, {}),
                     block, nullptr);
        EXPECT_TRUE(label->CurrencyRenderer()->IsActiveAndEnabled());
    }
    if (LevelEndTeleportView* teleport = c.Spawn(ui.TeleportView())) {
        teleport->Init();
        // Different indices must give different places, or the generated positions would coincide.
        EXPECT_NE(teleport->GeneratePositionAndRotation(0).first,
                  teleport->GeneratePositionAndRotation(2).first);
    }
    // The list holds pointers because an initializer list cannot hold references and would
    // otherwise copy each TemplateRef.
    for (const TemplateRef<Engine::Transform>* pooled :
         {&ui.FlyingMoney(), &ui.FlyingGears(), &ui.KeyGems(), &ui.LevelEndKeyGems(), &ui.BaseGems(),
          &ui.WallModule(), &ui.WallRockModule()})
        c.Spawn(*pooled);
    for (const TemplateRef<Engine::GameObject>* object :
         {&ui.SnowArrowUI(), &ui.ActionCircleWorldUI(), &ui.SnowPiece()})
        c.Spawn(*object);
    c.SpawnObject(ui.StoreEntry().Path, ui.StoreEntry().Template());
    c.SpawnObject(ui.GunShopEntry().Path, ui.GunShopEntry().Template());
    for (const auto* popup : ui.Data)
        c.SpawnObject(popup->Path, popup->Template());
    for (const TemplateRef<Engine::GameObject>& effect : db.VfxDb().Systems())
        c.Spawn(effect);

    const ObserveSettings& observe = db.ObserveSettings();
    if (RectHighlight* highlight = c.Spawn(observe.BuildingHighlight())) {
        Engine::Gfx::MaterialPropertyBlock block;
        highlight->Setup(0.0f, block);
        EXPECT_TRUE(highlight->Renderer()->IsRenderable());
    }
    c.Spawn(observe.CircleHighlight());
    // Comes last because nothing above destroys the copies, so this one update runs with all of
    // them in the scene together.
    c.S.Scene.Update();  // one frame of every live copy: the animator, the flames, the labels
}

}  // namespace
}  // namespace Tessel::Pellow::View
