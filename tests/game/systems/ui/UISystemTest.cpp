#include "game/systems/ui/UISystem.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/scene/ComponentRegistry.h"
#include "game/framework/ChannelBus.h"
#include "tests/game/ui/UITestWorld.h"

namespace Tessel::Pellow::Systems {
namespace {

using UI::PopupAction;
using UI::PopupType;

// Writes every call the manager makes into one shared log, "Init 2", "Hide 7", ...
class ProbePopup final : public UI::PopupBase {
public:
    static inline std::vector<std::string> Log;

    template <class V>
    void Reflect(V& v) {
        v.Field("_reusable", _reusable);
    }

    bool Reusable() const override { return _reusable; }
    void Init(IRootState& state) override {
        Record("Init");
        PopupBase::Init(state);
    }
    void Show() override {
        Record("Show");
        PopupBase::Show();
    }
    void Hide() override {
        Record("Hide");
        PopupBase::Hide();
    }
    void Refresh(IRootState&) override { Record("Refresh"); }
    void Dispose(IRootState&) override { Record("Dispose"); }

private:
    void Record(const char* what) { Log.push_back(std::string(what) + " " + std::to_string(Id())); }
    bool _reusable = true;
};

constexpr const char* Templates[] = {"LoadingPopup",       "TutorialPopup",    "InGameUI",
                                     "StorePopup",         "LevelResultPopup", "LevelRestartPopup",
                                     "JoystickInputPopup", "BonusShopPopup",   "GunShopPopup"};

class UISystemTest : public ::testing::Test {
protected:
    static void UseProbes(const Pellow::Testing::ShippedAssets& assets) {
        Engine::ComponentRegistry::Register<ProbePopup>("TestProbePopup");
        for (const char* name : Templates) {
            // LevelResult stands for the screens that are destroyed when hidden.
            const bool reusable = std::string(name) != "LevelResultPopup";
            assets.Set(std::string("prefabs/ui/") + name + ".json", "",
                       {{"name", name},
                        {"components",
                         nlohmann::json::array({{{"type", "TestProbePopup"}, {"_reusable", reusable}}})}});
        }
    }

    void SetUp() override {
        ASSERT_TRUE(world.Loaded());
        ProbePopup::Log.clear();
        system.Init(*world.State);
    }

    static void Push(PopupType type, PopupAction action, bool store = false, bool grab = false) {
        Framework::ChannelBus<UIPopupActionEvent>::Channel += UIPopupActionEvent(type, action, store, grab);
    }
    static void PushAction(PopupAction action) {
        Framework::ChannelBus<UIPopupActionEvent>::Channel += UIPopupActionEvent(action);
    }
    // The log of one frame.
    std::vector<std::string> Frame() {
        ProbePopup::Log.clear();
        system.Refresh(*world.State);
        return ProbePopup::Log;
    }
    bool Shown(PopupType type) const {
        const UI::PopupBase* popup = system.Find(type);
        return popup != nullptr && popup->Active() && popup->GetGameObject().ActiveSelf();
    }
    // What the life cycle pushes to show the in-game screens.
    static void PushInGameScreens() {
        PushAction(PopupAction::Clear);
        Push(PopupType::JoystickInput, PopupAction::Show, false, true);
        Push(PopupType::InGameUI, PopupAction::Show, true, true);
    }

