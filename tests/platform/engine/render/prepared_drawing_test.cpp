#include <cstdlib>

#include "platform/engine/render/assets/atlas.h"
#include "platform/engine/render/assets/mesh.h"
#include "platform/engine/render/assets/sprite.h"
#include "platform/engine/render/components/sprite_renderer.h"
#include "platform/engine/render/device/graphics_device.h"
#include "platform/engine/render/graphics.h"
#include "platform/engine/render/painter.h"
#include "platform/engine/scene/scene.h"
#include "platform/engine/support/drawing_test.h"
#include "support/eventually.h"

namespace kestrum {
namespace {

/// Looks at the square from -10 to 10, with ten pixels to the unit.
class PreparedDrawingTest : public DrawingTest {
protected:
    PreparedDrawingTest() {
        Resources::addFile("art/green.svg",
                           R"(<svg width="100" height="100"><path d="M0 0H100V100H0z" fill="#0f0"/></svg>)");
        spawn("{position: [0, 0, -10], Camera: {fieldOfView: 90}}");
    }

    /// Prepares two large drawings, which two workers rasterise at once, and takes `step` every 10 ms until both are
    /// handed to the atlas: the workers are most often both done by the same step. Answers how many each step that
    /// handed any over handed.
    std::vector<std::int64_t> largeDrawingsHandedOverBy(const std::function<void()>& step) {
        Resources::addFile("art/lime.svg",
                           R"(<svg width="100" height="100"><path d="M0 0H100V100H0z" fill="#0f0"/></svg>)");
        const std::array<Handle<Sprite>, 2> drawings{Resources::require<Sprite>("art/green"),
                                                     Resources::require<Sprite>("art/lime")};
        for (const auto& drawing : drawings) drawing->prepare(4);
        const auto waiting = [&] {
            return std::ranges::count_if(drawings, [](const auto& d) { return d->isWaiting(); });
        };
        EXPECT_EQ(waiting(), 2);
        std::vector<std::int64_t> handed;
        EXPECT_TRUE(support::eventually(
            [&] {
                const auto before = waiting();
                step();
                if (waiting() < before) handed.push_back(before - waiting());
                return waiting() == 0;
            },
            std::chrono::minutes(1), std::chrono::milliseconds(10)));
        return handed;
    }

    /// Packs a picture a frame, each while the frame before drew from the page, above or below the green square at
    /// the middle, and checks that each frame shows them all and the square; answers their textures.
    std::vector<Handle<Texture>> addAPictureAFrame(const std::string& prefix, float y) {
        const std::array<std::pair<const char*, Color>, 5> colors{{{"#f00", Color(1, 0, 0)},
                                                                   {"#00f", Color(0, 0, 1)},
                                                                   {"#ff0", Color(1, 1, 0)},
                                                                   {"#0ff", Color(0, 1, 1)},
                                                                   {"#f0f", Color(1, 0, 1)}}};
        std::vector<Handle<Texture>> pages;
        for (size_t i = 0; i < colors.size(); ++i) {
            const auto name = format("art/{0}{1}", prefix, i);
            Resources::addFile(name + ".svg",
                               format(R"(<svg width="100" height="100"><path d="M0 0H100V100H0z" fill="{0}"/></svg>)",
                                      colors[i].first));
            spawn(format("{{position: [{0}, {1}, 0], SpriteRenderer: {{sprite: {2}}}}}", -8 + 4 * static_cast<int>(i),
                         y, name));
            const auto picture = drawFrame();
            for (size_t shown = 0; shown <= i; ++shown) {
                const int x = 100 + (-8 + 4 * static_cast<int>(shown)) * 10;
                EXPECT_THAT(picture.at(x, static_cast<int>(100 + y * 10)), LooksLike(colors[shown].second))
                    << prefix << ", frame " << i << ", picture " << shown;
            }
            EXPECT_THAT(picture.at(100, 100), LooksLike(Color::green)) << prefix << ", frame " << i;
            pages.push_back(Resources::require<Sprite>(name)->region(0.1f, false).texture);
        }
        return pages;
    }

    static void sceneGoes() {
        SceneManager::unloadSceneAsync(SceneManager::createScene("Gone"));
        drawFrame();
        drawFrame();
    }
};

TEST_F(PreparedDrawingTest, ANewSizeOfAPictureShowsTheNearestMadeUntilItsOwnIsMadeBetweenFrames) {
    auto& sprite = *Resources::require<Sprite>("art/green");
    // With no level made, the one asked for is made at once: 100 pixels a side.
    const Vector2 nominal = sprite.region(1, false).uv.size();
    EXPECT_GT(nominal.x, 0);
    // Four times larger waits, and the nominal level stands in for it.
    EXPECT_EQ(sprite.region(4, false).uv.size(), nominal);
    EXPECT_EQ(sprite.region(4, false).uv.size(), nominal);
    // A repeating picture has no level of its kind yet, so it is made at once.
    EXPECT_TRUE(sprite.region(4, true).texture);
    Sprite::makeWaitingLevels(1);
    EXPECT_EQ(sprite.region(4, false).uv.size(), nominal * 4);

    // Drawn at a new size, it shows at once from what stands in.
    spawn("{scale: 2, SpriteRenderer: {sprite: art/green}}");
    EXPECT_THAT(drawFrame().at(100, 100), LooksLike(Color::green));
    EXPECT_THAT(drawFrame().at(100, 100), LooksLike(Color::green));
}

TEST_F(PreparedDrawingTest, WaitingLevelsOfAGonePictureAreLeftAndTheBudgetKeepsTheRestWaiting) {
    Resources::addFile("art/blue.svg",
                       R"(<svg width="100" height="100"><path d="M0 0H100V100H0z" fill="#00f"/></svg>)");
    auto green = Resources::require<Sprite>("art/green");
    auto& blue = *Resources::require<Sprite>("art/blue");
    const Vector2 nominal = green->region(1, false).uv.size();
    blue.region(1, false);
    green->region(2, false);
    blue.region(2, false);
    blue.region(4, false);
    destroyImmediate(green);
    // No time to spare makes one level, the oldest of those still wanted.
    Sprite::makeWaitingLevels(0);
    EXPECT_EQ(blue.region(2, false).uv.size(), nominal * 2);
    EXPECT_EQ(blue.region(4, false).uv.size(), nominal * 2);
    Sprite::makeWaitingLevels(0);
    EXPECT_EQ(blue.region(4, false).uv.size(), nominal * 4);
}

// A picture prepared before it shows is made between frames, so that its first draw finds it: at the size guessed,
// or standing in until the one drawn is made. A picture that has a level of its kind already is not queued.
TEST_F(PreparedDrawingTest, APreparedPictureIsMadeBetweenFramesAndItsFirstDrawMakesNothingAtOnce) {
    auto& sprite = *Resources::require<Sprite>("art/green");
    sprite.prepare(2);
    sprite.prepare(2);
    EXPECT_TRUE(sprite.isWaiting());
    EXPECT_EQ(Atlas::firstPage(), nullptr) << "made inside the call";
    Sprite::makeWaitingLevels(0);
    EXPECT_FALSE(sprite.isWaiting()) << "queued twice";
    const Vector2 large = sprite.region(2, false).uv.size();
    EXPECT_GT(large.x, 0);
    // A guess off by a level: the one made stands in and the right one waits.
    EXPECT_EQ(sprite.region(1, false).uv.size(), large);
    EXPECT_TRUE(sprite.isWaiting());
    Sprite::makeWaitingLevels(0);
    EXPECT_EQ(sprite.region(1, false).uv.size() * 2, large);
    sprite.prepare(4);
    EXPECT_FALSE(sprite.isWaiting());
}

// A drawing prepared, or made again, at a level larger than is made at once in a fight is rasterised on a worker: the
// steps between frames start it and only hand its pixels to the atlas once it is done. In place, the main screen's
// glow of 1,024 pixels a side held a loading frame 26 ms.
TEST_F(PreparedDrawingTest, APreparedLargeDrawingIsRasterisedOnAWorkerAndOnlyPlacedBetweenFrames) {
    auto& sprite = *Resources::require<Sprite>("art/green");
    const auto madeOnAWorker = [&](const char* how) {
        EXPECT_TRUE(sprite.isWaiting()) << how;
        Sprite::makeWaitingLevels(0);
        EXPECT_EQ(Atlas::firstPage(), nullptr) << how << ": rasterised in place";
        ASSERT_TRUE(support::eventually([&] {
            Sprite::makeWaitingLevels(0);
            return !sprite.isWaiting();
        })) << how;
        const auto& region = sprite.region(4, false);
        ASSERT_TRUE(region.texture) << how;
        // Four screen pixels to each of its 100 make 400 a side, above the 256 made at once.
        EXPECT_EQ(math::roundToInt(region.uv.width * static_cast<float>(region.texture->width())), 400) << how;
    };
    sprite.prepare(4);
    madeOnAWorker("prepared");
    Atlas::clear();
    sprite.remakeReleasedLevels();
    madeOnAWorker("made again");
}

// A large level's storage and upload come in the frame that first draws it, whatever the time that its hand-over took:
// two of the map's drawings, 3,200 by 900 pixels, handed over together held a loading frame 26 to 35 ms.
TEST_F(PreparedDrawingTest, OfTheLargeDrawingsThatWorkersRasterisedOneIsHandedToTheAtlasACall) {
    EXPECT_THAT(largeDrawingsHandedOverBy([] { Sprite::makeWaitingLevels(1); }), testing::ElementsAre(1, 1));
}

// Steps between frames that leave the large ones to the frame's own call, as a match's loading screen takes, hand none
// of them over: with both calls handing one over, two such drawings took their storage in one frame.
TEST_F(PreparedDrawingTest, StepsThatLeaveTheLargeDrawingsToTheFrameHandOverOneAFrame) {
    EXPECT_THAT(largeDrawingsHandedOverBy([this] {
                    Sprite::makeWaitingLevels(1, false);
                    drawFrame();
                }),
                testing::ElementsAre(1, 1));
}

// A picture that a scene coming back will show has the levels that it had before the atlas let them go made again
// between frames, not inside the call, and no level that it never had.
TEST_F(PreparedDrawingTest, LevelsThatTheAtlasLetGoAreMadeAgainBetweenFramesWhenAsked) {
    auto& sprite = *Resources::require<Sprite>("art/green");
    const Vector2 nominal = sprite.region(1, false).uv.size();
    Atlas::clear();
    sprite.remakeReleasedLevels();
    EXPECT_EQ(Atlas::firstPage(), nullptr);
    Sprite::makeWaitingLevels(0);
    ASSERT_NE(Atlas::firstPage(), nullptr);
    const auto page = sprite.region(1, false).texture;
    EXPECT_EQ(page.get(), Atlas::firstPage());
    Sprite::makeWaitingLevels(1);
    EXPECT_EQ(sprite.region(1, false).texture, page);
    // The nominal level stands in for one never made.
    EXPECT_EQ(sprite.region(4, false).uv.size(), nominal);
}

// Under a cover a drawing that a camera draws is rasterised on a worker: the frames only start it, and hand its pixels
// to the atlas once it is done. One whose worker is still at it when the cover goes is made for the frame that shows
// it.
TEST_F(PreparedDrawingTest, UnderACoverADrawingIsRasterisedOnAWorkerAndLeftOutUntilItIsDone) {
    spawn("SpriteRenderer: {sprite: art/green}");
    const auto& green = *Resources::require<Sprite>("art/green");
    {
        const Sprite::Covered covered;
        EXPECT_THAT(drawFrame().at(100, 100), testing::Not(LooksLike(Color::green)));
        EXPECT_TRUE(green.isWaiting());
        // Made in place, it would show in this frame: its worker starts only now.
        EXPECT_THAT(drawFrame().at(100, 100), testing::Not(LooksLike(Color::green)));
        ASSERT_TRUE(support::eventually([&] {
            Sprite::makeWaitingLevels(0);
            return !green.isWaiting();
        }));
        EXPECT_THAT(drawFrame().at(100, 100), LooksLike(Color::green));
    }

    Resources::addFile("art/red.svg", R"(<svg width="100" height="100"><path d="M0 0H100V100H0z" fill="#f00"/></svg>)");
    spawn("{position: [5, 0, 0], SpriteRenderer: {sprite: art/red}}");
    {
        const Sprite::Covered covered;
        drawFrame();
        Sprite::makeWaitingLevels(0);
    }
    const auto picture = drawFrame();
    EXPECT_THAT(picture.at(150, 100), LooksLike(Color::red));
    EXPECT_THAT(picture.at(100, 100), LooksLike(Color::green));
}

// The first frame after the cover cannot wait, and makes a drawing still waiting for its worker in place; the worker
// that a later step would start for it again rasterised it twice and kept its pixels as long as the sprite.
TEST_F(PreparedDrawingTest, ADrawingMadeInPlaceAsTheCoverGoesIsNotRasterisedAgainOnAWorker) {
    spawn("SpriteRenderer: {sprite: art/green}");
    const auto& green = *Resources::require<Sprite>("art/green");
    {
        const Sprite::Covered covered;
        drawFrame();
        ASSERT_TRUE(green.isWaiting());
    }
    EXPECT_THAT(drawFrame().at(100, 100), LooksLike(Color::green));
    Sprite::makeWaitingLevels(0);
    EXPECT_FALSE(green.isWaiting());
    EXPECT_EQ(Sprite::waitingLevelCount(), 0u);
}

// In a fight a large drawing that a camera first draws is made at once at a small level, which shows in that frame and
// stands in while a worker rasterises the one wanted; a small one, or one that no camera draws, is made whole at once.
TEST_F(PreparedDrawingTest, InAFightALargeDrawingShowsASmallLevelAtOnceUntilAWorkerHasMadeItsOwn) {
    const auto pixelsAcross = [](const SpriteRegion& region) {
        return math::roundToInt(region.uv.width * static_cast<float>(region.texture->width()));
    };
    for (const std::string_view name : {"blue", "navy"}) {
        Resources::addFile(format("art/{0}.svg", name),
                           R"(<svg width="100" height="100"><path d="M0 0H100V100H0z" fill="#00f"/></svg>)");
    }
    auto& green = *Resources::require<Sprite>("art/green");
    auto& blue = *Resources::require<Sprite>("art/blue");
    auto& navy = *Resources::require<Sprite>("art/navy");
    const Sprite::Fighting fighting;
    // Eight screen pixels to each of its 100 makes 800 a side, above the 256 made at once.
    spawn("{scale: 80, SpriteRenderer: {sprite: art/green}}");
    EXPECT_THAT(drawFrame().at(100, 100), LooksLike(Color::green));
    EXPECT_TRUE(green.isWaiting());
    EXPECT_EQ(pixelsAcross(green.region(8, false, true)), 200);
    ASSERT_TRUE(support::eventually([&] {
        Sprite::makeWaitingLevels(0);
        return !green.isWaiting();
    }));
    EXPECT_EQ(pixelsAcross(green.region(8, false, true)), 800);
    EXPECT_THAT(drawFrame().at(100, 100), LooksLike(Color::green));

    EXPECT_EQ(pixelsAcross(blue.region(8, false, false)), 800);
    EXPECT_EQ(pixelsAcross(navy.region(2, false, true)), 200);
    EXPECT_FALSE(blue.isWaiting() || navy.isWaiting());
}

TEST_F(PreparedDrawingTest, PreparedProgramsOutlastTheNextSceneChangeButNotTheOneAfter) {
    spawn("SpriteRenderer: {sprite: art/green}");
    EXPECT_THAT(drawFrame().at(100, 100), LooksLike(Color::green));
    sceneGoes();
    auto& device = *GraphicsDevice::current();
    const size_t drawn = device.programCount();
    int steps = 0;
    while (Graphics::prepareDrawing(steps)) ++steps;
    EXPECT_EQ(steps, 6);
    EXPECT_FALSE(Graphics::prepareDrawing(-1));
    const size_t prepared = device.programCount();
    // Graded, dissolving, both, text graded or not, and untextured shapes, beside the plain picture that was drawn.
    EXPECT_GE(prepared, drawn + 5);
    EXPECT_THAT(drawFrame().at(100, 100), LooksLike(Color::green));
    sceneGoes();
    EXPECT_EQ(device.programCount(), prepared);
    sceneGoes();
    EXPECT_EQ(device.programCount(), drawn);
}

TEST_F(PreparedDrawingTest, APageThatRenewsWhileDrawnShowsWhatItHeldAndWhatEachFrameAdds) {
    spawn("SpriteRenderer: {sprite: art/green}");
    EXPECT_THAT(drawFrame().at(100, 100), LooksLike(Color::green));
    std::vector<Handle<Texture>> pages;
    for (const bool renewing : {true, false}) {
        Atlas::setRenewing(renewing);
        std::ranges::copy(addAPictureAFrame(renewing ? "renewed" : "kept", renewing ? 4 : -4), back_inserter(pages));
    }
    // One page took them all.
    EXPECT_EQ(pages.front(), Resources::require<Sprite>("art/green")->region(0.1f, false).texture);
    EXPECT_TRUE(std::ranges::all_of(pages, [&](const auto& page) { return page == pages.front(); }));
}

TEST_F(PreparedDrawingTest, APagePreparedForRenewingTakesItsSecondStorageAtOnceAndShowsWhatItHeld) {
    spawn("SpriteRenderer: {sprite: art/green}");
    EXPECT_THAT(drawFrame().at(100, 100), LooksLike(Color::green));
    // Only a page that renews takes one.
    EXPECT_FALSE(Atlas::prepareRenewal());
    Atlas::setRenewing(true);
    EXPECT_TRUE(Atlas::prepareRenewal());
    EXPECT_FALSE(Atlas::prepareRenewal());
    EXPECT_THAT(drawFrame().at(100, 100), LooksLike(Color::green));
    // The first write while drawn goes into the prepared storage, which holds the green square copied into it.
    addAPictureAFrame("renewed", 4);
}

// Once it renews no more, a page lets its second storage go at its next draw, though nothing is written to it: a page
// drawn on and on at the menu after a fight kept its 16 MB again.
TEST_F(PreparedDrawingTest, APageThatRenewsNoMoreLetsItsSecondStorageGoAtItsNextDraw) {
    spawn("SpriteRenderer: {sprite: art/green}");
    drawFrame();
    Atlas::setRenewing(true);
    ASSERT_TRUE(Atlas::prepareRenewal());
    addAPictureAFrame("renewed", 4);
    Atlas::setRenewing(false);
    EXPECT_THAT(drawFrame().at(100, 100), LooksLike(Color::green));
    // Another is made only where the page has none besides its own.
    Atlas::setRenewing(true);
    EXPECT_TRUE(Atlas::prepareRenewal()) << "the page kept its second storage";
    EXPECT_THAT(drawFrame().at(100, 100), LooksLike(Color::green));
}

/// Drivers may hand a deleted texture's name to the next one made; this one only when asked before its context is made.
struct NamesReused {
    NamesReused() { setenv("force_gl_names_reuse", "true", 0); }
};

class ReusedNamesTest : private NamesReused, public PreparedDrawingTest {};

// A storage that a page let go may have been on the mask unit when the page last drew as a mask; the driver took it
// off, and the texture given its name next, drawn as a mask, was taken for bound there and sampled nothing.
TEST_F(ReusedNamesTest, ATextureGivenTheNameOfAPagesGoneStorageMasksWhatIsDrawn) {
    spawn("SpriteRenderer: {sprite: art/green}");
    drawFrame();
    Atlas::setRenewing(true);
    ASSERT_TRUE(Atlas::prepareRenewal());
    addAPictureAFrame("renewed", 4);
    // Both storages idle, so that the write below renews the page once.
    drawFrame();
    drawFrame();
    const auto byPage = create<RenderTexture>(100, 100), byTexture = create<RenderTexture>(100, 100);
    std::vector<Vertex> quad;
    appendQuad(quad, {0, 0, 100, 100}, Color::red);
    const auto maskedBy = [&](Sprite& mask, const Handle<RenderTexture>& target) {
        Graphics::paint(target, Projection::pixels({100, 100}), [&](Painter& painter) {
            painter.maskWith(mask, {0, 0, 100, 100}, {});
            painter.draw({.vertices = quad});
        });
        return Graphics::readPixels(target);
    };
    EXPECT_THAT(maskedBy(*Resources::require<Sprite>("art/green"), byPage).at(50, 50), LooksLike(Color::red));
    // Written while drawn, the page takes its other storage; renewing no more, it lets go the one on the mask unit.
    Resources::addFile("art/last.svg",
                       R"(<svg width="100" height="100"><path d="M0 0H100V100H0z" fill="#f00"/></svg>)");
    spawn("{position: [4, -4, 0], SpriteRenderer: {sprite: art/last}}");
    EXPECT_THAT(drawFrame().at(140, 60), LooksLike(Color::red));
    Atlas::setRenewing(false);
    EXPECT_THAT(drawFrame().at(100, 100), LooksLike(Color::green));
    // Opaque on the left alone, and made on the main unit.
    Bitmap left(100, 100);
    for (int y = 0; y < left.height; ++y) {
        for (int x = 0; x < left.width / 2; ++x) left.at(x, y) = Color32(255, 255, 255, 255);
    }
    const auto texture = create<Texture>(left);
    // Into a target that has its storage already, so that the texture takes the name let go.
    Graphics::blit(*texture, byPage);
    Sprite mask(texture, {0, 0, 100, 100});
    const auto picture = maskedBy(mask, byTexture);
    EXPECT_THAT(picture.at(25, 50), LooksLike(Color::red));
    EXPECT_THAT(picture.at(75, 50), LooksLike(Color::clear));
}

} // namespace
} // namespace kestrum
