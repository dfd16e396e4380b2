#include "flow/scene/menu_controller.h"

#include <gtest/gtest.h>

namespace flow {
namespace {

TEST(MenuControllerTest, VolumeInDecibels) {
    struct Case {
        float level, decibels;
    };
    for (const auto& [level, decibels] : {Case{0, -100}, Case{0.0009f, -100}, Case{-0.0005f, -100}, Case{1, 0},
                                          Case{0.5f, -6.0206f}, Case{0.1f, -20}}) {
        EXPECT_NEAR(volumeInDecibels(level), decibels, 1e-3) << level;
    }
}

} // namespace
} // namespace flow
