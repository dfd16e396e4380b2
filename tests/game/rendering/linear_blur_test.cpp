/*
 * Checks the blur jobs on tiny pictures whose results can be worked out by hand: a box of 2 *
 * radius + 1 pixels is averaged along rows and columns. The native jobs write into the buffer they
 * are given, while ColorArrayJob returns a new array and leaves its source alone.
 */
#include "game/rendering/linear_blur.h"

#include <gmock/gmock.h>

namespace game::LinearBlur {
namespace {

using testing::Each;
using testing::ElementsAre;

std::vector<std::uint8_t> reds(const std::vector<RGB24>& pixels) {
    std::vector<std::uint8_t> out;
    for (const auto& pixel : pixels) out.push_back(pixel.r);
    return out;
}

TEST(LinearBlurTest, ASinglePixelSpreadsOverItsBox) {
    std::vector<RGB24> pixels(9);
    pixels[4] = {255, 255, 255};
    NativeRGB24Job job(pixels, 9, 1, 1, 1);
    runOnWorker(job);
    job.Close();
    EXPECT_THAT(reds(pixels), ElementsAre(0, 0, 0, 85, 85, 85, 0, 0, 0));
}

TEST(LinearBlurTest, RadiusZeroAndNoIterationsChangeNothing) {
    std::vector<RGB24> pixels{{1, 2, 3}, {200, 100, 50}, {9, 9, 9}, {0, 255, 0}};
    const auto original = pixels;
    NativeRGB24Job(pixels, 2, 2, 0, 3).Execute();
    EXPECT_EQ(pixels, original);
    NativeRGB24Job(pixels, 2, 2, 5, 0).Execute();
    EXPECT_EQ(pixels, original);
}

TEST(LinearBlurTest, AUniformPictureStaysUniformAtItsBorders) {
    std::vector<RGBA32> pixels(7 * 5, RGBA32{10, 20, 30, 40});
    // At radius 3 the box of 7 is longer than a column of 5, so places outside the picture must
    // not count as zero.
    NativeRGBA32Job(pixels, 7, 5, 3, 2).Execute();
    EXPECT_THAT(pixels, Each(RGBA32{10, 20, 30, 40}));
    std::vector<std::uint16_t> deep(4 * 4, 60000);
    // Two samples already sum to 120000, past sixteen bits, so the running sum has to be wider.
    NativeR16Job(deep, 4, 4, 2, 2).Execute();
    EXPECT_THAT(deep, Each(60000));
}

TEST(LinearBlurTest, APictureOneWideBlursOnlyDownwards) {
    std::vector<std::uint16_t> column{0, 0, 300, 0, 0};
    NativeR16Job(column, 1, 5, 1, 1).Execute();
    EXPECT_THAT(column, ElementsAre(0, 100, 100, 100, 0));
    // Sixteen-bit values divide whole, dropping the remainder.
    std::vector<std::uint16_t> odd{0, 0, 200, 0, 0};
    NativeR16Job(odd, 1, 5, 1, 1).Execute();
    EXPECT_THAT(odd, ElementsAre(0, 66, 66, 66, 0));
}

TEST(LinearBlurTest, ColoursKeepTheirFractionsAndComeBackAsANewArray) {
    std::vector<Color> source{Color::black, Color::white, Color::black};
    ColorArrayJob job(source, 3, 1, 1, 1);
    runOnWorker(job);
    const auto result = job.GetResultsAndClose();
    ASSERT_EQ(result.size(), 3u);
    // The box at index 0 reaches past the border, and that place repeats the border pixel: (0 + 0
    // + 1) / 3, not 1 / 2.
    EXPECT_NEAR(result[0].r, 1 / 3.f, 1e-6f);
    EXPECT_NEAR(result[1].r, 1 / 3.f, 1e-6f);
    EXPECT_EQ(source[1], Color::white);
}

TEST(LinearBlurTest, ABufferOfTheWrongSizeIsRefused) {
    std::vector<RGB24> pixels(5);
    EXPECT_THROW(NativeRGB24Job(pixels, 2, 3, 1, 1), ArgumentException);
    std::vector<std::uint8_t> bytes(10);
    // Ten bytes are not a whole number of three-byte pixels.
    EXPECT_THROW(asRgb24(bytes), ArgumentException);
}

} // namespace
} // namespace game::LinearBlur
