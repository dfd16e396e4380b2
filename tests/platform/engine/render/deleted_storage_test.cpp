#include <fstream>

#include <malloc.h>
#include <unistd.h>

#include "platform/engine/render/assets/mesh.h"
#include "platform/engine/render/graphics.h"
#include "platform/engine/render/painter.h"
#include "platform/engine/scene/scene.h"
#include "platform/engine/support/drawing_test.h"

namespace kestrum {
namespace {

double residentMebibytes() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1 << 20);
}

/// As the game has it from launch, so that each storage of a megabyte or more is mapped on its own.
struct OwnMappings {
    OwnMappings() { ::mallopt(M_MMAP_THRESHOLD, 1 << 20); }
};

/// Whether the pictures are deleted at the menu, as the atlas lets go of what went undrawn there, or just after a scene
/// went.
enum class Deleted { AtTheMenu, AfterTheSceneWent };

void PrintTo(Deleted deleted, std::ostream* out) {
    *out << (deleted == Deleted::AtTheMenu ? "AtTheMenu" : "AfterTheSceneWent");
}

class DeletedStorageTest : private OwnMappings, public DrawingTest, public testing::WithParamInterface<Deleted> {
protected:
    static constexpr int pictureCount = 4, pictureSide = 2048, targetCount = 6, targetSide = 512;
    static constexpr double picturesMebibytes = pictureCount * pictureSide * pictureSide * 4.0 / (1 << 20);

    DeletedStorageTest() {
        for (int i = 0; i < pictureCount; ++i) {
            pictures.push_back(create<Texture>(pictureSide, pictureSide));
            pictures.back()->keepPixelsOnDeviceOnly();
        }
        for (int i = 0; i < targetCount; ++i) targets.push_back(create<RenderTexture>(targetSide, targetSide));
    }

    /// As a fight's: the pictures drawn in layers into several targets a frame, and one of them onto the screen, each
    /// frame presented without waiting for its drawing.
    void drawHeavyFrames(int frames) {
        std::vector<Vertex> quad;
        appendQuad(quad, {0, 0, targetSide, targetSide}, Color32(255, 255, 255, 128));
        for (int frame = 0; frame < frames; ++frame) {
            for (const auto& target : targets) {
                Graphics::paint(target, Projection::pixels({targetSide, targetSide}), [&](Painter& painter) {
                    for (int layer = 0; layer < 4; ++layer) {
                        for (const auto& picture : pictures) painter.draw({.vertices = quad, .texture = picture.get()});
                    }
                });
            }
            drawLightFrame(targets.front().get());
        }
    }

    /// As the menu's: a small quad onto the screen.
    static void drawLightFrame(Texture* texture = nullptr) {
        std::vector<Vertex> quad;
        appendQuad(quad, {0, 0, 50, 50}, Color::red);
        Graphics::paint(nullptr, Projection::pixels({200, 200}),
                        [&](Painter& painter) { painter.draw({.vertices = quad, .texture = texture}); });
        step();
    }

    void deletePictures() {
        for (auto& picture : pictures) destroyImmediate(picture);
    }

    std::vector<Handle<Texture>> pictures;
    std::vector<Handle<RenderTexture>> targets;
};

// A software driver kept the textures that a fight's frames drew with until a frame as heavy took the slot that drew
// them again, so the menu after each fight held a few of its 16 MB pictures more, deleted as the scene went or after.
TEST_P(DeletedStorageTest, APictureDeletedAfterHeavyFramesIsGivenBackToTheSystem) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer's allocator keeps what is freed a while";
#endif
    // What earlier frames left to let go goes first.
    for (int frame = 0; frame < 3; ++frame) drawLightFrame();
    const double before = residentMebibytes();
    drawHeavyFrames(30);
    const double drawn = residentMebibytes();
    if (drawn - before < picturesMebibytes * 0.75) GTEST_SKIP() << "the driver keeps textures elsewhere";
    if (GetParam() == Deleted::AtTheMenu) {
        for (int frame = 0; frame < 30; ++frame) drawLightFrame();
        deletePictures();
        drawLightFrame();
    } else {
        SceneManager::unloadSceneAsync(SceneManager::createScene("Gone"));
        for (int frame = 0; frame < 3; ++frame) drawLightFrame();
        deletePictures();
        drawLightFrame();
    }
    EXPECT_LT(residentMebibytes(), drawn - picturesMebibytes * 0.75);
}

INSTANTIATE_TEST_SUITE_P(Deleted, DeletedStorageTest, testing::Values(Deleted::AtTheMenu, Deleted::AfterTheSceneWent),
                         [](const auto& info) { return testing::PrintToString(info.param); });

} // namespace
} // namespace kestrum
