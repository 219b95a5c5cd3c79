/*
 * Keeps a label's mesh in step with its text settings. Setters store a value and mark the label
 * dirty, most of them only when the value differs; GetMesh and IsRenderable go through Rebuild,
 * which lays out the text, turns the quads into vertices and uploads them. The results live in
 * mutable members, so these const calls can load a font and create a mesh.
 */
#include "engine/text/TextMesh.h"

#include "engine/gfx/Mesh.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/text/Font.h"

namespace Engine {

void TextMesh::RegisterComponent() {
    ComponentRegistry::Register<TextMesh>("TextMesh");
}

TextMesh::TextMesh() {
    ShadowCasting = Gfx::ShadowCastingMode::Off;
}

TextMesh::~TextMesh() {
    if (_mesh) Gfx::Mesh::Destroy(_mesh);
}

void TextMesh::OnDestroy() {
    if (_mesh) Gfx::Mesh::Destroy(_mesh);
    // Clearing the handle keeps the destructor from destroying the same mesh again.
    _mesh = {};
}

void TextMesh::SetText(std::string_view text) {
    if (text == _text) return;
    _text = text;
    MarkDirty();
}

void TextMesh::SetMaxVisibleCharacters(int count) {
    // All negative limits become -1, so switching between them causes no rebuild.
    if (count < 0) count = -1;
    if (count == _maxVisibleCharacters) return;
    _maxVisibleCharacters = count;
    MarkDirty();
}

void TextMesh::SetColor(const glm::vec4& color) {
    if (color == _color) return;
    _color = color;
    MarkDirty();
}

void TextMesh::SetFontSize(float size) {
    if (size == _fontSize) return;
    _fontSize = size;
    MarkDirty();
}

void TextMesh::SetAlignment(HorizontalAlignment horizontal, VerticalAlignment vertical) {
    if (horizontal == _horizontal && vertical == _vertical) return;
    _horizontal = horizontal;
    _vertical = vertical;
    MarkDirty();
}

void TextMesh::SetSize(glm::vec2 size) {
    if (size == _size) return;
    _size = size;
    MarkDirty();
}

// Passing null makes the next GetFont load from _fontPath, or the default face when that is empty.
void TextMesh::SetFont(std::shared_ptr<Font> font) {
    _font = std::move(font);
    SetMaterial(TextMeshBuilder::SharedMaterial(_font));
    MarkDirty();
}

const std::shared_ptr<Font>& TextMesh::GetFont() const {
    if (!_font) {
        _font = _fontPath.empty() ? Font::Default() : Font::Load(_fontPath);
        // The material is tied to the font, so it is set as soon as the lazy load succeeds; the
        // cast is needed because GetFont is const.
        if (_font) const_cast<TextMesh*>(this)->SetMaterial(TextMeshBuilder::SharedMaterial(_font));
    }
    return _font;
}

int TextMesh::Rebuild() const {
    if (!_dirty) return _quadCount;
    // Cleared before the font is fetched, so after a failed load the label stays empty until
    // something marks it dirty again.
    _dirty = false;
    const std::shared_ptr<Font>& font = GetFont();
    _quads.clear();
    _vertices.clear();
    _indices.clear();
    _layout = {};
    if (font) {
        TextSettings settings;
        settings.FontSize = _fontSize;
        settings.Horizontal = _horizontal;
        settings.Vertical = _vertical;
        // Centres the box on the transform's origin: a size of 4 by 2 runs from (-2, -1) to (2,
        // 1).
        settings.BoxMin = -_size * 0.5f;
        settings.BoxMax = _size * 0.5f;
        settings.WordWrap = _wordWrap;
        settings.MaxVisibleCharacters = _maxVisibleCharacters;
        _layout = _layouter.Build(*font, _text, settings, _quads);
        TextMeshBuilder::Append(_quads, _color, _vertices, _indices);
    }
    // Each quad is two triangles, hence six indices: 18 indices make 3 quads.
    _quadCount = static_cast<int>(_indices.size() / 6);
    // A handle can outlive its mesh, so the lookup is checked too and a new mesh made when it
    // finds nothing.
    if (!_mesh || !Gfx::Mesh::Get(_mesh)) {
        _mesh = Gfx::Mesh::Create("TextMesh");
        Gfx::Mesh::Get(_mesh)->MarkDynamic();
    }
    TextMeshBuilder::Upload(*Gfx::Mesh::Get(_mesh), _vertices, _indices);
    return _quadCount;
}

Gfx::MeshHandle TextMesh::GetMesh() const {
    Rebuild();
    return _mesh;
}

glm::mat4 TextMesh::LocalToWorld() const {
    return GetTransform().LocalToWorldMatrix();
}

bool TextMesh::IsRenderable() const {
    if (!Gfx::Renderer::Enabled || !IsActiveAndEnabled()) return false;
    // Rebuild must run before GetMaterial, because it may load the font that supplies the
    // material. The cheap checks above spare disabled labels that work.
    return Rebuild() > 0 && GetMaterial() != nullptr;
}

}  // namespace Engine
