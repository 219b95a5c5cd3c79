// Test entry point shared by every test program: empties all process-wide channels and pools
// before each test so cases cannot leak events or pooled objects into each other.
#include <gtest/gtest.h>

#include "engine/base/StaticResets.h"
#include "engine/base/Time.h"

namespace {
class ResetStatics : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        Engine::StaticResets::ResetAll();
        Engine::Time::Reset();
    }
};
}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetStatics);
    return RUN_ALL_TESTS();
}
