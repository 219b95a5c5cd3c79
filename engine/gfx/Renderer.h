// What culling and the draw commands see of a drawable object: a mesh, one material per sub-mesh,
// an optional property block, shadow flags, a layer and a world matrix. MeshRenderer (the scene
// component) derives from it and answers the virtuals from its game object; tests and tools can use
// a Renderer directly and set its matrix.
//
// Every Renderer is listed in the RenderWorld while it exists; IsRenderable() decides whether it is
// drawn this frame.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/mat4x4.hpp>

#include "engine/gfx/Bounds.h"
#include "engine/gfx/Handles.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/MaterialPropertyBlock.h"

namespace Engine::Gfx {

enum class ShadowCastingMode : uint8_t { Off, On, TwoSided, ShadowsOnly };

class Renderer {
public:
    Renderer();
    Renderer(const Renderer& other);
    Renderer& operator=(const Renderer& other);
    virtual ~Renderer();

    // --- What is drawn --------------------------------------------------------------------------
    virtual MeshHandle GetMesh() const { return _mesh; }
    void SetMesh(MeshHandle mesh) { _mesh = mesh; }
    // Material i draws sub-mesh i; sub-meshes without a material are not drawn.
    std::vector<std::shared_ptr<Material>> Materials;
    const std::shared_ptr<Material>& GetMaterial() const;
    void SetMaterial(std::shared_ptr<Material> m);

    // The block is copied; an empty block removes the override.
    void SetPropertyBlock(const MaterialPropertyBlock& block);
    bool HasPropertyBlock() const { return !_block.IsEmpty(); }
    void GetPropertyBlock(MaterialPropertyBlock& out) const { out = _block; }
    const MaterialPropertyBlock& PropertyBlock() const { return _block; }

    ShadowCastingMode ShadowCasting = ShadowCastingMode::On;
    bool ReceiveShadows = true;
    int Layer = 0;                    // 0..31, tested against a layer mask
    uint32_t RenderingLayerMask = 1;  // tested against a light's or a filter's mask
    bool Enabled = true;

    // --- Where ----------------------------------------------------------------------------------
    virtual glm::mat4 LocalToWorld() const { return _localToWorld; }
    void SetLocalToWorld(const glm::mat4& m) { _localToWorld = m; }
    // The mesh bounds carried into world space (empty at the origin without a mesh).
    Bounds WorldBounds() const;
    // Enabled, with a live mesh; a component adds "its object is active".
    virtual bool IsRenderable() const;

private:
    MeshHandle _mesh;
    MaterialPropertyBlock _block;
    glm::mat4 _localToWorld{1.f};
};

}  // namespace Engine::Gfx
