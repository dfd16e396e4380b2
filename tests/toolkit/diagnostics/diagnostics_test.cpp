/*
 * Exercises the diagnostic helpers by causing the events they watch for and then checking what was
 * logged or which nodes are still alive. The fixture copies log text into a vector from its
 * construction to its destruction, so a test can compare the whole output of one action. Nodes are
 * spawned from short text descriptions, and scene loads are followed by a step before survival is
 * checked. The texture test needs no log and works from sizes and format numbers alone.
 */
#include <future>

#include "core/comparers/finder.h"
#include "core/math/rect.h"
#include "core/pools/disposable.h"
#include "reactive/log/logged_lazy.h"
#include "toolkit/diagnostics/comparer_report.h"
#include "toolkit/diagnostics/tarnel_disposer.h"
#include "toolkit/diagnostics/texture_size.h"
#include "toolkit/support/toolkit_test.h"

namespace vrk {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

class Diagnostics : public ToolkitTest {
protected:
    ~Diagnostics() override { Debug::removeLogListener(listener_); }

    std::vector<std::string> lines;

private:
    // The callback captures this and appends to lines, so lines has to be declared first to exist
    // when the listener is registered. The destructor removes the listener before the members are
    // destroyed. The log type is ignored, so text of whatever severity lands in the same list.
    uint64_t listener_ =
        Debug::addLogListener([this](std::string_view text, std::string_view, LogType) { lines.emplace_back(text); });
};

TEST_F(Diagnostics, UnregisteredValueTypesAreListedOnceAtDestruction) {
    const auto node = spawn("LogUnregisteredOnDestroy:");
    // Raised twice so that a report without deduplication would name each type two times.
    for (int i = 0; i < 2; ++i) {
        Finder::OnEvent().Raise(ComparerType::EqComparer, EventType::FindUnregistered, TypeId::of<Vector2>());
        Finder::OnEvent().Raise(ComparerType::Comparer, EventType::FindUnregistered, TypeId::of<Rect>());
    }
    // Neither of these two may appear in the report: std::string is no value type, and the lookup
    // for Color did find a comparer.
    Finder::OnEvent().Raise(ComparerType::Comparer, EventType::FindUnregistered, TypeId::of<std::string>());
    Finder::OnEvent().Raise(ComparerType::Comparer, EventType::FindRegistered, TypeId::of<Color>());
    destroyImmediate(node);
    // The report is one log entry, with the sort order section first although the equality lookup
    // was raised first.
    EXPECT_THAT(lines, ElementsAre(format("Unregistered Sort Order Comparers :\n{0}\n\n"
                                          "Unregistered Equality Comparers :\n{1}\n",
                                          typeName<Rect>(), typeName<Vector2>())));
}

TEST_F(Diagnostics, AReportStaysOverLoadsUnlessToldAndWritesNothingWithoutAnUnregisteredLookup) {
    destroyImmediate(spawn("LogUnregisteredOnDestroy:"));
    EXPECT_THAT(lines, IsEmpty());

    Resources::addFile("scenes/elsewhere", "children: {Lamp: }");
    const auto kept = spawn("LogUnregisteredOnDestroy:");
    const auto dropped = spawn("LogUnregisteredOnDestroy: {destroyOnLoad: true}");
    SceneManager::loadSceneNow("elsewhere");
    step();
    // A handle tests false once its node is destroyed, so these two lines tell the surviving
    // report from the one that asked to go with its scene.
    EXPECT_TRUE(kept);
    EXPECT_FALSE(dropped);
}

TEST_F(Diagnostics, ASecondDisposerIsRefused) {
    const auto first = spawn("TarnelDisposer:")->getComponent<TarnelDisposer>();
    const auto second = spawn("TarnelDisposer:")->getComponent<TarnelDisposer>();
    EXPECT_THAT(takeWarnings(),
                ElementsAre(HasSubstr(
                    "Only one TarnelDisposer should exist at a time, instantiated by the DisposalQueue class.")));
    // The newcomer gives way, so the disposer already at work keeps running.
    EXPECT_FALSE(first->isDoomed());
    EXPECT_TRUE(second->isDoomed());
}

TEST_F(Diagnostics, TheDisposerStaysOverLoadsAndWhatIsDisposedInTheBackgroundGetsDisposed) {
    const auto disposer = spawn("TarnelDisposer:");
    Resources::addFile("scenes/elsewhere", "children: {Lamp: }");
    SceneManager::loadSceneNow("elsewhere");
    step();
    ASSERT_TRUE(disposer);

    // The callback holds its own share of the promise, so the promise stays valid even if the
    // disposal comes after this test has given up waiting.
    const auto done = std::make_shared<std::promise<void>>();
    auto disposed = done->get_future();
    qel::lib::Disposable<int>::Borrow(1, [done](int) { done->set_value(); }).DisposeInBackground();
    step();
    // The wait is bounded, so a disposal that never happens fails the test instead of hanging it.
    EXPECT_EQ(disposed.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    takeWarnings();
}

TEST_F(Diagnostics, ALoggedLazyValueLogsAtItsFirstRead) {
    const auto lazy = F::loggedLazy(
        "answer", [] { return 21; }, nullptr, LogLevel::INFO);
    EXPECT_TRUE(lines.empty());
    // Two reads give 21 + 21 = 42, yet one line is logged, so the second read must not initialize
    // again.
    EXPECT_EQ(lazy->strict() + lazy->strict(), 42);
    EXPECT_THAT(lines, ElementsAre(HasSubstr("Initializing lazy value: answer")));
}

TEST_F(Diagnostics, TextureSizesCountMipLevelsAndUncompressedCopies) {
    const auto sizeOf = [](int format, bool mipmaps) {
        const Owned<Texture> texture = create<Texture>(256, 256, static_cast<TextureFormat>(format), mipmaps);
        return TextureSize::textureSizeInBytes(*texture);
    };
    // At 4 bytes a pixel, 256 * 256 * 4 = 262,144. The mip chain down to 1x1 has 87,381 pixels,
    // which makes 349,524 bytes. Format 34 comes to 3 bytes a pixel, 196,608 in all.
    EXPECT_EQ(sizeOf(4, false), 262'144);
    EXPECT_EQ(sizeOf(4, true), 349'524);
    EXPECT_EQ(sizeOf(34, false), 196'608);
    EXPECT_EQ(sizeOf(47, false), 262'144);
    EXPECT_THROW(sizeOf(6, false), ArgumentOutOfRangeException);

    const std::vector<std::pair<int, float>> bits{{3, 24}, {20, 128},   {19, 64}, {62, 16},    {65, 8},   {49, 5.12f},
                                                  {64, 4}, {56, 3.56f}, {57, 2},  {58, 1.28f}, {53, .89f}};
    // The rates are compared exactly, fractions included, and the format number is printed to tell
    // which pair failed.
    for (const auto& [format, expected] : bits)
        EXPECT_EQ(TextureSize::bitsPerPixel(static_cast<TextureFormat>(format)), expected) << format;
    EXPECT_TRUE(TextureSize::containsAlpha(static_cast<TextureFormat>(65)));
    EXPECT_FALSE(TextureSize::containsAlpha(static_cast<TextureFormat>(64)));
}

} // namespace
} // namespace vrk
