// Types a label out: once launched, one more character shows every _characterTime seconds of game
// time until the whole text shows.
#pragma once

#include <cstdint>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/ui/Text.h"

namespace Tessel::Pellow::UI {

class TextAppearanceAnimation final : public Engine::Component {
public:
    enum class State : int32_t { Awaiting = 0, Progress = 1 };

    template <class V>
    void Reflect(V& v) {
        v.Field("_text", _text);
        v.Field("_characterTime", _characterTime);
    }

    Engine::UI::Text* Text() const { return _text.Get(); }
    void SetText(Engine::UI::Text* text) { _text = text; }
    void SetCharacterTime(float seconds) { _characterTime = seconds; }

    // Shows no character and starts over; the state is left as it is.
    void Init();
    void Launch();
    // One frame of `deltaTime` seconds; only while in Progress.
    void Step(float deltaTime);

    State GetState() const { return _state; }
    int ActiveSymbol() const { return _activeSymbol; }

protected:
    void Update() override;

private:
    Engine::Ref<Engine::UI::Text> _text;
    float _characterTime = 0.05f;
    int32_t _activeSymbol = 0;
    State _state = State::Awaiting;
    float _progress = 0.0f;
};

}  // namespace Tessel::Pellow::UI
