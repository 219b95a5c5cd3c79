/*
 * Ties each renderer's place in the RenderWorld to its constructors and destructor, and answers
 * mesh questions through the virtual getters, so a derived class's own mesh and matrix count.
 */
#include "engine/gfx/Renderer.h"

#include "engine/gfx/Mesh.h"
#include "engine/gfx/RenderWorld.h"

namespace Engine::Gfx {

Renderer::Renderer() {
    RenderWorld::Add(this);
}

Renderer::Renderer(const Renderer& other)
    : Materials(other.Materials),
      ShadowCasting(other.ShadowCasting),
      ReceiveShadows(other.ReceiveShadows),
      Layer(other.Layer),
      RenderingLayerMask(other.RenderingLayerMask),
      Enabled(other.Enabled),
      _mesh(other._mesh),
      _block(other._block),
      _localToWorld(other._localToWorld) {
    // The list holds addresses, so a copy needs its own entry.
    RenderWorld::Add(this);
}

// Leaves the RenderWorld alone: both objects were listed when constructed, and adding here would
// list this one twice.
Renderer& Renderer::operator=(const Renderer& other) {
    Materials = other.Materials;
    ShadowCasting = other.ShadowCasting;
    ReceiveShadows = other.ReceiveShadows;
    Layer = other.Layer;
    RenderingLayerMask = other.RenderingLayerMask;
    Enabled = other.Enabled;
    _mesh = other._mesh;
    _block = other._block;
    _localToWorld = other._localToWorld;
    return *this;
}

Renderer::~Renderer() {
    RenderWorld::Remove(this);
}

const std::shared_ptr<Material>& Renderer::GetMaterial() const {
    // Returned by reference, so the empty result has to outlive the call.
    static const std::shared_ptr<Material> none;
    return Materials.empty() ? none : Materials.front();
}

// Replaces the first material and keeps those of later sub-meshes.
void Renderer::SetMaterial(std::shared_ptr<Material> m) {
    if (Materials.empty())
        Materials.push_back(std::move(m));
    else
        Materials.front() = std::move(m);
}

void Renderer::SetPropertyBlock(const MaterialPropertyBlock& block) {
    _block = block;
}

Bounds Renderer::WorldBounds() const {
    const Mesh* mesh = Mesh::Get(GetMesh());
    // Without a live mesh the position still comes from the matrix's translation column.
    if (!mesh) return Bounds{glm::vec3(LocalToWorld()[3]), glm::vec3(0.f)};
    return mesh->GetBounds().Transformed(LocalToWorld());
}

bool Renderer::IsRenderable() const {
    return Enabled && Mesh::Get(GetMesh()) != nullptr;
}

}  // namespace Engine::Gfx
