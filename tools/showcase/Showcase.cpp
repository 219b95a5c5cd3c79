#include "tools/showcase/Showcase.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "app/headless/HeadlessCamera.h"
#include "core/pools/EnginePoolAllocatorHelper.h"
#include "core/pools/EnginePoolImpostorAllocator.h"
#include "engine/base/Time.h"
#include "engine/fx/FluidFlame.h"
#include "engine/gfx/Camera.h"
#include "engine/math/MathUtil.h"
#include "engine/scene/GameObject.h"
#include "game/GlobalState.h"
#include "game/db/DbManager.h"
#include "game/db/PlayerBagBoost.h"
#include "game/events/AddResourcesEvent.h"
#include "game/events/SpawnNextLevelEvent.h"
#include "game/events/UIJoystickInputEvent.h"
#include "game/events/UIPopupActionEvent.h"
#include "game/events/UIStoreCloseEvent.h"
#include "game/framework/ChannelBus.h"
#include "game/systems/level/LevelBuilder.h"
#include "game/systems/level/LifeCycleSystem.h"
#include "game/systems/pools/PoolKeys.h"
#include "game/systems/pools/PooledTransforms.h"
#include "game/systems/snow/SnowMeltingSystem.h"
#include "game/view/ActionProgressBar.h"
#include "game/view/ExchangerView.h"
#include "game/view/GunView.h"
#include "game/view/LevelEndTeleportView.h"
#include "game/view/PlayerViewBase.h"
#include "game/view/RectHighlight.h"
#include "game/view/ShopView.h"
#include "game/view/SleepPointView.h"

namespace Tessel::Pellow::Tools {
namespace {

using Framework::ChannelBus;
using UI::PopupAction;
using UI::PopupType;

constexpr float Step = 1.0f / 60.0f;
constexpr glm::vec3 Up{0.0f, 1.0f, 0.0f};
// Flame and pose are wound up on their own clocks for this long before a gun picture: long enough for
// the fire to reach its full length and the arms to settle in the aim.
constexpr int GunWarmUpSteps = 75;
// The smallest loot point that reads as a heap in a picture.
constexpr int MinHeapSize = 8;
// The staged melt: fire lines from this far before the heap, over this fan, in this many steps a side.
constexpr float HeapStandOff = 3.0f;
constexpr float HeapFanHalfAngle = 38.0f;
constexpr int HeapFanSteps = 10;

glm::vec2 Ground(glm::vec3 p) {
    return {p.x, p.z};
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string SizeSuffix(glm::ivec2 size) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "-%dx%d", size.x, size.y);
    return suffix;
}

}  // namespace

Showcase::Showcase(Engine::Scene& scene, GameBootstrap& game, ShowcaseOptions options)
    : _scene(scene), _game(game), _options(std::move(options)), _host(scene) {}

bool Showcase::Run() {
    _game.Start();
    if (!ShootStartScreens()) return false;
    if (!WarmUp()) return false;
    if (!ShootWorld()) return false;
    for (const glm::ivec2 size : {glm::ivec2(360, 640), glm::ivec2(1080, 1920)})
        if (!ShootScreens(size) || !ShootPlayerScreens(size)) return false;
    return true;
}

bool Showcase::WarmUp() {
    // The first frames build level 0 and fly the camera over it; pictures start once play has begun
    // and the camera has settled behind the player.
    for (int i = 0; i < 600; ++i) {
        Frames(1);
        const GlobalState* state = _game.State();
        if (state != nullptr && state->Phase == GamePhase::BattleProgress && i > 30) break;
    }
    const GlobalState* state = _game.State();
    if (state == nullptr || state->Phase != GamePhase::BattleProgress ||
        !state->LevelViewState.PlayerView.Get() || !state->Camera().Get()) {
        std::fprintf(stderr, "pellow_showcase: the level did not start\n");
        return false;
    }
    Frames(30);
    return true;
}

void Showcase::Frames(int count, glm::vec2 direction) {
    for (int i = 0; i < count; ++i) {
        if (direction != glm::vec2(0.0f))
            ChannelBus<Events::UIJoystickInputEvent>::Channel += Events::UIJoystickInputEvent{direction};
        _host.RunFrame();
    }
}