    Pellow::Testing::UITestWorld world{&UseProbes};
    UISystem system;
};

using Log = std::vector<std::string>;

TEST_F(UISystemTest, InGameScreensAndAShopOverThem) {
    PushInGameScreens();
    EXPECT_EQ(Frame(), (Log{"Init 6", "Show 6", "Init 2", "Show 2", "Refresh 2", "Refresh 6"}));
    EXPECT_EQ(system.History(), std::vector<PopupType>{PopupType::InGameUI});
    EXPECT_TRUE(Shown(PopupType::JoystickInput));
    EXPECT_TRUE(Shown(PopupType::InGameUI));
    // Under the canvas root, the one shown last on top.
    EXPECT_EQ(system.Find(PopupType::InGameUI)->GetTransform().Parent(), world.Canvas);
    EXPECT_EQ(system.Find(PopupType::InGameUI)->GetTransform().GetSiblingIndex(), 1);

    Push(PopupType::BonusShop, PopupAction::Show);
    Frame();
    EXPECT_TRUE(Shown(PopupType::BonusShop) && Shown(PopupType::InGameUI) && Shown(PopupType::JoystickInput));

    // Closing the shop runs the in-game sequence again: everything is disposed before it hides, and the
    // two in-game screens are shown again on the same instances.
    UI::PopupBase* hud = system.Find(PopupType::InGameUI);
    PushInGameScreens();
    const Log log = Frame();
    EXPECT_EQ(Log(log.begin(), log.begin() + 10),
              (Log{"Dispose 2", "Hide 2", "Dispose 6", "Hide 6", "Dispose 7", "Hide 7", "Init 6", "Show 6",
                   "Init 2", "Show 2"}));
    EXPECT_FALSE(Shown(PopupType::BonusShop));
    EXPECT_EQ(system.Find(PopupType::InGameUI), hud);
    EXPECT_EQ(system.History(), std::vector<PopupType>{PopupType::InGameUI});
}

TEST_F(UISystemTest, ShowingAShownPopupKeepsItButStillAppliesTheFlags) {
    Push(PopupType::InGameUI, PopupAction::Show, true, false);
    Frame();
    // Not initialised again; GrabFocus hides the top of the history, which is this very popup, and
    // StoreState still pushes it, so a type can stand on the history twice.
    Push(PopupType::InGameUI, PopupAction::Show, true, true);
    EXPECT_EQ(Frame(), (Log{"Dispose 2", "Hide 2", "Refresh 2"}));
    EXPECT_FALSE(Shown(PopupType::InGameUI));
    EXPECT_EQ(system.History(), (std::vector<PopupType>{PopupType::InGameUI, PopupType::InGameUI}));
}

TEST_F(UISystemTest, BackHidesTheTopAndShowsTheOneBelowOnlyIfItIsHidden) {
    Push(PopupType::InGameUI, PopupAction::Show, true, false);
    Push(PopupType::Store, PopupAction::Show, true, false);
    Frame();
    PushAction(PopupAction::Back);
    // InGameUI is still shown, so it is not initialised again.
    EXPECT_EQ(Frame(), (Log{"Dispose 3", "Hide 3", "Refresh 2", "Refresh 3"}));
    EXPECT_EQ(system.History(), std::vector<PopupType>{PopupType::InGameUI});

    Push(PopupType::Store, PopupAction::Show, true, true);  // hides InGameUI this time
    Frame();
    PushAction(PopupAction::Back);
    EXPECT_EQ(Frame(), (Log{"Dispose 3", "Hide 3", "Init 2", "Show 2", "Refresh 2", "Refresh 3"}));

    // With one entry left, Back does nothing.
    PushAction(PopupAction::Back);
    EXPECT_EQ(Frame(), (Log{"Refresh 2", "Refresh 3"}));
    EXPECT_TRUE(Shown(PopupType::InGameUI));
}

TEST_F(UISystemTest, ClearHidesEverythingKeepsReusablePopupsAndStopsRefreshes) {
    Push(PopupType::InGameUI, PopupAction::Show, true, false);
    Push(PopupType::LevelResult, PopupAction::Show, false, false);  // not reusable
    Push(PopupType::Store, PopupAction::Show, false, false);
    Push(PopupType::Store, PopupAction::Hide);
    Frame();
    // Hidden reusable popups are refreshed too while the history holds something.
    EXPECT_EQ(Frame(), (Log{"Refresh 2", "Refresh 3", "Refresh 4"}));

    UI::PopupBase* hud = system.Find(PopupType::InGameUI);
    UI::PopupBase* store = system.Find(PopupType::Store);
    Engine::Ref<UI::PopupBase> result = system.Find(PopupType::LevelResult);
    PushAction(PopupAction::Clear);
    EXPECT_EQ(Frame(), (Log{"Dispose 2", "Hide 2", "Dispose 4", "Hide 4"}));
    EXPECT_TRUE(system.History().empty());
    EXPECT_FALSE(result) << "a popup that is not reusable is destroyed when hidden";
    EXPECT_EQ(system.PopupCount(), 2);
    EXPECT_EQ(Frame(), Log{}) << "no refresh while the history is empty";

    Push(PopupType::InGameUI, PopupAction::Show, true, false);
    Push(PopupType::Store, PopupAction::Show, false, false);
    Frame();
    EXPECT_EQ(system.Find(PopupType::InGameUI), hud);
    EXPECT_EQ(system.Find(PopupType::Store), store);
}

TEST_F(UISystemTest, RequestsThatFindNothingDoNothing) {
    Push(static_cast<PopupType>(9), PopupAction::Show, true, false);  // beyond the last template
    Push(PopupType::Tutorial, PopupAction::Hide);                     // never shown
    EXPECT_EQ(Frame(), Log{});
    EXPECT_EQ(system.PopupCount(), 0);
    // The type was still remembered: only the show itself found nothing.
    EXPECT_EQ(system.History(), std::vector<PopupType>{static_cast<PopupType>(9)});
}

TEST_F(UISystemTest, APopupDestroyedFromOutsideIsMadeAgain) {
    Push(PopupType::InGameUI, PopupAction::Show, true, false);
    Frame();
    UI::PopupBase* first = system.Find(PopupType::InGameUI);
    world.Scene.Destroy(&first->GetGameObject());
    Push(PopupType::InGameUI, PopupAction::Hide);  // ignored: nothing to hide
    EXPECT_EQ(Frame(), Log{});

    Push(PopupType::InGameUI, PopupAction::Show, false, false);
    EXPECT_EQ(Frame(), (Log{"Init 2", "Show 2", "Refresh 2"}));
    EXPECT_NE(system.Find(PopupType::InGameUI), nullptr);
}

TEST_F(UISystemTest, DisposeAtShutdownDisposesWithoutHiding) {
    Push(PopupType::InGameUI, PopupAction::Show, true, false);
    Push(PopupType::Store, PopupAction::Show, false, false);
    Frame();
    ProbePopup::Log.clear();
    system.Dispose(*world.State);
    EXPECT_EQ(ProbePopup::Log, (Log{"Dispose 2", "Dispose 3"}));
    EXPECT_TRUE(Shown(PopupType::InGameUI));
}

}  // namespace
}  // namespace Tessel::Pellow::Systems
