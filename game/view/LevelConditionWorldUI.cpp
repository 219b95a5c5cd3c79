/*
 * Writes both numbers as given, without clamping, so 5 of 4 reads "5/4"; without a text mesh,
 * Setup does nothing.
 */
#include "game/view/LevelConditionWorldUI.h"

namespace Tessel::Pellow::View {

std::string LevelConditionWorldUI::Format(int count, int condition) {
    return std::to_string(count) + "/" + std::to_string(condition);
}

void LevelConditionWorldUI::Setup(int count, int condition) {
    if (Engine::TextMesh* text = _text.Get()) text->SetText(Format(count, condition));
}

}  // namespace Tessel::Pellow::View
