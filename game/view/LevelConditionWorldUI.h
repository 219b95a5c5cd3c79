// A world-space counter of delivered keys ("2/4") over the teleport. No level creates one.
#pragma once

#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/text/TextMesh.h"

namespace Tessel::Pellow::View {

class LevelConditionWorldUI : public Engine::Component {
public:
    template <class V>
    void Reflect(V& v) {
        v.Field("_text", _text);
    }

    void Setup(int count, int condition);
    static std::string Format(int count, int condition);

    Engine::TextMesh* Text() const { return _text.Get(); }

private:
    Engine::Ref<Engine::TextMesh> _text;
};

}  // namespace Tessel::Pellow::View
