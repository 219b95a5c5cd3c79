#include "game/ui/StartPopup.h"

#include "game/events/TutorialClickedEvent.h"
#include "game/framework/ChannelBus.h"

namespace Tessel::Pellow::UI {

void StartPopup::Init(IRootState& state) {
    PopupBase::Init(state);
    _waitInput = true;
}

void StartPopup::OnPointerClick(const Engine::UI::PointerEventData&) {
    if (!_waitInput) return;
    _waitInput = false;
    Framework::ChannelBus<Events::TutorialClickedEvent>::Channel += Events::TutorialClickedEvent{};
}

}  // namespace Tessel::Pellow::UI
