// The scene component that makes a pipeline asset the active render pipeline whenever it is enabled.
// Prefab field: "renderPipelineAsset", the path of a pipeline asset under the asset root
// ("rendering/Pipeline.json"); files are loaded once and shared. A faulty asset is reported as a
// prefab problem with the asset's own problem lines.
#pragma once

#include <memory>

#include "engine/scene/Component.h"
#include "engine/scene/FieldKind.h"
#include "rendering/RavarUvorazavEdedu.h"

namespace Engine {

template <>
struct FieldKind<std::shared_ptr<Tessel::Rendering::RavarUvorazavEdedu>> {
    static void Read(FieldReadContext& context, const Json& json,
                     std::shared_ptr<Tessel::Rendering::RavarUvorazavEdedu>& field);
};

}  // namespace Engine

namespace Tessel::Rendering {

class SceneRenderPipeline : public Engine::Component {
public:
    std::shared_ptr<RavarUvorazavEdedu> renderPipelineAsset;

    // Makes the component known to prefab files as "SceneRenderPipeline"; calling it again does nothing.
    static void RegisterComponent();

    template <class V>
    void Reflect(V& v) {
        v.Field("renderPipelineAsset", renderPipelineAsset);
    }

protected:
    void OnEnable() override;
};

}  // namespace Tessel::Rendering
