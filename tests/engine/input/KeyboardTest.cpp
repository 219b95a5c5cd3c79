/*
 * Checks that the keyboard keeps two separate facts about a key: whether it is held, and whether
 * it went down during the current frame. Key changes feed both, ending a frame drops the press but
 * keeps the hold, and a tap shorter than a frame still leaves its press visible.
 */
#include "engine/input/Keyboard.h"

#include <gtest/gtest.h>

namespace Engine {
namespace {

TEST(Keyboard, APressCountsForTheFrameAfterItAndHeldKeysDoNotRepeat) {
    Keyboard::SetKeyDown(Key::Space, true);
    EXPECT_TRUE(Keyboard::WasPressedThisFrame(Key::Space));
    EXPECT_TRUE(Keyboard::IsDown(Key::Space));
    EXPECT_FALSE(Keyboard::WasPressedThisFrame(Key::Return));
    Keyboard::EndFrame();
    EXPECT_FALSE(Keyboard::WasPressedThisFrame(Key::Space));
    EXPECT_TRUE(Keyboard::IsDown(Key::Space));
    // Space is still held, so this call changes nothing.
    Keyboard::SetKeyDown(Key::Space, true);  // a repeat from the platform is not a new press
    EXPECT_FALSE(Keyboard::WasPressedThisFrame(Key::Space));
}

TEST(Keyboard, ATapInsideOneFrameIsStillSeen) {
    Keyboard::SetKeyDown(Key::Space, true);
    Keyboard::SetKeyDown(Key::Space, false);
    EXPECT_TRUE(Keyboard::WasPressedThisFrame(Key::Space));
    EXPECT_FALSE(Keyboard::IsDown(Key::Space));
    Keyboard::Clear();
    EXPECT_FALSE(Keyboard::WasPressedThisFrame(Key::Space));
    EXPECT_FALSE(Keyboard::IsDown(Key::Count)) << "out-of-range keys read as up";
}

}  // namespace
}  // namespace Engine
