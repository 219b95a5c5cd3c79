/*
 * Turns the path in a component's asset field into a loaded pipeline asset and makes it the active
 * one on enable. Fields that name the same path share one asset through a cache. Reading has to
 * fill the field first, because OnEnable installs whatever it holds, and a null there uninstalls
 * the current pipeline.
 */
#include "rendering/SceneRenderPipeline.h"

#include <map>
#include <string>

#include "engine/base/StaticResets.h"
#include "engine/scene/ComponentRegistry.h"
#include "rendering/ActiveRenderPipeline.h"

namespace Engine {
namespace {

using Tessel::Rendering::RavarUvorazavEdedu;

std::map<std::string, std::shared_ptr<RavarUvorazavEdedu>>& Cache() {
    static std::map<std::string, std::shared_ptr<RavarUvorazavEdedu>> cache;
    // Registered once, on first use. Clearing drops only the cache's own references; an asset
    // still held by a field lives on.
    static const bool registered = (StaticResets::Register([] { Cache().clear(); }), true);
    (void)registered;
    return cache;
}

}  // namespace

void FieldKind<std::shared_ptr<RavarUvorazavEdedu>>::Read(FieldReadContext& context, const Json& json,
                                                          std::shared_ptr<RavarUvorazavEdedu>& field) {
    if (json.is_null()) {
        field.reset();
        return;
    }
    if (!json.is_string()) {
        context.Problem("a render pipeline asset path, got " + FieldReadContext::Describe(json));
        return;
    }
    const std::string path = json.get<std::string>();
    auto& cache = Cache();
    if (auto it = cache.find(path); it != cache.end()) {
        field = it->second;
        return;
    }
    Problems problems;
    std::shared_ptr<RavarUvorazavEdedu> asset = RavarUvorazavEdedu::Load(path, problems);
    // The field keeps its earlier value, and the load's problems are folded into a single one,
    // joined as "a; b".
    if (!asset) {
        std::string lines;
        for (const std::string& line : problems.Lines())
            lines += (lines.empty() ? "" : "; ") + line;
        context.Problem("a render pipeline asset without problems, got \"" + path + "\": " + lines);
        return;
    }
    // Reached only after a successful load, so a path that failed is read again next time.
    cache[path] = asset;
    field = std::move(asset);
}

}  // namespace Engine

namespace Tessel::Rendering {

void SceneRenderPipeline::RegisterComponent() {
    Engine::ComponentRegistry::Register<SceneRenderPipeline>("SceneRenderPipeline");
}

void SceneRenderPipeline::OnEnable() {
    ActiveRenderPipeline::Install(renderPipelineAsset);
}

}  // namespace Tessel::Rendering
