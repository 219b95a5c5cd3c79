/*
 * Reveals a label by raising its visible-character limit from accumulated time: Launch sets the
 * state that lets Step advance, while Init rewinds the count and hides the text.
 */
#include "game/ui/TextAppearanceAnimation.h"

#include "engine/base/Time.h"
#include "game/ui/TextLength.h"

namespace Tessel::Pellow::UI {

void TextAppearanceAnimation::Init() {
    _activeSymbol = 0;
    _progress = 0.0f;
    if (Engine::UI::Text* text = _text.Get()) text->SetMaxVisibleCharacters(0);
}

void TextAppearanceAnimation::Launch() {
    _state = State::Progress;
}

void TextAppearanceAnimation::Update() {
    Step(Engine::Time::DeltaTime());
}

void TextAppearanceAnimation::Step(float deltaTime) {
    if (_state != State::Progress) return;
    _progress += deltaTime;
    Engine::UI::Text* text = _text.Get();
    const int length = text != nullptr ? Utf16Length(text->GetText()) : 0;
    // No time per character: the whole text at once.
    const int k = _characterTime > 0.0f ? static_cast<int>(_progress / _characterTime) : length;
    // The label is written only when the count changes. At 0.05 s per character, 0.12 s of
    // progress gives k = 2, so a long frame can reveal several characters at once.
    if (k != _activeSymbol) {
        _activeSymbol = k;
        if (text != nullptr) text->SetMaxVisibleCharacters(k);
    }
    // An absent or empty label has length 0 and finishes on its first step.
    if (_activeSymbol >= length) _state = State::Awaiting;
}

}  // namespace Tessel::Pellow::UI
