/*
 * Drives a scene by passing each call to a headless host created for it.
 */
#include "app/headless/HeadlessFrames.h"

#include "engine/platform/headless/HeadlessHost.h"

namespace Tessel::Pellow::App {

HeadlessFrames::HeadlessFrames(Engine::Scene& scene) : _host(std::make_unique<Engine::HeadlessHost>(scene)) {}

// Defined here because the header only forward-declares HeadlessHost.
HeadlessFrames::~HeadlessFrames() = default;

void HeadlessFrames::RunFrame() {
    _host->RunFrame();
}

void HeadlessFrames::Run(int frames) {
    _host->Run(frames);
}

}  // namespace Tessel::Pellow::App
