// Every screen of the shipped content at the two phone sizes a player is likely to hold (360 x 640 and
// 1080 x 1920 pixels, both 360 x 640 dp): each control a finger uses is at least 48 dp on both sides,
// on the screen, with room between it and the next one, and every label stays inside its box and its
// panel, also with five-digit counts on the HUD.
#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/framework/ChannelBus.h"
#include "game/systems/ui/UISystem.h"
#include "game/ui/BonusShopPopup.h"
#include "game/ui/GunShopPopup.h"
#include "game/ui/InGameUI.h"
#include "game/ui/PausePopup.h"
#include "game/ui/StartPopup.h"
#include "tests/game/ui/UITestWorld.h"

namespace glm {
// Names the screen in test output.
inline void PrintTo(const ivec2& size, std::ostream* out) {
    *out << size.x << " x " << size.y;
}
}  // namespace glm

namespace Tessel::Pellow::UI {
namespace {

using Engine::UI::Rect;

constexpr float MinTargetDp = 48.0f;
constexpr float MinGapDp = 8.0f;
// Half a pixel of rounding at the small screen.
constexpr float Slack = 0.5f;

std::string Describe(const Rect& r) {
    return "[" + std::to_string(r.Min.x) + ", " + std::to_string(r.Min.y) + "] size [" +
           std::to_string(r.Size.x) + ", " + std::to_string(r.Size.y) + "]";
}

// The distance between two rectangles; 0 or less when they touch or overlap.
float Gap(const Rect& a, const Rect& b) {
    const float dx = std::max(a.Min.x - b.Max().x, b.Min.x - a.Max().x);
    const float dy = std::max(a.Min.y - b.Max().y, b.Min.y - a.Max().y);
    return std::max(dx, dy);
}

bool Inside(const Rect& inner, const Rect& outer, float slack) {
    return inner.Min.x >= outer.Min.x - slack && inner.Min.y >= outer.Min.y - slack &&
           inner.Max().x <= outer.Max().x + slack && inner.Max().y <= outer.Max().y + slack;
}

std::string PathOf(const Engine::Transform& transform, const Engine::Transform& root) {
    std::string path = transform.GetGameObject().Name();
    for (const Engine::Transform* t = transform.Parent(); t != nullptr && t != &root; t = t->Parent())
        path = t->GetGameObject().Name() + "/" + path;
    return path;
}

class ScreenLayoutTest : public ::testing::TestWithParam<glm::ivec2> {
protected:
    void SetUp() override {
        ASSERT_TRUE(world.Loaded());
        system.Init(*world.State);
        Systems::BattleState& battle = world.State->BattleState;
        // In a shop (the HUD's store button shows), with counts of five digits and a bought-out
        // boost, an owned and an equipped gun: the longest captions each screen can show.
        battle.ActiveShop = Corvane::Core::Option<int>(0);
        for (int i = 0; i < battle.Resources.Length(); ++i)
            battle.Resources[i] = 99999;
        battle.PurchasedBoosts[0] = world.Db->PlayerBoostDb().Find(0)->Quantity();
        battle.PurchasedGuns[1] = 1;
        battle.PurchasedGuns[2] = 1;
        battle.ActiveGun = 2;
        battle.Resources[static_cast<int>(Systems::CurrencyType::Keys)] = 4;  // a level asks for 4
        world.CanvasComponent->UpdateLayout(GetParam());
    }
    void TearDown() override { system.Dispose(*world.State); }

    PopupBase& Show(PopupType type) {
        Framework::ChannelBus<UIPopupActionEvent>::Channel +=
            UIPopupActionEvent(type, PopupAction::Show, true, false);
        system.Refresh(*world.State);
        PopupBase* popup = system.Find(type);
        EXPECT_NE(popup, nullptr);
        world.CanvasComponent->UpdateLayout(GetParam());
        return *popup;
    }
    float Dp() const { return world.CanvasComponent->PixelsPerDp(); }
    Rect Screen() const { return Rect{{0.0f, 0.0f}, glm::vec2(GetParam())}; }

