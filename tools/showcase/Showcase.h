// Stages the running game for its showcase pictures: the camp with its labels, each gun in the
// figure's hands, the teleport with its keys, a half-melted gem heap, a full bag, the fly-over, the
// field, each field size from above, and the HUD and shop screens at two phone sizes. Everything happens
// through the game's own views and events on the headless host, so the pictures show what a player would see,
// and a fixed seed gives the same set.
#pragma once

#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "app/GameRenderer.h"
#include "app/headless/HeadlessFrames.h"
#include "engine/scene/Scene.h"
#include "game/GameBootstrap.h"

namespace Tessel::Pellow::App {
class HeadlessCamera;
}

namespace Tessel::Pellow::Tools {

struct ShowcaseOptions {
    std::string OutDir = "out/showcase";
    glm::ivec2 Size{540, 960};  // of the world pictures; the screens are shot at the phone sizes
    App::RenderQuality Quality = App::RenderQuality::Auto;
};

class Showcase {
public:
    Showcase(Engine::Scene& scene, GameBootstrap& game, ShowcaseOptions options);

    // Shoots every picture; false (with a line on stderr) when a picture could not be made.
    bool Run();
    const std::vector<std::string>& Written() const { return _written; }

private:
    bool WarmUp();
    bool ShootWorld();
    bool ShootScreens(glm::ivec2 size);
    // PlayerScreens.cpp: the start screen (then a touch starts play), and the HUD with long counts and
    // the joystick, the shop rows bought out and owned, and the pause screen at a phone size.
    bool ShootStartScreens();
    bool ShootPlayerScreens(glm::ivec2 size);

    void StageCamp();
    void StageHighlights();
    void FreeHighlights();
    void StageGun(int gunId);
    void RestoreStartingGun();
    void StageTeleport();
    void StageHeap();
    // Walks over the bridge until the first step into the snow starts the fly-over.
    void WalkIntoField();
    // Shoots the fly-over at its highlights, lets it end and walks on into the field.
    bool ShootFlyOver();
    // Plays on through the next levels and shoots each field size from above (field-5x5.png, ...).
    bool ShootFieldSizes();
    // Fills the bag to the largest capacity the bag boosts reach, through a loot transfer and its
    // flights, and frames the figure's back.
    void StageFullBag();
    void EmptyBag();

    // Writes the frame as it stands into the output folder under `name`.
    bool Shoot(const std::string& name);

    // Runs frames with the stick held towards `direction` (zero: released).
    void Frames(int count, glm::vec2 direction = {0.0f, 0.0f});
    // Places the scene camera at `position` looking at `target` with a vertical field of view.
    void Aim(glm::vec3 position, glm::vec3 target, float fieldOfView);
    void RestoreCamera();
    void ShowScreens(bool visible);

    Engine::Scene& _scene;
    GameBootstrap& _game;
    ShowcaseOptions _options;
    App::HeadlessFrames _host;
    App::HeadlessCamera* _camera = nullptr;  // the open offscreen view, while a set is shot
    std::vector<std::string> _written;
    std::vector<Engine::GameObject*> _highlights;
    int _heap = -1;  // the persistent loot point the field pictures look at
    // The play camera as the game left it, put back after each staged picture.
    glm::vec3 _cameraPosition{0.0f};
    glm::quat _cameraRotation{1.0f, 0.0f, 0.0f, 0.0f};
    float _cameraFieldOfView = 0.0f;
};

}  // namespace Tessel::Pellow::Tools
