// Cycles the last _lastCharactersCount characters of a label (trailing dots, say): they appear one
// per _characterTime seconds of real time (also while the game is held), then all vanish together,
// endlessly.
#pragma once

#include <cstdint>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/ui/Text.h"

namespace Tessel::Pellow::UI {

class TextAppearanceLoopAnimation final : public Engine::Component {
public:
    template <class V>
    void Reflect(V& v) {
        v.Field("_text", _text);
        v.Field("_characterTime", _characterTime);
        v.Field("_lastCharactersCount", _lastCharactersCount);
    }

    void Setup(Engine::UI::Text* text, float characterTime, int lastCharactersCount) {
        _text = text;
        _characterTime = characterTime;
        _lastCharactersCount = lastCharactersCount;
    }

    // Starts over with every character but the last few.
    void Init();
    void Step(float deltaTime);

    int ActiveId() const { return _activeId; }

protected:
    void Awake() override { Init(); }
    void Update() override;

private:
    void ApplyVisibleCount();

    Engine::Ref<Engine::UI::Text> _text;
    float _characterTime = 0.4f;
    int32_t _lastCharactersCount = 3;
    int32_t _activeId = 0;
    float _progress = 0.0f;
};

}  // namespace Tessel::Pellow::UI
