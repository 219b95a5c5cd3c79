// The lists culling walks: every live Renderer and LightSource registers itself here for its
// lifetime (construction to destruction), whether or not it is currently drawable. Main thread only.
#pragma once

#include <vector>

namespace Engine::Gfx {

class Renderer;
class LightSource;

class RenderWorld {
public:
    static const std::vector<Renderer*>& Renderers();
    static const std::vector<LightSource*>& Lights();

    static void Add(Renderer* r);
    static void Remove(Renderer* r);
    static void Add(LightSource* l);
    static void Remove(LightSource* l);
};

}  // namespace Engine::Gfx
