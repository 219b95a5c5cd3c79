// Makes the engine's own scene components known to prefab files by name (MeshFilter, MeshRenderer,
// Camera, Light, AudioSource, ...). Hosts call it once at start-up, before loading any prefab.
#pragma once

namespace Engine {

void RegisterEngineComponents();

}  // namespace Engine
