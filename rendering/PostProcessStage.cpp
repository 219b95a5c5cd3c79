#include "rendering/PostProcessStage.h"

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
    return s_load;
}

}  // namespace Tessel::Rendering