void Showcase::Aim(glm::vec3 position, glm::vec3 target, float fieldOfView) {
    Engine::Gfx::Camera* camera = _game.State()->Camera().Get();
    camera->GetTransform().SetPositionAndRotation(position,
                                                  Engine::Math::LookRotation(target - position, Up));
    camera->FieldOfView = fieldOfView;
}

void Showcase::RestoreCamera() {
    // The follow camera glides from where it stands; putting it back first keeps the next frames
    // looking as if no picture had been taken.
    Engine::Gfx::Camera* camera = _game.State()->Camera().Get();
    camera->GetTransform().SetPositionAndRotation(_cameraPosition, _cameraRotation);
    camera->FieldOfView = _cameraFieldOfView;
}

void Showcase::ShowScreens(bool visible) {
    if (Engine::Transform* canvas = _game.State()->CanvasRoot().Get())
        canvas->GetGameObject().SetActive(visible);
}

bool Showcase::Shoot(const std::string& name) {
    const std::string path = (std::filesystem::path(_options.OutDir) / name).string();
    if (_camera == nullptr || !_camera->Shoot(path)) {
        std::fprintf(stderr, "pellow_showcase: could not write %s\n", path.c_str());
        return false;
    }
    _written.push_back(path);
    return true;
}

bool Showcase::ShootWorld() {
    Engine::Gfx::Camera::SetScreenSize(_options.Size);
    App::HeadlessCamera camera;
    if (!camera.Open(_game, _options.Size, _options.Quality)) return false;
    _camera = &camera;
    GlobalState& state = *_game.State();
    const auto remember = [&] {
        const Engine::Gfx::Camera* scene = state.Camera().Get();
        _cameraPosition = scene->GetTransform().Position();
        _cameraRotation = scene->GetTransform().Rotation();
        _cameraFieldOfView = scene->FieldOfView;
    };
    remember();
    ShowScreens(false);
    bool ok = true;

    StageCamp();
    ok = ok && Shoot("camp.png");
    StageHighlights();
    ok = ok && Shoot("camp-highlights.png");
    FreeHighlights();

    const GunDb& guns = state.DbManager().GunDb();
    for (int id = 0; ok && id < static_cast<int>(guns.Data.size()); ++id) {
        StageGun(id);
        const Engine::GameObject* model = guns.Data[static_cast<size_t>(id)]->View().Template();
        ok = Shoot("gun-" + Lower(model != nullptr ? model->Name() : std::to_string(id)) + ".png");
    }
    RestoreStartingGun();

    StageTeleport();
    ok = ok && Shoot("teleport-keys.png");
    if (View::LevelEndTeleportView* teleport = state.LevelViewState.TeleportView.Get())
        teleport->ReleaseKeys();
    RestoreCamera();

    StageHeap();
    ok = ok && Shoot("gem-heap.png");
    RestoreCamera();

    ShowScreens(true);
    StageFullBag();
    ok = ok && Shoot("full-bag.png");
    RestoreCamera();
    EmptyBag();

    WalkIntoField();
    ok = ok && ShootFlyOver();
    remember();
    ShowScreens(false);
    ok = ok && Shoot("field.png");
    ok = ok && ShootFieldSizes();

    ShowScreens(true);

    _camera = nullptr;
    return ok;
}

void Showcase::StageCamp() {
    const GlobalState& state = *_game.State();
    // Frame every building of the camp: the exchangers at the back, the shops at the sides and the
    // tent at the front, with their labels lying on the ground before them.
    glm::vec3 lo(1e9f), hi(-1e9f);
    const auto extend = [&](const Engine::Transform& t) {
        lo = glm::min(lo, t.Position());
        hi = glm::max(hi, t.Position());
    };
    const Systems::LevelViewState& view = state.LevelViewState;
    for (const auto& v : view.ExchangerViews)
        if (v.Get()) extend(v->GetTransform());
    for (const auto& v : view.ShopViews)
        if (v.Get()) extend(v->GetTransform());
    for (const auto& v : view.SleepPointViews)
        if (v.Get()) extend(v->GetTransform());
    const glm::vec3 centre = (lo + hi) * 0.5f;
    Aim(centre + glm::vec3(0.0f, 24.0f, -19.0f), centre + glm::vec3(0.0f, 0.0f, 0.6f), 50.0f);
}

