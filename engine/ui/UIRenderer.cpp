/*
 * Turns the frame's canvases into one mesh and one queued draw. Render clears the previous lists,
 * then Batch appends each graphic's vertices and indices, opening a new run when the material or
 * texture changes. Upload copies the lists into the dynamic mesh with one sub-mesh per run, and
 * PrepareMaterials gives each run its material. Both work by position in _runs, so that list must
 * not change between them.
 */
#include "engine/ui/UIRenderer.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/base/Log.h"
#include "engine/gfx/RenderContext.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UIMaterials.h"

namespace Engine::UI {
namespace {

constexpr int UILayer = 5;

// Order and sizes must match UIVertex: 3 + 4 + 2 + 4 floats, 52 bytes, the stride Upload checks
// for. The array is static because the returned span only points at it.
std::span<const Gfx::VertexAttributeDescriptor> Layout() {
    static const Gfx::VertexAttributeDescriptor layout[] = {
        {Gfx::VertexAttribute::Position, Gfx::VertexAttributeFormat::Float32, 3, 0},
        {Gfx::VertexAttribute::Color, Gfx::VertexAttributeFormat::Float32, 4, 0},
        {Gfx::VertexAttribute::TexCoord0, Gfx::VertexAttributeFormat::Float32, 2, 0},
        {Gfx::VertexAttribute::TexCoord1, Gfx::VertexAttributeFormat::Float32, 4, 0},
    };
    return layout;
}

// Buffers grow in steps so that a UI that changes a little every frame does not re-create them.
int Grown(int needed, int current) {
    // Never shrinks: 600 needed with 0 present goes 256, 512, 1024, and 600 needed with 1024
    // present stays at 1024.
    int size = std::max(current, 256);
    while (size < needed)
        size *= 2;
    return size;
}

}  // namespace

UIRenderer::UIRenderer() {
    // Listed only in its own culling results: the world cameras never see it.
    _renderer.Enabled = false;
    _renderer.ShadowCasting = Gfx::ShadowCastingMode::Off;
    _renderer.ReceiveShadows = false;
    _renderer.Layer = UILayer;
    _vertices.reserve(1024);
    _indices.reserve(1536);
}

UIRenderer::~UIRenderer() {
    Gfx::Mesh::Destroy(_mesh);
}

const Gfx::Material* UIRenderer::RunMaterial(int i) const {
    return i >= 0 && i < RunCount() ? _runs[static_cast<size_t>(i)].Material.get() : nullptr;
}

void UIRenderer::Render(Gfx::RenderContext& context, glm::ivec2 screenSize) {
    _vertices.clear();
    _indices.clear();
    _runs.clear();
    _drawnGraphics = 0;
    // The lists are already cleared here, so an empty screen reports zero runs, vertices and
    // graphics instead of the previous frame's counts.
    if (screenSize.x <= 0 || screenSize.y <= 0) return;

    Canvas::RootCanvases(_canvases);
    for (Canvas* canvas : _canvases) {
        // Layout has to come first, because Batch reads meshes and matrices that depend on the
        // laid-out rectangles.
        canvas->UpdateLayout(screenSize);
        _graphics.clear();
        canvas->CollectGraphics(_graphics);
        for (Graphic* graphic : _graphics)
            Batch(*graphic);
    }
    if (_runs.empty()) return;
    Upload(screenSize);
    PrepareMaterials();

    const float w = static_cast<float>(screenSize.x), h = static_cast<float>(screenSize.y);
    _commands.Clear();
    _commands.SetViewport({0, 0, screenSize.x, screenSize.y});
    // Batch has already placed the vertices in pixels, so the view is the identity: at 800x600 the
    // point (400, 300) lands in the centre. The deep z range leaves room for graphics moved or
    // turned out of the z = 0 plane.
    _commands.SetViewProjectionMatrices(glm::mat4(1.f), glm::ortho(0.f, w, 0.f, h, -10000.f, 10000.f));
    _commands.SetGlobalVector(Gfx::BuiltinShaderIds::ScreenParams(), {w, h, 1.f + 1.f / w, 1.f + 1.f / h});
    context.ExecuteCommandList(_commands);
    _cull.Success = true;
    // Filled by hand rather than by a culling pass. No sorting is requested below, since the
    // sub-meshes already stand in paint order.
    _cull.VisibleRenderers.assign(1, &_renderer);
    context.DrawRenderers(_cull, Gfx::DrawingSettings(Gfx::ShaderTagId(PassTag), Gfx::SortingCriteria::None),
                          Gfx::FilteringSettings{});
}

// Each check that can reject the graphic comes before the first append, so a skipped graphic
// leaves neither stray vertices nor an empty run.
void UIRenderer::Batch(Graphic& graphic) {
    const glm::vec4 tint = graphic.Tint();
    if (graphic.Color().a * tint.a <= 0.f) return;
    const VertexList& mesh = graphic.GetMesh();
    if (mesh.Count() == 0 || mesh.IndexCount() == 0) return;
    // Exactly MaxVertices still fits: with 65531 placed, a 4-vertex quad is accepted and its
    // highest index is 65534, while 5 vertices would be refused. This bound is what lets the index
    // cast below keep its value.
    if (_vertices.size() + static_cast<size_t>(mesh.Count()) > static_cast<size_t>(MaxVertices)) {
        if (!_reportedOverflow)
            Log::Error("UI: more than ", MaxVertices, " vertices in one frame; \"",
                       graphic.GetGameObject().Name(), "\" and the graphics after it are not drawn");
        _reportedOverflow = true;
        return;
    }
    std::shared_ptr<Gfx::Material> material = graphic.MaterialForRendering();
    if (!material) return;
    const Gfx::TextureHandle texture = graphic.MainTexture();
    // Only the last run is compared, because joining an earlier one would change what is painted
    // over what: materials A, B, A give three runs.
    if (_runs.empty() || _runs.back().Source != material || _runs.back().Texture != texture) {
        Run run;
        run.Source = std::move(material);
        run.Texture = texture;
        run.IndexStart = static_cast<int>(_indices.size());
        _runs.push_back(std::move(run));
    }

    const glm::mat4& toScreen = graphic.GetTransform().LocalToWorldMatrix();
    const size_t base = _vertices.size();
    // Transform and tint are baked into the vertices, so graphics that differ only in these can
    // share a run.
    for (const UIVertex& v : mesh.Vertices()) {
        UIVertex placed = v;
        placed.Position = glm::vec3(toScreen * glm::vec4(v.Position, 1.f));
        placed.Color *= tint;
        _vertices.push_back(placed);
    }
    // A graphic's indices count from its own first vertex: with base 8, the triangle 0, 1, 2
    // becomes 8, 9, 10.
    for (uint16_t index : mesh.Indices())
        _indices.push_back(static_cast<uint16_t>(base + index));
    _runs.back().IndexCount += mesh.IndexCount();
    ++_drawnGraphics;
}

void UIRenderer::Upload(glm::ivec2 screenSize) {
    Gfx::Mesh* mesh = Gfx::Mesh::Get(_mesh);
    if (!mesh) {
        _mesh = Gfx::Mesh::Create("UI");
        mesh = Gfx::Mesh::Get(_mesh);
        mesh->MarkDynamic();
    }
    const int vertexCount = static_cast<int>(_vertices.size());
    const int indexCount = static_cast<int>(_indices.size());
    // The cap matters near the limit: 40000 vertices double up to 65536, which is cut to 65535.
    if (mesh->VertexCount() < vertexCount || mesh->StreamStride(0) != static_cast<int>(sizeof(UIVertex)))
        mesh->SetVertexBufferParams(std::min(Grown(vertexCount, mesh->VertexCount()), MaxVertices), Layout());
    if (mesh->IndexCount() < indexCount) mesh->SetIndexBufferParams(Grown(indexCount, mesh->IndexCount()));
    // Older data past these counts may remain in the buffers, since the sub-meshes below cover
    // only this frame's indices.
    mesh->SetVertexBufferData(_vertices, 0, 0, vertexCount, 0, Gfx::MeshUpdateFlags::NoChecks);
    mesh->SetIndexBufferData(_indices, 0, 0, indexCount, Gfx::MeshUpdateFlags::NoChecks);
    const int runCount = static_cast<int>(_runs.size());
    if (mesh->SubMeshCount() != runCount) mesh->SetSubMeshCount(runCount);
    const Gfx::Bounds bounds = Gfx::Bounds::FromMinMax(
        {0.f, 0.f, -1.f}, {static_cast<float>(screenSize.x), static_cast<float>(screenSize.y), 1.f});
    for (int i = 0; i < runCount; ++i) {
        Gfx::SubMeshDescriptor sub;
        sub.IndexStart = _runs[static_cast<size_t>(i)].IndexStart;
        sub.IndexCount = _runs[static_cast<size_t>(i)].IndexCount;
        sub.SubBounds = bounds;
        mesh->SetSubMesh(i, sub, Gfx::MeshUpdateFlags::NoChecks);
    }
    mesh->SetBounds(bounds);
    _renderer.SetMesh(_mesh);
}

// Works on copies so that setting a texture never writes into a source material that other
// graphics may use with another texture. Runs with the same source and texture share one copy.
void UIRenderer::PrepareMaterials() {
    for (CachedMaterial& cached : _materialCache)
        cached.Used = false;
    for (Run& run : _runs) {
        auto it = std::find_if(_materialCache.begin(), _materialCache.end(), [&](const CachedMaterial& c) {
            // The source address is only a key. The values are copied again below, so an entry
            // whose address now belongs to a new material takes that material's values.
            return c.Source == run.Source.get() && c.Texture == run.Texture;
        });
        if (it == _materialCache.end()) {
            _materialCache.push_back(
                {run.Source.get(), run.Texture, std::make_shared<Gfx::Material>(), false});
            // push_back may have moved the storage, so the iterator is taken anew.
            it = _materialCache.end() - 1;
        }
        it->Used = true;
        // A fresh copy every frame: effects and game code change the source's values at any time.
        *it->Material = *run.Source;
        // The graphic's texture wins, then one the source material already has, and white comes
        // last.
        if (run.Texture)
            it->Material->SetTexture(UIMaterials::MainTexId(), run.Texture);
        else if (!it->Material->HasProperty(UIMaterials::MainTexId()))
            it->Material->SetTexture(UIMaterials::MainTexId(), UIMaterials::WhiteTexture());
        run.Material = it->Material;
    }
    // Entries that no run used this frame are dropped, so the cache does not pile up materials and
    // textures that are gone.
    _materialCache.erase(std::remove_if(_materialCache.begin(), _materialCache.end(),
                                        [](const CachedMaterial& c) { return !c.Used; }),
                         _materialCache.end());
    // Run i, sub-mesh i and material i belong together by position.
    _renderer.Materials.resize(_runs.size());
    for (size_t i = 0; i < _runs.size(); ++i)
        _renderer.Materials[i] = _runs[i].Material;
}

}  // namespace Engine::UI
