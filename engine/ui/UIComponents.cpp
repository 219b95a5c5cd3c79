/*
 * Forwards to the static RegisterComponent of each UI component class and keeps no state of its
 * own; a new UI component class needs its call added to this list.
 */
#include "engine/ui/UIComponents.h"

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SafeArea.h"
#include "engine/ui/Text.h"

namespace Engine::UI {

void UIComponents::Register() {
    Canvas::RegisterComponent();
    RectTransform::RegisterComponent();
    Image::RegisterComponent();
    Text::RegisterComponent();
    Button::RegisterComponent();
    VerticalLayoutGroup::RegisterComponent();
    HorizontalLayoutGroup::RegisterComponent();
    SafeArea::RegisterComponent();
}

}  // namespace Engine::UI
