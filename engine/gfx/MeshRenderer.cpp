/*
 * Answers the Renderer queries from the owning game object on every call, caching nothing here,
 * and falls back to the base class's mesh when the object has no MeshFilter.
 */
#include "engine/gfx/MeshRenderer.h"

#include "engine/gfx/Mesh.h"
#include "engine/gfx/MeshFilter.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace Engine::Gfx {

MeshHandle MeshRenderer::GetMesh() const {
    const MeshFilter* filter = GetGameObject().GetComponent<MeshFilter>();
    return filter ? filter->GetMesh() : Renderer::GetMesh();
}

glm::mat4 MeshRenderer::LocalToWorld() const {
    return GetTransform().LocalToWorldMatrix();
}

bool MeshRenderer::IsRenderable() const {
    return IsActiveAndEnabled() && Renderer::IsRenderable();
}

}  // namespace Engine::Gfx
