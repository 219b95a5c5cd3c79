#include "game/ui/TextAppearanceLoopAnimation.h"

#include <algorithm>

#include "engine/base/Time.h"
#include "game/ui/TextLength.h"

namespace Tessel::Pellow::UI {

void TextAppearanceLoopAnimation::Init() {
    _activeId = 0;
    _progress = 0.0f;
    ApplyVisibleCount();
}

void TextAppearanceLoopAnimation::Update() {
    // Real time: the dots keep cycling on screens that hold the game (the start screen's "Tap to
    // start...").
    Step(Engine::Time::UnscaledDeltaTime());
}

void TextAppearanceLoopAnimation::Step(float deltaTime) {
    if (_characterTime <= 0.0f || _lastCharactersCount < 0) return;
    _progress += deltaTime;
    const int k = static_cast<int>(_progress / _characterTime);
    if (k == _activeId) return;
    _activeId = k % (_lastCharactersCount + 1);
    ApplyVisibleCount();
}

void TextAppearanceLoopAnimation::ApplyVisibleCount() {
    Engine::UI::Text* text = _text.Get();
    if (text == nullptr) return;
    text->SetMaxVisibleCharacters(
        std::max(0, _activeId + Utf16Length(text->GetText()) - _lastCharactersCount));
}

}  // namespace Tessel::Pellow::UI
