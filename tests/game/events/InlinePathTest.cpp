#include "game/events/InlinePath.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <type_traits>

using Tessel::Pellow::Events::InlinePath;

// Queued events are copied byte for byte and dropped without destructors.
static_assert(std::is_trivially_copyable_v<InlinePath> && std::is_trivially_destructible_v<InlinePath>);

TEST(InlinePath, KeepsPathsThatFitAndRejectsTheRestWhole) {
    using namespace std::string_literals;
    struct Case {
        std::string Text;
        bool Kept;
    };
    const Case cases[] = {
        {"", true},
        {"meshes/rock.glb", true},
        {std::string(InlinePath::Capacity, 'a'), true},
        {std::string(InlinePath::Capacity + 1, 'a'), false},  // cut short it would name another file
        {"textures/a.png\0../../secret"s, false},             // a C reader would stop at the NUL
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text.size());
        const InlinePath path(c.Text);
        EXPECT_EQ(path.Rejected(), !c.Kept);
        if (c.Kept) {
            EXPECT_EQ(path.View(), c.Text);
            EXPECT_EQ(std::string_view(path.CStr()), c.Text);
            EXPECT_EQ(path.Length(), static_cast<int>(c.Text.size()));
        } else {
            EXPECT_TRUE(path.Empty());
            EXPECT_STREQ(path.CStr(), "");
        }
    }
}
