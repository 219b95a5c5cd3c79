// UIRenderer: draws every enabled canvas over the finished frame. Each call lays the canvases out
// (lowest SortOrder first), gathers their graphics in draw order, rebuilds the meshes that changed,
// places them in screen pixels and merges neighbours that share a material and texture into one
// run: one dynamic mesh with a sub-mesh per run, drawn in order with the "UI" pass, an orthographic
// pixel projection, no depth test and alpha blending.
//
// Usage (the pipeline or host, last thing before presenting, into the target that is presented):
//   UI::UIRenderer ui;                       // keep one; its buffers are reused every frame
//   ui.Render(context, screenSize);          // queues the draws; context.Submit() runs them
// It takes the RenderContext rather than a CommandList because a command list cannot draw a mesh:
// it executes its own command list (matrices, viewport, screen parameters) and then queues the draw
// of its batch, which must stay alive (like the renderer itself) until the submit.
// Limits: one batch holds at most 65535 vertices (16-bit indices); graphics beyond that are skipped
// and reported once. Graphics with zero alpha (colour times tint) are not drawn but still take
// pointers.
#pragma once

#include <memory>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/gfx/CommandList.h"
#include "engine/gfx/CullingResults.h"
#include "engine/gfx/Handles.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/Renderer.h"
#include "engine/ui/VertexList.h"

namespace Engine::Gfx {
class RenderContext;
}

namespace Engine::UI {

class Canvas;
class Graphic;

class UIRenderer {
public:
    static constexpr const char* PassTag = "UI";
    static constexpr int MaxVertices = 65535;

    UIRenderer();
    ~UIRenderer();
    UIRenderer(const UIRenderer&) = delete;
    UIRenderer& operator=(const UIRenderer&) = delete;

    void Render(Gfx::RenderContext& context, glm::ivec2 screenSize);

    // Of the last Render: runs (draws), vertices, graphics drawn.
    int RunCount() const { return static_cast<int>(_runs.size()); }
    int VertexCount() const { return static_cast<int>(_vertices.size()); }
    int GraphicCount() const { return _drawnGraphics; }
    // The material of run i of the last Render (a copy of the graphic's material with its texture).
    const Gfx::Material* RunMaterial(int i) const;

private:
    struct Run {
        std::shared_ptr<Gfx::Material> Source;
        Gfx::TextureHandle Texture;
        int IndexStart = 0;
        int IndexCount = 0;
        std::shared_ptr<Gfx::Material> Material;
    };
    struct CachedMaterial {
        const Gfx::Material* Source = nullptr;
        Gfx::TextureHandle Texture;
        std::shared_ptr<Gfx::Material> Material;
        bool Used = false;
    };
    void Batch(Graphic& graphic);
    void Upload(glm::ivec2 screenSize);
    void PrepareMaterials();

    Gfx::MeshHandle _mesh;
    Gfx::Renderer _renderer;
    Gfx::CullingResults _cull;
    Gfx::CommandList _commands{"UI"};
    std::vector<Canvas*> _canvases;
    std::vector<Graphic*> _graphics;
    std::vector<UIVertex> _vertices;
    std::vector<uint16_t> _indices;
    std::vector<Run> _runs;
    // Run materials by (source material, texture), reused from frame to frame.
    std::vector<CachedMaterial> _materialCache;
    int _drawnGraphics = 0;
    bool _reportedOverflow = false;
};

}  // namespace Engine::UI
