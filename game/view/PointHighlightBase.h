// A ground marker that the camera fly-over lays around a building: a shape whose inner radius and
// soft edge animate with a factor, drawn by a shader that reads them per renderer.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/gfx/MaterialPropertyBlock.h"
#include "engine/gfx/MeshRenderer.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace Tessel::Pellow::View {

class PointHighlightBase : public Engine::Component {
public:
    struct Params {
        glm::vec2 InnerRadius{0.0f};  // at factor 0 and at factor 1
        glm::vec2 InnerFrom{0.0f};    // where the soft edge starts, at factor 0 and at factor 1
        glm::vec4 Background{0.0f};   // colour

        template <class V>
        void Reflect(V& v) {
            v.Field("InnerRadius", InnerRadius);
            v.Field("InnerFrom", InnerFrom);
            v.Field("Background", Background);
        }
    };

    struct ShaderProperties {
        static int InnerRadius();      // "InnerRadius"
        static int InnerSmoothFrom();  // "InnerSmoothFrom"
        static int Background();       // "Background"
    };

    template <class V>
    void Reflect(V& v) {
        v.Field("_renderer", _renderer);
        v.Field("_params", _params);
    }

    // Switches the marker on and shows it at `factor` (0..1) through the shared `block`.
    void Setup(float factor, Engine::Gfx::MaterialPropertyBlock& block);

    const Params& GetParams() const { return _params; }
    Engine::Gfx::MeshRenderer* Renderer() const { return _renderer.Get(); }

private:
    Engine::Ref<Engine::Gfx::MeshRenderer> _renderer;
    Params _params;
};

}  // namespace Tessel::Pellow::View