void Showcase::StageHighlights() {
    GlobalState& state = *_game.State();
    const TemplateRef<View::RectHighlight>& model = state.DbManager().ObserveSettings().BuildingHighlight();
    if (model.Template() == nullptr) return;
    // What the fly-over lays around each exchanger, at the height of its pulse.
    for (const auto& exchanger : state.LevelViewState.ExchangerViews) {
        if (!exchanger.Get()) continue;
        const glm::vec3 p = exchanger->GetTransform().Position();
        Engine::GameObject& copy = _scene.Instantiate(*model.Template(), glm::vec3(p.x, 0.0f, p.z),
                                                      glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        if (auto* highlight = copy.GetComponent<View::RectHighlight>()) {
            highlight->Setup(0.5f, state.ObserveState.PropertyBlock);
            _highlights.push_back(&copy);
        }
    }
    // And the bar of a trade under way over the player, a little over half done.
    Systems::LevelViewState& view = state.LevelViewState;
    if (View::ActionProgressBar* bar = view.ActionProgressBar.Get()) {
        bar->SwitchState(true);
        bar->Refresh(state.BattleState.ActivePlayerPtr().Position, 0.6f, view.DefaultBlock);
    }
}

void Showcase::FreeHighlights() {
    if (View::ActionProgressBar* bar = _game.State()->LevelViewState.ActionProgressBar.Get())
        bar->SwitchState(false);
    for (Engine::GameObject* highlight : _highlights)
        _scene.Destroy(highlight);
    _highlights.clear();
    _scene.FlushDestroyed();
}

void Showcase::StageGun(int gunId) {
    GlobalState& state = *_game.State();
    View::PlayerViewBase* player = state.LevelViewState.PlayerView.Get();
    const GunDescription* description = state.DbManager().GunDb().Find(gunId);
    Engine::Gfx::Camera* camera = state.Camera().Get();
    if (player == nullptr || description == nullptr || description->View().Template() == nullptr) return;

    auto& gun = _scene.Instantiate(*description->View().Template(), glm::vec3(0.0f),
                                   glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    View::GunView* view = gun.GetComponent<View::GunView>();
    if (view == nullptr) return;
    view->Init(&camera->GetTransform());
    player->Equip(view);
    _scene.FlushDestroyed();  // the gun it replaced goes now, not at the end of a frame

    // A three-quarter view from in front and to the right of the figure, low enough to see the
    // muzzle and the fire leave it.
    const Engine::Transform& figure = player->GetTransform();
    const glm::vec3 forward = figure.Rotation() * glm::vec3(0.0f, 0.0f, 1.0f);
    const glm::vec3 right = figure.Rotation() * glm::vec3(1.0f, 0.0f, 0.0f);
    const glm::vec3 at = figure.Position() + forward * 0.9f + glm::vec3(0.0f, 1.0f, 0.0f);
    Aim(at + forward * 2.6f + right * 2.2f + glm::vec3(0.0f, 0.9f, 0.0f), at, 42.0f);

    // The game only keeps the flame lit while it melts snow; here it is lit by hand and the pose and
    // the fire are run on their own clocks, so the frame loop does not put it out again.
    player->SetupFlame(true);
    Engine::Animator* animator = player->GetAnimator();
    Engine::FluidFlame* flame = view->Container();
    for (int i = 0; i < GunWarmUpSteps; ++i) {
        if (animator != nullptr) animator->Evaluate(Step);
        if (flame != nullptr) {
            flame->GetTransform().SetRotation(camera->GetTransform().Rotation());
            flame->Step(Step);
        }
    }
    if (flame != nullptr) {
        flame->Grid();
        flame->RefreshTexture();
    }
}

void Showcase::RestoreStartingGun() {
    // Back to the gun the level started with, flame out, as the battle state still says.
    GlobalState& state = *_game.State();
    View::PlayerViewBase* player = state.LevelViewState.PlayerView.Get();
    const GunDescription* description = state.DbManager().GunDb().Find(state.BattleState.ActiveGun);
    if (player == nullptr || description == nullptr || description->View().Template() == nullptr) return;
    auto& gun = _scene.Instantiate(*description->View().Template(), glm::vec3(0.0f),
                                   glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    if (View::GunView* view = gun.GetComponent<View::GunView>()) {
        view->Init(&state.Camera()->GetTransform());
        player->Equip(view);
    }
    _scene.FlushDestroyed();
    player->SetupFlame(false);
}

void Showcase::StageTeleport() {
    GlobalState& state = *_game.State();
    View::LevelEndTeleportView* teleport = state.LevelViewState.TeleportView.Get();
    if (teleport == nullptr) return;
    // The four keys as the key flights leave them: taken from the teleport-key pool, set on their
    // slots, held by the teleport.
    const auto& pool =
        Corvane::Core::EnginePoolImpostorAllocator<Systems::LevelEndKeyGemRoot, Engine::Transform>::Default;
    for (int slot = 0; slot < 4; ++slot) {
        const Engine::Ref<Engine::Transform> key = Corvane::Core::EnginePoolAllocatorHelper::NextOrNew(pool);
        Corvane::Core::EnginePoolAllocatorHelper::Reset(pool, key);
        if (!key.Get()) continue;
        key->GetGameObject().SetActive(true);
        const auto [position, rotation] = teleport->GeneratePositionAndRotation(slot);
        key->SetPositionAndRotation(position, rotation);
        teleport->PushKey(key.Get());
    }
    const glm::vec3 p = teleport->GetTransform().Position();
    Aim(p + glm::vec3(3.2f, 5.2f, -6.8f), p + glm::vec3(0.0f, 1.1f, 0.0f), 45.0f);
}

void Showcase::StageHeap() {
    GlobalState& state = *_game.State();
    Systems::BattleState& battle = state.BattleState;
    // The biggest heap of the field, still buried and clear of the teleport's melted ring.
    const View::LevelEndTeleportView* teleport = state.LevelViewState.TeleportView.Get();
    const glm::vec2 portal =
        teleport != nullptr ? Ground(teleport->GetTransform().Position()) : glm::vec2(1e6f);
    for (int i = 0; i < battle.PersistentLootPoints.Length(); ++i) {
        const Systems::LootPoint& point = battle.PersistentLootPoints[i];
        if (point.Capacity >= MinHeapSize && glm::length(point.Center - portal) > 5.0f &&
            (_heap < 0 || point.Capacity > battle.PersistentLootPoints[_heap].Capacity))
            _heap = i;
    }
    if (_heap < 0) return;
    const glm::vec2 c = battle.PersistentLootPoints[_heap].Center;
    const glm::vec3 centre(c.x, 0.0f, c.y);

    // Melt its near half the way the flame does, sweeping a fan of fire lines from where a player
    // coming from the camp would stand, then let the snow patches rebuild their meshes.
    const Systems::SnowMeltingSetup& setup = state.DbManager().UIDb().SnowMeltingSetup();
    const glm::vec3 from = centre - glm::vec3(0.0f, 0.0f, HeapStandOff);
    for (int step = -HeapFanSteps; step <= HeapFanSteps; ++step) {
        const float angle = HeapFanHalfAngle * static_cast<float>(step) / static_cast<float>(HeapFanSteps);
        battle.FireStartPositions.Clear();
        battle.FireDirections.Clear();
        battle.FireStartPositions.Add(from);
        battle.FireDirections.Add(Engine::Math::AngleAxis(angle, Up) * glm::vec3(0.0f, 0.0f, 1.0f));
        for (int pass = 0; pass < 4; ++pass)
            Systems::SnowMeltingSystem::TrackMeltingProcess(battle, setup, 0.1f);
    }
    Frames(4);
    Aim(centre + glm::vec3(2.8f, 4.4f, -4.6f), centre + glm::vec3(0.0f, 0.2f, 0.3f), 45.0f);
}

void Showcase::WalkIntoField() {
    GlobalState& state = *_game.State();
    const Systems::BattleState& battle = state.BattleState;
    // Over the bridge (the camp's edge and the river block a straight line), then a few steps on into
    // the snow, melting a path and gathering what lies in it as a player's first walk would.
    const SafeAreaSetup* camp = state.DbManager().SafeAreaDb().Find(0);
    const glm::vec2 entry =
        Ground(camp != nullptr ? camp->SnowStartPoint() : battle.ActivePlayerPtr().Position) +
        glm::vec2(0.0f, 1.0f);
    const auto position = [&] { return Ground(battle.ActivePlayerPtr().Position); };
    for (int i = 0; i < 900 && glm::length(entry - position()) > 0.4f; ++i) {
        Frames(1, glm::normalize(entry - position()));
        // The first step into the snow starts the fly-over; it is shot before the walk goes on.
        if (state.Phase == GamePhase::FieldObserve) return;
    }
}

bool Showcase::ShootFlyOver() {
    GlobalState& state = *_game.State();
    const ObserveState& observe = state.ObserveState;
    // Halfway through the highlights, when their pulse is at its height.
    for (int i = 0; i < 1200 && state.Phase == GamePhase::FieldObserve; ++i) {
        const float now = Engine::Time::GameTime();
        if (observe.Phase == ObservePhase::HighlightBuildings &&
            now >= (observe.PhaseStartTime + observe.PhaseEndTime) * 0.5f) {
            if (!Shoot("fly-over.png")) return false;
            break;
        }
        Frames(1);
    }
    for (int i = 0; i < 1200 && state.Phase == GamePhase::FieldObserve; ++i)
        Frames(1);
    Frames(50, {-0.6f, 0.8f});
    Frames(60);
    return true;
}

bool Showcase::ShootFieldSizes() {
    GlobalState& state = *_game.State();
    const Systems::BattleState& battle = state.BattleState;
    const float patch = state.DbManager().UIDb().SnowMeltingSetup().Size.y;
    int lastWidth = battle.Field.Size.x;
    // The level life cycle builds the next level when the teleport's wait ends; the field grows by
    // a row and a column a level up to its largest size.
    for (int level = 0; level < 8; ++level) {
        const int from = battle.IslandId;
        state.Phase = GamePhase::TeleportAwait;
        ChannelBus<SpawnNextLevelEvent>::Channel += SpawnNextLevelEvent{};
        for (int i = 0; i < 10 && battle.IslandId == from; ++i)
            Frames(1);
        Frames(30);  // the gems settle and the patches upload their meshes
        const int width = battle.Field.Size.x;
        if (width == lastWidth) {
            if (width >= Systems::LevelBuilder::MaxFieldWidth) break;
            continue;
        }
        lastWidth = width;
        if (width < 5) continue;  // the first fields are all snow
        // Cell centres run from the field position back by half the field; look down on the middle.
        const glm::vec3 centre = battle.Field.FieldPosition - glm::vec3(patch * 0.5f, 0.0f, patch * 0.5f);
        // Steep enough to read the outline, near enough for the fog to leave it clear.
        const float height = 6.0f + 4.6f * static_cast<float>(width);
        Aim(centre + glm::vec3(0.0f, height, -height * 0.8f), centre + glm::vec3(0.0f, 0.0f, 1.0f), 60.0f);
        char name[32];
        std::snprintf(name, sizeof name, "field-%dx%d.png", width, width);
        if (!Shoot(name)) return false;
        RestoreCamera();
    }
    return true;
}

void Showcase::StageFullBag() {
    GlobalState& state = *_game.State();
    Systems::BattleState& battle = state.BattleState;
    Systems::LevelViewState& view = state.LevelViewState;
    View::PlayerViewBase* player = view.PlayerView.Get();
    if (player == nullptr) return;
    int capacity = Systems::LifeCycleSystem::InitialBagCapacity;
    for (const auto& boost : state.DbManager().PlayerBoostDb().Data)
        if (const auto* bag = dynamic_cast<const PlayerBagBoost*>(boost))
            capacity += bag->Quantity() * bag->Extend();
    battle.BagCapacity = capacity;
    const int room = capacity - battle.PlayerBag.Length();
    if (room <= 0) return;

    // A heap of exactly the missing gems in front of the figure, handed over as one loot transfer.
    const Engine::Transform& figure = player->GetTransform();
    const glm::vec3 front = figure.Position() + figure.Rotation() * glm::vec3(0.0f, 0.0f, 1.5f);
    Engine::TransformBatch heap(room);
    for (int i = 0; i < room; ++i) {
        Engine::Transform* gem = Systems::TakeFromPool<Systems::FlyingBaseGemRoot>();
        if (gem == nullptr) break;
        gem->GetGameObject().SetActive(true);
        gem->SetPosition(front);
        heap.Add(gem);
    }
    const int heapId = static_cast<int>(view.LootPointsHolder.size());
    view.LootPointsHolder.push_back(heap);
    Engine::JobArray<Systems::ResourceValue> gains(1, Engine::Allocator::Temp);
    gains[0] = {room, Systems::CurrencyType::Gems};
    ChannelBus<Events::AddResourcesEvent>::Channel += Events::AddResourcesEvent{
        gains, Engine::JobArray<Systems::ResourceValue>(0, Engine::Allocator::Temp),
        Systems::ResourceMutation(Systems::ResourceMutationReason::Loot, {heapId, 0, 0})};
    Frames(60);

    // From behind and a little to the side, the HUD's count above telling how many the bag holds.
    const glm::vec3 back = figure.Rotation() * glm::vec3(0.0f, 0.0f, -1.0f);
    const glm::vec3 right = figure.Rotation() * glm::vec3(1.0f, 0.0f, 0.0f);
    const glm::vec3 at = figure.Position() + glm::vec3(0.0f, 1.1f, 0.0f);
    Aim(at + back * 4.0f + right * 1.2f + glm::vec3(0.0f, 1.5f, 0.0f), at, 45.0f);
}

void Showcase::EmptyBag() {
    GlobalState& state = *_game.State();
    const int gems = state.BattleState.PlayerBag.Length();
    if (gems == 0) return;
    // A payment takes them back out of the bag and its view, as a trade would.
    Engine::JobArray<Systems::ResourceValue> payments(1, Engine::Allocator::Temp);
    payments[0] = {-gems, Systems::CurrencyType::Gems};
    ChannelBus<Events::AddResourcesEvent>::Channel += Events::AddResourcesEvent{
        Engine::JobArray<Systems::ResourceValue>(0, Engine::Allocator::Temp), payments,
        Systems::ResourceMutation(Systems::ResourceMutationReason::Internal)};
    Frames(30);
}

bool Showcase::ShootScreens(glm::ivec2 size) {
    Engine::Gfx::Camera::SetScreenSize(size);
    App::HeadlessCamera camera;
    if (!camera.Open(_game, size, _options.Quality)) return false;
    _camera = &camera;
    const std::string suffix = SizeSuffix(size) + ".png";
    GlobalState& state = *_game.State();
    const auto& popups = ChannelBus<UIPopupActionEvent>::Channel;

    // The screens are shown again at this size, the way the life cycle shows them, so the HUD lays
    // out for it and learns where its counters now lie.
    Systems::LifeCycleSystem::ShowInGameHUD();
    Frames(3);
    bool ok = Shoot("hud" + suffix);

    // The pointer to the teleport, as it shows once every key is found: here the teleport lies
    // behind and to the right of the player.
    Systems::BattleState& battle = state.BattleState;
    const auto portal = battle.PortalPoint;
    const float portalTime = battle.PortalArrowTime;
    const glm::vec3 player = battle.ActivePlayerPtr().Position;
    battle.PortalPoint = Corvane::Core::Option<glm::vec3>(player + glm::vec3(12.0f, 0.0f, -12.0f));
    battle.PortalArrowTime = 0.0f;
    Frames(2);
    ok = ok && Shoot("hud-arrow" + suffix);
    battle.PortalPoint = portal;
    battle.PortalArrowTime = portalTime;

    for (const auto& [type, name] :
         {std::pair{PopupType::BonusShop, "bonus-shop"}, std::pair{PopupType::GunShop, "gun-shop"}}) {
        state.Phase = GamePhase::BattlePause;
        popups += UIPopupActionEvent(type, PopupAction::Show, false, false);
        Frames(3);
        ok = ok && Shoot(std::string(name) + suffix);
        // Closing goes through the store-close request, which puts the HUD back.
        ChannelBus<Events::UIStoreCloseEvent>::Channel += Events::UIStoreCloseEvent{};
        Frames(3);
    }
    _camera = nullptr;
    return ok;
}

}  // namespace Tessel::Pellow::Tools
