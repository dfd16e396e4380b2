#include <gmock/gmock.h>

#include "platform/engine/ui/graphics/image.h"
#include "platform/engine/ui/layout/rect_transform.h"
#include "toolkit/support/toolkit_test.h"
#include "toolkit/tweens/serialization/fun_tween_manager.h"

namespace vrk {
namespace {

class SampleScene : public ToolkitTest {
protected:
    SampleScene() {
        Resources::mount(Resources::findAssetsFolder() + "/../tests/toolkit/tweens/sample");
        SceneManager::loadSceneNow("tweens");
    }
    static Handle<SceneNode> node(const char* path) { return findNode(path); }
};

TEST_F(SampleScene, ItsTimelinesPlayAndLoopFromTheFile) {
    const auto slider = node("Menu/Slider")->getComponent<RectTransform>();
    const auto fill = node("Menu/Bar/Fill")->getComponent<Image>();
    const auto moon = node("Menu/Orbit/Moon");
    step(60, 1 / 60.f);
    EXPECT_NEAR(slider->anchoredPosition().x, 0, 1) << "half way after a second";
    step(60, 1 / 60.f);
    EXPECT_NEAR(slider->anchoredPosition().x, 480, 1);
    EXPECT_NEAR(fill->fillAmount(), 0, 0.05f) << "filled, emptied and starting again";
    step(60, 1 / 60.f);
    EXPECT_NEAR(slider->anchoredPosition().x, 0, 1) << "on its way back";
    EXPECT_NEAR(Vector3::distance(moon->transform().localPosition(), {0, 120, 0}), 0, 1) << "once round";

    const auto spinner = node("Menu/Spinner")->getComponent<FunTweenManager>();
    EXPECT_FLOAT_EQ(spinner->manager().timeline->duration(), 1.5f);
    spinner->stop();
    spinner->manager().forwards = false;
    spinner->rewind();
    EXPECT_EQ(spinner->timePassed(), 1.5f) << "the start of going backwards";
    EXPECT_NEAR(node("Menu/Spinner")->transform().localEulerAngles().z, 180, 1e-3f);
    spinner->reverse();
    spinner->rewind();
    EXPECT_EQ(spinner->timePassed(), 0);
    EXPECT_NEAR(std::cos(node("Menu/Spinner")->transform().localEulerAngles().z * math::pi / 180), 1, 1e-4f);
}

} // namespace
} // namespace vrk
