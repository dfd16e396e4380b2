/*
 * Checks the easing curves through one table that pairs a name with a function pointer. That table
 * drives two tests: one looks at the end points, the other compares values inside the range with a
 * second set of formulas, looked up by name and computed in double precision. Branch borders,
 * overshoot and input outside 0 to 1 are pinned with single values. The punch curve is built at
 * run time from two parameters, so it stays out of the table and has cases of its own.
 */
#include "toolkit/tweens/eases.h"

#include <cmath>
#include <string_view>

#include <gtest/gtest.h>

namespace vrk {
namespace {

// The name is both the failure text and the key for expected(), so it has to match a row there
// letter for letter.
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
    // One linear curve plus ten families of In, Out and InOut make 31, so a row lost from the
    // table fails here instead of quietly shortening both loops.
    EXPECT_EQ(std::size(catalogue), 31u);
    for (const auto& [name, ease] : catalogue) {
        EXPECT_NEAR(ease(0), 0, 1e-3f) << name;
        EXPECT_NEAR(ease(1), 1, 1e-3f) << name;
    }
    // The plain formula 2^(10p - 10) gives about 0.00098 at 0, which the 1e-3 tolerance above lets
    // through. These exact comparisons demand a true 0 and a true 1.
    EXPECT_EQ(Eases::expoIn(0), 0);
    EXPECT_EQ(Eases::expoOut(1), 1);
}

TEST(Eases, BranchesAndOvershoots) {
    EXPECT_FLOAT_EQ(Eases::quadInOut(0.5f), 0.5f);
    // At exactly 4/11 the second branch gives 9.075·p² − 9.9·p + 3.4, not 121/16·p² (both near 1).
    const float p = 0.36363637f;
    EXPECT_FLOAT_EQ(Eases::bounceOut(p), 9.075f * p * p - 9.9f * p + 3.4f);
    // At 0.5 the sine factor is 1, so the curve stands at -0.375, below its starting value.
    EXPECT_FLOAT_EQ(Eases::backIn(0.5f), 0.125f - 0.5f);
    float highest = 0;
    for (int i = 0; i <= 100; ++i) highest = std::max(highest, Eases::elasticOut(i / 100.f));
    EXPECT_GT(highest, 1);
    // These two curves do not clamp their input: squaring -0.5 gives 0.25, and linear passes 1.5
    // straight through.
    EXPECT_FLOAT_EQ(Eases::quadIn(-0.5f), 0.25f);
    EXPECT_FLOAT_EQ(Eases::linear(1.5f), 1.5f);
}

/// Each curve in its textbook form, in double precision; the last three families are this library's own.
double expected(std::string_view name, double p) {
    const double pi = std::acos(-1.0), elastic = 13 * pi / 2;
    const auto back = [pi](double f) { return f * f * f - f * std::sin(f * pi); };
    // Four parabolas that meet at 1 on each border; at 8/11 the second gives 4.8 - 7.2 + 3.4 = 1.
    // For q = 0.5 the second applies and gives 0.71875.
    const auto bounceOut = [](double q) {
        if (q < 4 / 11.0) return 121 / 16.0 * q * q;
        if (q < 8 / 11.0) return 363 / 40.0 * q * q - 99 / 10.0 * q + 17 / 5.0;
        if (q < 9 / 10.0) return 4356 / 361.0 * q * q - 35442 / 1805.0 * q + 16061 / 1805.0;
        return 54 / 5.0 * q * q - 513 / 25.0 * q + 268 / 25.0;
    };
    // Exactly 0.5 belongs to the second half.
    const bool early = p < 0.5;
    // With power 2, p = 0.25 gives 2 * 0.0625 = 0.125 and p = 0.75 gives 1 - 0.25 / 2 = 0.875.
    const auto inOut = [&](double power) {
        return early ? std::pow(2, power - 1) * std::pow(p, power) : 1 - std::pow(2 - 2 * p, power) / 2;
    };
    // Each call computes the whole table before the search, so the order of the rows does not
    // matter.
    const std::pair<std::string_view, double> table[] = {
        {"linear", p},
        {"quadIn", p * p},
        {"quadOut", 1 - (1 - p) * (1 - p)},
        {"quadInOut", inOut(2)},
        {"cubicIn", std::pow(p, 3)},
        {"cubicOut", 1 - std::pow(1 - p, 3)},
        {"cubicInOut", inOut(3)},
        {"quartIn", std::pow(p, 4)},
        {"quartOut", 1 - std::pow(1 - p, 4)},
        {"quartInOut", inOut(4)},
        {"quintIn", std::pow(p, 5)},
        {"quintOut", 1 - std::pow(1 - p, 5)},
        {"quintInOut", inOut(5)},
        {"sineIn", 1 - std::cos(p * pi / 2)},
        {"sineOut", std::sin(p * pi / 2)},
        {"sineInOut", (1 - std::cos(p * pi)) / 2},
        {"circularIn", 1 - std::sqrt(1 - p * p)},
        {"circularOut", std::sqrt(1 - (p - 1) * (p - 1))},
        {"circularInOut",
         early ? (1 - std::sqrt(1 - 4 * p * p)) / 2 : (std::sqrt(1 - (2 - 2 * p) * (2 - 2 * p)) + 1) / 2},
        {"expoIn", std::pow(2, 10 * p - 10)},
        {"expoOut", 1 - std::pow(2, -10 * p)},
        {"expoInOut", early ? std::pow(2, 20 * p - 10) / 2 : 1 - std::pow(2, 10 - 20 * p) / 2},
        {"elasticIn", std::sin(elastic * p) * std::pow(2, 10 * (p - 1))},
        {"elasticOut", std::sin(-elastic * (p + 1)) * std::pow(2, -10 * p) + 1},
        {"elasticInOut", early ? std::sin(elastic * 2 * p) * std::pow(2, 20 * p - 10) / 2
                               : (std::sin(-elastic * 2 * p) * std::pow(2, 10 - 20 * p) + 2) / 2},
        {"backIn", back(p)},
        {"backOut", 1 - back(1 - p)},
        {"backInOut", early ? back(2 * p) / 2 : (1 - back(2 - 2 * p)) / 2 + 0.5},
        {"bounceIn", 1 - bounceOut(1 - p)},
        {"bounceOut", bounceOut(p)},
        {"bounceInOut", early ? (1 - bounceOut(1 - 2 * p)) / 2 : bounceOut(2 * p - 1) / 2 + 0.5},
    };
    for (const auto& [known, value] : table) {
        if (known == name) return value;
    }
    // This failure does not end the test, so the remaining curves are still compared.
    ADD_FAILURE() << "no formula for " << name;
    return 0;
}

TEST(Eases, MatchTheirFormulasAtAQuarterAHalfAndThreeQuarters) {
    for (const auto& [name, ease] : catalogue) {
        // The three points are exact in binary, so float and double start from the same p and the
        // tolerance has just the rounding inside the curve to cover.
        for (const float p : {0.25f, 0.5f, 0.75f}) EXPECT_NEAR(ease(p), expected(name, p), 2e-5) << name << " at " << p;
    }
}

TEST(Eases, APunchSwingsThroughItsSegmentsAndSettles) {
    struct Case {
        int vibrato;
        float elasticity;
        // Lengths are shares of the whole run, and ends holds the value reached when each segment
        // closes.
        std::vector<float> lengths, ends;
    };
    const Case cases[] = {
        {1, 2, {1 / 3.f, 2 / 3.f}, {1, 0}},
        {2, 1, {1 / 3.f, 2 / 3.f}, {1, 0}},
        {3, 0.5f, {1 / 6.f, 1 / 3.f, 1 / 2.f}, {1, -0.5f, 0}},
        // The elasticity is held within 0 and 1: no swing back at all, or no more than the swing forth.
        {3, -1, {1 / 6.f, 1 / 3.f, 1 / 2.f}, {1, 0, 0}},
        {5, 2, {1 / 15.f, 2 / 15.f, 3 / 15.f, 4 / 15.f, 5 / 15.f}, {1, -1, 0.8f, -0.6f, 0}},
        {10, 1, {}, {1, -1, 0.9f, -0.8f, 0.7f, -0.6f, 0.5f, -0.4f, 0.3f, 0}},
    };
    for (const auto& [vibrato, elasticity, lengths, ends] : cases) {
        const Ease punch = Eases::punch(vibrato, elasticity);
        EXPECT_FLOAT_EQ(punch(0), 0) << vibrato;
        EXPECT_NEAR(punch(1), 0, 1e-6f) << vibrato;
        float at = 0;
        for (std::size_t i = 0; i < ends.size(); ++i) {
            // An empty list stands for ten segments with lengths 1/55 to 10/55, since 1 + 2 + ...
            // + 10 = 55.
            at += lengths.empty() ? (i + 1) / 55.f : lengths[i];
            EXPECT_NEAR(punch(at), ends[i], 1e-4f) << vibrato << " segment " << i;
        }
    }

    // Outside 0..1 a swing stays between its two ends: at rest before the start, and far past the end where
    // the last swing began.
    const Ease punch = Eases::punch(3, 0.5f);
    // The last swing runs from -0.5 at p = 0.5 to 0 at p = 1. At 1.25 it is 1.5 lengths in, and a
    // quad-out curve gives 1 - 0.25 = 0.75, hence -0.125. At 3 the same curve gives -15, which is
    // held at 0, hence -0.5.
    const std::pair<float, float> outside[] = {{-1, 0}, {-0.01f, 0}, {1.25f, -0.5f + 0.5f * 0.75f}, {3, -0.5f}};
    for (const auto& [p, value] : outside) EXPECT_NEAR(punch(p), value, 1e-5f) << "at " << p;
}

} // namespace
} // namespace vrk
