#include "rendering/PostProcessStage.h"

#include "rendering/passes/PostProcessSetup.h"

namespace Tessel::Rendering {
namespace {

// Set once at start-up by the post-processing module; deliberately not reset between tests, like
// any other registration of a type's loader.
PostProcessSetupLoader::LoadFn s_load = nullptr;

}  // namespace

void PostProcessSetupLoader::Set(LoadFn load) {
    s_load = load;
}

PostProcessSetupLoader::LoadFn PostProcessSetupLoader::Get() {
    // The game's own post-processing reads the setup unless something else was installed.
    return s_load != nullptr ? s_load : &Passes::PostProcessSetup::LoadFromPipelineAsset;
}

}  // namespace Tessel::Rendering
