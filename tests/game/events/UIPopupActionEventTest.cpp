#include "game/events/UIPopupActionEvent.h"

#include <gtest/gtest.h>

using Tessel::Pellow::UIPopupActionEvent;
using Tessel::Pellow::UI::PopupAction;
using Tessel::Pellow::UI::PopupType;

// The popup manager reads the flags as bytes; anything but 0 or 1 would break a comparison with 1.
TEST(UIPopupActionEvent, FullConstructorStoresFlagsAsZeroOrOne) {
    const UIPopupActionEvent both(PopupType::InGameUI, PopupAction::Show, true, true);
    EXPECT_EQ(both.Type, PopupType::InGameUI);
    EXPECT_EQ(both.Action, PopupAction::Show);
    EXPECT_EQ(both.StoreState, 1);
    EXPECT_EQ(both.GrabFocus, 1);

    const UIPopupActionEvent onlyFocus(PopupType::JoystickInput, PopupAction::Hide, false, true);
    EXPECT_EQ(onlyFocus.Type, PopupType::JoystickInput);
    EXPECT_EQ(onlyFocus.Action, PopupAction::Hide);
    EXPECT_EQ(onlyFocus.StoreState, 0);
    EXPECT_EQ(onlyFocus.GrabFocus, 1);
}

TEST(UIPopupActionEvent, ActionOnlyConstructorLeavesTypeAndFlagsZero) {
    const UIPopupActionEvent clear(PopupAction::Clear);
    EXPECT_EQ(clear.Action, PopupAction::Clear);
    EXPECT_EQ(clear.Type, PopupType::Loading);
    EXPECT_EQ(static_cast<int>(clear.Type), 0);
    EXPECT_EQ(clear.StoreState, 0);
    EXPECT_EQ(clear.GrabFocus, 0);
}

// The request is the 32-bit type, the 8-bit action and two 8-bit flags.
static_assert(sizeof(PopupType) == 4 && sizeof(PopupAction) == 1);
static_assert(sizeof(UIPopupActionEvent) == 8);
