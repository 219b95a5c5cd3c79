/*
 * Registers the engine's component types in one pass, so that prefab loading can find them by
 * name. Some are registered here under a literal name, while the others go through a registration
 * function of their own.
 */
#include "engine/host/EngineComponents.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/fx/FluidEmitter.h"
#include "engine/fx/FluidFlame.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Light.h"
#include "engine/gfx/MeshFilter.h"
#include "engine/gfx/MeshRenderer.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/text/TextMesh.h"
#include "engine/ui/UIComponents.h"

namespace Engine {

void RegisterEngineComponents() {
    // Registering a type again under its name is harmless, so hosts and tests may both call this.
    ComponentRegistry::Register<Gfx::MeshFilter>("MeshFilter");
    // These strings are the lookup keys: changing one breaks the prefabs that use it.
    ComponentRegistry::Register<Gfx::MeshRenderer>("MeshRenderer");
    ComponentRegistry::Register<Gfx::Camera>("Camera");
    ComponentRegistry::Register<Gfx::Light>("Light");
    ComponentRegistry::Register<AudioSource>("AudioSource");
    // From here on, each type's own function does the registering.
    Animator::RegisterComponent();
    ParticleSystem::RegisterComponent();
    FluidFlame::RegisterComponent();
    FluidEmitter::RegisterComponent();
    TextMesh::RegisterComponent();
    UI::UIComponents::Register();
}

}  // namespace Engine
