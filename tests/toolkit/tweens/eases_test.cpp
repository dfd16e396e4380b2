#include "toolkit/tweens/eases.h"

#include <gtest/gtest.h>

namespace vrk {
namespace {

struct Named {
    const char* name;
    float (*ease)(float);
};

const Named catalogue[] = {
    {"linear", Eases::linear},
    {"quadIn", Eases::quadIn},
    {"quadOut", Eases::quadOut},
    {"quadInOut", Eases::quadInOut},
    {"cubicIn", Eases::cubicIn},
    {"cubicOut", Eases::cubicOut},
    {"cubicInOut", Eases::cubicInOut},
    {"quartIn", Eases::quartIn},
    {"quartOut", Eases::quartOut},
    {"quartInOut", Eases::quartInOut},
    {"quintIn", Eases::quintIn},
    {"quintOut", Eases::quintOut},
    {"quintInOut", Eases::quintInOut},
    {"sineIn", Eases::sineIn},
    {"sineOut", Eases::sineOut},
    {"sineInOut", Eases::sineInOut},
    {"circularIn", Eases::circularIn},
    {"circularOut", Eases::circularOut},
    {"circularInOut", Eases::circularInOut},
    {"expoIn", Eases::expoIn},
    {"expoOut", Eases::expoOut},
    {"expoInOut", Eases::expoInOut},
    {"elasticIn", Eases::elasticIn},
    {"elasticOut", Eases::elasticOut},
    {"elasticInOut", Eases::elasticInOut},
    {"backIn", Eases::backIn},
    {"backOut", Eases::backOut},
    {"backInOut", Eases::backInOut},
    {"bounceIn", Eases::bounceIn},
    {"bounceOut", Eases::bounceOut},
    {"bounceInOut", Eases::bounceInOut},
};

TEST(Eases, EveryCurveRunsFromZeroToOne) {
    EXPECT_EQ(std::size(catalogue), 31u);
    for (const auto& [name, ease] : catalogue) {
        EXPECT_NEAR(ease(0), 0, 1e-3f) << name;
        EXPECT_NEAR(ease(1), 1, 1e-3f) << name;
    }
    EXPECT_EQ(Eases::expoIn(0), 0);
    EXPECT_EQ(Eases::expoOut(1), 1);
}

TEST(Eases, BranchesAndOvershoots) {
    EXPECT_FLOAT_EQ(Eases::quadInOut(0.5f), 0.5f);
    // At exactly 4/11 the second branch gives 9.075·p² − 9.9·p + 3.4, not 121/16·p² (both near 1).
    const float p = 0.36363637f;
    EXPECT_FLOAT_EQ(Eases::bounceOut(p), 9.075f * p * p - 9.9f * p + 3.4f);
    EXPECT_FLOAT_EQ(Eases::backIn(0.5f), 0.125f - 0.5f);
    float highest = 0;
    for (int i = 0; i <= 100; ++i) highest = std::max(highest, Eases::elasticOut(i / 100.f));
    EXPECT_GT(highest, 1);
    EXPECT_FLOAT_EQ(Eases::quadIn(-0.5f), 0.25f);
    EXPECT_FLOAT_EQ(Eases::linear(1.5f), 1.5f);
}

TEST(Eases, APunchSwingsThroughItsSegmentsAndSettles) {
    struct Case {
        int vibrato;
        float elasticity;
        std::vector<float> lengths, ends;
    };
    const Case cases[] = {
        {1, 2, {1 / 3.f, 2 / 3.f}, {1, 0}},
        {2, 1, {1 / 3.f, 2 / 3.f}, {1, 0}},
        {3, 0.5f, {1 / 6.f, 1 / 3.f, 1 / 2.f}, {1, -0.5f, 0}},
        {10, 1, {}, {1, -1, 0.9f, -0.8f, 0.7f, -0.6f, 0.5f, -0.4f, 0.3f, 0}},
    };
    for (const auto& [vibrato, elasticity, lengths, ends] : cases) {
        const Ease punch = Eases::punch(vibrato, elasticity);
        EXPECT_FLOAT_EQ(punch(0), 0) << vibrato;
        EXPECT_NEAR(punch(1), 0, 1e-6f) << vibrato;
        float at = 0;
        for (std::size_t i = 0; i < ends.size(); ++i) {
            at += lengths.empty() ? (i + 1) / 55.f : lengths[i];
            EXPECT_NEAR(punch(at), ends[i], 1e-4f) << vibrato << " segment " << i;
        }
    }
}

} // namespace
} // namespace vrk
