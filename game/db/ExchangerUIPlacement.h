// The authored layout of a camp building's world-space label: where the caption, the currency icon and
// the price sit under the label root, and how the whole label is turned.
#pragma once

#include <glm/vec4.hpp>

namespace Tessel::Pellow {

struct ExchangerUIPlacement {
    glm::vec4 CaptionData{
        0.0f};  // caption: local position (x, y, z) under the label root, turn in degrees (w)
    glm::vec4 CurrencyData{0.0f};  // currency icon, as above
    glm::vec4 PriceData{0.0f};     // price text, as above
    float RootRotation = 0.0f;     // turn of the whole label about the vertical axis, degrees

    template <class V>
    void Reflect(V& v) {
        v.Field("CaptionData", CaptionData);
        v.Field("CurrencyData", CurrencyData);
        v.Field("PriceData", PriceData);
        v.Field("RootRotation", RootRotation);
    }
};

}  // namespace Tessel::Pellow
