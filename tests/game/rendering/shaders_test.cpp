/*
 * Checks what the shader helpers write into materials and what the fog writes into the global
 * shader properties. VRKShader sets values on the material it is given; VRKShaderExpose works on a
 * copy of its base. An enabled VRKFog publishes its distances, gradient textures and one of two
 * keywords as the single instance, and withdraws its keyword and textures when disabled. The
 * camera clear rules of MyPipeline are checked as plain functions.
 */
#include "game/rendering/my_pipeline.h"
#include "game/rendering/vrk_fog.h"
#include "game/rendering/vrk_shader.h"
#include "game/support/game_test.h"

namespace game {
namespace {

using namespace ShaderNames;
using testing::ElementsAre;
using testing::HasSubstr;

class ShadersTest : public GameTest {
protected:
    // The text goes into the spawned node's description, so "{}" gives a fog with its default
    // fields.
    Handle<VRKFog> fog(std::string fields = "{}") { return spawn("VRKFog: " + fields)->getComponent<VRKFog>(); }
    static ShaderProperties& globals() { return globalShaderProperties(); }
};

TEST_F(ShadersTest, DisintegrateValueRunsFromMinusTheSizeToOne) {
    auto material = create<Material>();
    material->setFloat(disintegrateSize, 0.2f);
    // The value maps to value * (1 + size) - size, so at size 0.2 a half gives 0.5 * 1.2 - 0.2 =
    // 0.4.
    for (const auto& [value, expected] : {std::pair{0.f, -0.2f}, {1.f, 1.f}, {0.5f, 0.4f}}) {
        VRKShader::setDisintegrateValue(*material, value);
        EXPECT_NEAR(material->getFloat(disintegrateValue), expected, 1e-6f) << value;
    }
    VRKShader::setDisintegrateEnabled(*material, true);
    EXPECT_TRUE(material->isKeywordEnabled(disintegrateKeyword));
    VRKShader::setDisintegrateEnabled(*material, false);
    EXPECT_FALSE(material->isKeywordEnabled(disintegrateKeyword));
}

TEST_F(ShadersTest, EachColourGoesToItsOwnPropertyAndAGraphicLerpsOnItsOwnCopy) {
    auto material = create<Material>();
    VRKShader::setColorLerp(*material, Color::red);
    VRKShader::setTint(*material, Color::green);
    VRKShader::setOverlay(*material, Color::blue);
    EXPECT_EQ(material->getColor(colorLerp), Color::red);
    EXPECT_EQ(material->getColor(tint), Color::green);
    EXPECT_EQ(material->getColor(overlay), Color::blue);

    const auto expose = spawn("VRKShaderExpose: {lerpColor: [1, 1, 0, 0.5]}")->getComponent<VRKShaderExpose>();
    const Handle<Material> base = material;
    const auto drawn = expose->modifyMaterial(base);
    ASSERT_TRUE(drawn);
    EXPECT_NE(drawn, base);
    EXPECT_EQ(drawn->getColor(colorLerp), (Color{1, 1, 0, 0.5f}));
    EXPECT_EQ(base->getColor(colorLerp), Color::red) << "the shared material stays as it was";
    // The copy is reused, so its colour must be written again on a later call; otherwise it would
    // keep the first one.
    expose->lerpColor = Color::white;
    EXPECT_EQ(expose->modifyMaterial(base), drawn) << "one copy for one base";
    EXPECT_EQ(drawn->getColor(colorLerp), Color::white);
}

TEST_F(ShadersTest, AFogPublishesItsDistancesGradientsAndOneKeyword) {
    const auto active = fog("{min: 10, max: 110, normal: {0: [0, 0, 1, 0], 1: [0, 0, 1, 1]}, multiply: white}");
    EXPECT_EQ(VRKFog::instance(), active);
    EXPECT_EQ(globals().getFloat(fogMin), 10);
    // The size is max - min: 110 - 10.
    EXPECT_EQ(globals().getFloat(fogSize), 100);
    EXPECT_TRUE(globals().isKeywordEnabled(fogVertexKeyword));
    EXPECT_FALSE(globals().isKeywordEnabled(fogPixelKeyword));
    const auto& normal = *active->normalTexture();
    EXPECT_EQ(globals().getTexture(fogNormal), normal.texture());
    EXPECT_EQ(normal.texture()->width(), 100);
    // Sample 0 at 0 and sample 99 at exactly 1.
    EXPECT_EQ(normal.colors()[0].a, 0);
    // Samples lie 1 / 99 apart; at 1 / 100 the last would read 0.99 and the far end of the
    // gradient would be lost.
    EXPECT_EQ(normal.colors()[99].a, 1);
    EXPECT_EQ(active->multiplyTexture()->colors()[50], Color::white);

    // The global properties outlive the fog, so it has to clear them itself, or later drawing
    // would still be fogged.
    active->setEnabled(false);
    EXPECT_EQ(VRKFog::instance(), Handle<VRKFog>());
    EXPECT_FALSE(globals().isKeywordEnabled(fogVertexKeyword));
    EXPECT_FALSE(globals().getTexture(fogNormal));
    EXPECT_EQ(active->normalTexture(), nullptr);
}

TEST_F(ShadersTest, SwitchedOffGradientsAreTransparentBlackAndMidGrey) {
    const auto active = fog("{useNormal: false, useMultiply: false, perPixelFog: true}");
    EXPECT_TRUE(globals().isKeywordEnabled(fogPixelKeyword));
    EXPECT_FALSE(globals().isKeywordEnabled(fogVertexKeyword));
    for (const auto& color : active->normalTexture()->colors()) EXPECT_EQ(color, (Color{0, 0, 0, 0}));
    for (const auto& color : active->multiplyTexture()->colors()) EXPECT_EQ(color, (Color{0.5f, 0.5f, 0.5f, 1}));
    // updateFogParams rebuilds the colours after a field is changed in code; red wins even though
    // the normal gradient is switched off.
    active->forceRed = true;
    active->updateFogParams();
    EXPECT_EQ(active->normalTexture()->colors()[3], (Color{1, 0, 0, 1}));
}

TEST_F(ShadersTest, ASecondFogDisablesItselfAndLeavesTheFirstInEffect) {
    const auto first = fog("{min: 5}");
    const auto second = fog("{min: 7}");
    EXPECT_THAT(
        takeErrors(),
        ElementsAre(HasSubstr("Multiple VRKFog instances can not be active. Behaviour disabled automatically.")));
    EXPECT_FALSE(second->enabled());
    EXPECT_EQ(VRKFog::instance(), first);
    // The second fog never took effect, so its end must not clear the globals, which still belong
    // to the first.
    destroyImmediate(second->node());
    EXPECT_EQ(globals().getFloat(fogMin), 5);
    EXPECT_TRUE(globals().isKeywordEnabled(fogVertexKeyword));
    EXPECT_TRUE(globals().getTexture(fogNormal));
}

TEST_F(ShadersTest, ThePipelineClearsColourForSolidAndDepthOnlyCameras) {
    EXPECT_FALSE(MyPipeline::clearsColor(CameraClearFlags::Skybox));
    EXPECT_TRUE(MyPipeline::clearsColor(CameraClearFlags::SolidColor));
    // Depth clears colour as well, despite its name, so colour cannot be tied to SolidColor alone.
    EXPECT_TRUE(MyPipeline::clearsColor(CameraClearFlags::Depth));
    EXPECT_FALSE(MyPipeline::clearsColor(CameraClearFlags::Nothing));
    EXPECT_TRUE(MyPipeline::clearsDepth(CameraClearFlags::Skybox));
    EXPECT_FALSE(MyPipeline::clearsDepth(CameraClearFlags::Nothing));
}

} // namespace
} // namespace game