    Testing::UITestWorld world;
    Systems::UISystem system;
};

struct Targets {
    PopupType Type;
    int Buttons;  // controls a finger uses on that screen
};

TEST_P(ScreenLayoutTest, EveryControlIsAtLeast48DpOnTheScreenWithRoomAround) {
    const glm::ivec2 size = GetParam();
    ASSERT_FLOAT_EQ(Dp(), static_cast<float>(size.x) / 360.0f) << "a phone 360 dp wide";
    const Targets screens[] = {
        {PopupType::InGameUI, 2},                                  // pause, store
        {PopupType::BonusShop, 5},                                 // close and a pill per boost
        {PopupType::GunShop, 3},                                   // close and a pill per gun for sale
        {PopupType::Store, 5},       {PausePopup::ScreenType, 3},  // music, sound and vibration switches
        {PopupType::LevelResult, 1}, {PopupType::LevelRestart, 1},
        {StartPopup::ScreenType, 0},  // the whole screen is its target
    };
    for (const Targets& screen : screens) {
        PopupBase& popup = Show(screen.Type);
        SCOPED_TRACE(popup.GetGameObject().Name());
        std::vector<std::pair<std::string, Rect>> targets;
        for (const Engine::UI::Button* button :
             popup.GetGameObject().GetComponentsInChildren<Engine::UI::Button>())
            targets.emplace_back(PathOf(button->GetTransform(), popup.GetTransform()),
                                 Engine::UI::RectTransform::Require(button->GetGameObject()).ScreenRect());
        EXPECT_EQ(static_cast<int>(targets.size()), screen.Buttons);
        for (std::size_t i = 0; i < targets.size(); ++i) {
            const auto& [name, rect] = targets[i];
            EXPECT_GE(std::min(rect.Width(), rect.Height()) + Slack, MinTargetDp * Dp())
                << name << " " << Describe(rect);
            EXPECT_TRUE(Inside(rect, Screen(), Slack)) << name << " off the screen: " << Describe(rect);
            for (std::size_t j = i + 1; j < targets.size(); ++j)
                EXPECT_GE(Gap(rect, targets[j].second) + Slack, MinGapDp * Dp())
                    << name << " and " << targets[j].first << " crowd each other: " << Describe(rect) << ", "
                    << Describe(targets[j].second);
        }
        Framework::ChannelBus<UIPopupActionEvent>::Channel +=
            UIPopupActionEvent(screen.Type, PopupAction::Hide, false, false);
        system.Refresh(*world.State);
    }
}

TEST_P(ScreenLayoutTest, EveryLabelStaysInsideItsBoxAndItsPanel) {
    const PopupType types[] = {PopupType::InGameUI,    PopupType::BonusShop,   PopupType::GunShop,
                               PausePopup::ScreenType, PopupType::LevelResult, PopupType::LevelRestart,
                               StartPopup::ScreenType};
    for (const PopupType type : types) {
        PopupBase& popup = Show(type);
        SCOPED_TRACE(popup.GetGameObject().Name());
        const Engine::Transform* panel = popup.GetTransform().Find("Panel");
        int checked = 0;
        for (Engine::UI::Text* text : popup.GetGameObject().GetComponentsInChildren<Engine::UI::Text>()) {
            if (!text->Enabled() || text->GetText().empty()) continue;
            const std::string name = PathOf(text->GetTransform(), popup.GetTransform());
            text->GetMesh();  // lays the text out
            const Rect box = text->GetRectTransform().GetRect();
            const Rect block{text->Layout().BlockMin, text->Layout().BlockMax - text->Layout().BlockMin};
            // The block runs from the ascent to the descent; a unit of slack for the font's rounding.
            EXPECT_TRUE(Inside(block, box, 1.0f))
                << name << " \"" << text->GetText() << "\" runs past its box: " << Describe(block) << " in "
                << Describe(box);
            if (panel != nullptr && text->GetTransform().IsChildOf(*panel)) {
                EXPECT_TRUE(Inside(text->GetRectTransform().ScreenRect(),
                                   Engine::UI::RectTransform::Require(panel->GetGameObject()).ScreenRect(),
                                   Slack))
                    << name << " runs past the panel";
            }
            ++checked;
        }
        EXPECT_GT(checked, 0);
    }
}

TEST_P(ScreenLayoutTest, FiveDigitCountsKeepClearOfTheNextIcon) {
    auto& hud = dynamic_cast<InGameUI&>(Show(PopupType::InGameUI));
    const auto& counters = hud.Resources();
    // Gold, gears and gems may run into five digits, each clear of the icon after it.
    for (std::size_t i = 0; i + 1 < counters.size(); ++i) {
        Engine::UI::Text& count = *counters[i].Text.Get();
        ASSERT_EQ(count.GetText(), "99999");
        count.GetMesh();
        const Rect box = count.GetRectTransform().ScreenRect();
        const float scale = box.Width() / count.GetRectTransform().GetRect().Width();
        const Rect block{box.Min + (count.Layout().BlockMin - count.GetRectTransform().GetRect().Min) * scale,
                         (count.Layout().BlockMax - count.Layout().BlockMin) * scale};
        const Rect next = counters[i + 1].Icon->GetRectTransform().ScreenRect();
        EXPECT_GE(Gap(block, next) + Slack, 2.0f * Dp())
            << "count " << i << " " << Describe(block) << " next icon " << Describe(next);
    }
}

INSTANTIATE_TEST_SUITE_P(Phones, ScreenLayoutTest,
                         ::testing::Values(glm::ivec2(360, 640), glm::ivec2(1080, 1920)),
                         [](const auto& info) {
                             return std::to_string(info.param.x) + "x" + std::to_string(info.param.y);
                         });

}  // namespace
}  // namespace Tessel::Pellow::UI
