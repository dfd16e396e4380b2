#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <malloc.h>

#include "platform/engine/loop/frame_loop.h"
#include "platform/engine/render/assets/atlas.h"
#include "platform/engine/render/graphics.h"
#include "platform/engine/support/engine_test.h"

namespace kestrum {
namespace {

/// Frames in which the memory is looked at twice at the least, and what that finds is given back.
constexpr int twoLooks = 2 * 120 + 2;

struct Freed {
    void operator()(void* block) const { std::free(block); }
};
using Block = std::unique_ptr<void, Freed>;

/// The heap as a screen's teardown leaves it after a scene has gone: blocks freed between others that stay, so that
/// the heap cannot shrink past them and keeps them resident.
class GivenBackMemoryTest : public EngineTest {
protected:
    GivenBackMemoryTest() {
        // What the tests before freed goes back first, so that the blocks taken here are made resident anew, as a
        // match's are; the first look only counts.
        ::malloc_trim(0);
        step(twoLooks);
    }

    /// Frees `bytes` in blocks of 64 KB, below the size that is mapped on its own, each between two that stay, once
    /// they were held over a look, as a screen holds them.
    void freeBetweenKept(std::size_t bytes) {
        constexpr std::size_t blockBytes = 64 << 10;
        std::vector<Block> freed;
        const auto take = [](std::vector<Block>& blocks) {
            blocks.emplace_back(std::malloc(blockBytes));
            std::memset(blocks.back().get(), 1, blockBytes);
        };
        for (std::size_t done = 0; done < bytes; done += blockBytes) {
            take(kept_);
            take(freed);
        }
        take(kept_);
        EXPECT_EQ(givenBackIn(twoLooks), 0) << "while held";
    }

    static int givenBackIn(int frames) {
        const int before = Graphics::timesMemoryGivenBack();
        step(frames);
        return Graphics::timesMemoryGivenBack() - before;
    }

private:
    std::vector<Block> kept_;
};

// What the menu freed after a scene's release, its reward screens' teardown and the pictures that the atlas let go of
// once idle, stayed resident: some 4 MB after each match.
TEST_F(GivenBackMemoryTest, WhatIsFreedOutsideAFightIsGivenBackOnceWhenItComesToAFewMegabytes) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer's allocator keeps counts of its own";
#endif
    struct Case {
        const char* what;
        std::size_t freedBytes;
        int givenBack;
    };
    for (const auto& [what, freedBytes, givenBack] : {
             Case{"nothing freed", 0, 0},
             Case{"half a megabyte", 512 << 10, 0},
             Case{"eight megabytes", 8 << 20, 1},
             // Given back, the pages were taken again, which the allocator does not count as freed.
             Case{"eight megabytes more, where the last went", 8 << 20, 1},
         }) {
        freeBetweenKept(freedBytes);
        EXPECT_EQ(givenBackIn(twoLooks), givenBack) << what;
        EXPECT_EQ(givenBackIn(twoLooks), 0) << what << ", again with nothing more freed";
    }
}

// A buffer taken and freed again in every frame, as a window's pictures are at 1920x1080, is resident after each frame
// and gone right after a trim: measured just after giving back, the next look found it freed anew, and the idle menu
// gave back its memory every four seconds.
TEST_F(GivenBackMemoryTest, WhatEachFrameTakesAndFreesAgainIsNotGivenBackAtEveryLook) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer's allocator keeps counts of its own";
#endif
    constexpr std::size_t blockBytes = 64 << 10, blocks = 64;
    std::vector<Block> churned;
    const auto churn = [&churned] {
        for (std::size_t i = 0; i < blocks; ++i) {
            churned.emplace_back(std::malloc(blockBytes));
            std::memset(churned.back().get(), 1, blockBytes);
        }
        churned.clear();
    };
    // Below one that stays, so that the heap cannot shrink past it.
    churn();
    const Block kept(std::malloc(blockBytes));
    std::memset(kept.get(), 1, blockBytes);
    const auto hook = FrameLoop::hooks(Phase::Input).add(churn);
    step(twoLooks);
    EXPECT_LE(givenBackIn(4 * twoLooks), 1);
    FrameLoop::hooks(Phase::Input).remove(hook);
}

// A fight's frames reuse what they free and have no time for a trim; what it left goes back once it is over.
TEST_F(GivenBackMemoryTest, WhatAFightFreesWaitsForItsEnd) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer's allocator keeps counts of its own";
#endif
    Atlas::setRenewing(true);
    freeBetweenKept(8 << 20);
    EXPECT_EQ(givenBackIn(4 * twoLooks), 0);
    Atlas::setRenewing(false);
    EXPECT_EQ(givenBackIn(twoLooks), 1);
}

} // namespace
} // namespace kestrum
