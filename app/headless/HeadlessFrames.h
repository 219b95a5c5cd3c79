// Fixed-step frames of the headless host for the developer tools that drive the game themselves (the
// showcase): 1/60 s of game and real time per frame, touches taken from the pointer queue. The tools
// reach the host only through here, as the rest of the game reaches it only through app/.
//
// Usage: HeadlessFrames frames(scene); frames.Run(60);
#pragma once

#include <memory>

namespace Engine {
class Scene;
class HeadlessHost;
}  // namespace Engine

namespace Tessel::Pellow::App {

class HeadlessFrames {
public:
    explicit HeadlessFrames(Engine::Scene& scene);
    ~HeadlessFrames();
    HeadlessFrames(const HeadlessFrames&) = delete;
    HeadlessFrames& operator=(const HeadlessFrames&) = delete;

    void RunFrame();
    void Run(int frames);

private:
    std::unique_ptr<Engine::HeadlessHost> _host;
};

}  // namespace Tessel::Pellow::App
