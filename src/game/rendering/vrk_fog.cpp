/*
 * Publishes depth fog through global shader properties and keywords, and gives UI graphics a
 * material copy with their own lerp colour. The enabled fog claims the shared `instance`, creates
 * its textures, then fills them from the gradients in `updateFogParams`. Disabling undoes this in
 * the opposite direction, and only for the fog that holds the claim. The material part works apart
 * from the fog: `update` notices a changed colour and marks the graphic dirty, and
 * `modifyMaterial` writes the colour into the copy.
 */
#include "game/rendering/vrk_fog.h"

#include "platform/engine/system/application.h"
#include "platform/engine/ui/graphics/graphic.h"
#include "reactive/log/log.h"

namespace game {
namespace {

using namespace ShaderNames;

// Stand for a gradient that is switched off: alpha 0 mixes nothing in, and 0.5 grey doubles to 1,
// which leaves a multiplied colour as it was.
const Color transparentBlack{0, 0, 0, 0};
const Color midGrey{0.5f, 0.5f, 0.5f, 1};
const Color opaqueRed{1, 0, 0, 1};

void disableFogKeywords() {
    auto& globals = globalShaderProperties();
    globals.disableKeyword(fogVertexKeyword);
    globals.disableKeyword(fogPixelKeyword);
}

} // namespace

VRKFog::GradientTexture::GradientTexture() : texture_(create<Texture>(TEXTURE_SIZE, 1, TextureFormat::RGBA32, false)) {
    texture_->wrapMode = WrapMode::Clamp;
}

void VRKFog::GradientTexture::fillTexture(const Gradient& gradient) {
    for (int i = 0; i < TEXTURE_SIZE; ++i) {
        colors_[static_cast<std::size_t>(i)] = gradient.evaluate(static_cast<float>(i) / (TEXTURE_SIZE - 1));
    }
    applyTexture();
}

void VRKFog::GradientTexture::fillTexture(Color color) {
    colors_.fill(color);
    applyTexture();
}

void VRKFog::GradientTexture::applyTexture() { texture_->setPixels(colors_); }

void VRKFog::GradientTexture::destroy(bool immediately) {
    if (immediately) return destroyImmediate(texture_.release());
    texture_ = Owned<Texture>();
}

// Returns a reference so that enabling and disabling can write the claim through it. The handle is
// allocated and not freed, so it outlives static destruction.
Handle<VRKFog>& VRKFog::instance() {
    static auto& active = *new Handle<VRKFog>;
    return active;
}

void VRKFog::onEnable() {
    if (instance() && instance() != Handle<VRKFog>(this)) {
        vrk::Log::d().error(
            format("Multiple {0} instances can not be active. Behaviour disabled automatically.", "VRKFog"),
            LogContext::of(Handle<VRKFog>(this)));
        // Returns before any texture or global is touched, and `onDisable` makes the same
        // ownership check, so the active fog keeps its settings.
        setEnabled(false);
        return;
    }
    instance() = this;
    normalTexture_ = std::make_unique<GradientTexture>();
    multiplyTexture_ = std::make_unique<GradientTexture>();
    if (Application::isEditor()) editorPreview_ = std::make_unique<GradientTexture>();
    auto& globals = globalShaderProperties();
    globals.setTexture(fogNormal, normalTexture_->texture());
    globals.setTexture(fogMultiply, multiplyTexture_->texture());
    setupKeywords();
    updateFogParams();
}

// Clears both keywords first, so switching `perPixelFog` does not leave the former one on.
void VRKFog::setupKeywords() const {
    disableFogKeywords();
    globalShaderProperties().enableKeyword(perPixelFog ? fogPixelKeyword : fogVertexKeyword);
}

void VRKFog::updateFogParams() {
    auto& globals = globalShaderProperties();
    globals.setFloat(fogMin, min);
    globals.setFloat(fogSize, max - min);
    if (!normalTexture_ || !multiplyTexture_) return;
    useNormal ? normalTexture_->fillTexture(normal) : normalTexture_->fillTexture(transparentBlack);
    // Comes after the normal fill so that it overrides it, even with `useNormal` off.
    if (forceRed) normalTexture_->fillTexture(opaqueRed);
    useMultiply ? multiplyTexture_->fillTexture(multiply) : multiplyTexture_->fillTexture(midGrey);
    if (!editorPreview_) return;
    // What a white sprite becomes: the multiply colour doubled, then mixed towards the normal one by its alpha.
    Gradient preview;
    for (int i = 0; i < GradientTexture::TEXTURE_SIZE; ++i) {
        const auto index = static_cast<std::size_t>(i);
        // A multiply grey of 0.4 doubles to 0.8; mixed with pure red at alpha 0.25, red becomes
        // 0.85 and green and blue 0.6.
        const Color near = normalTexture_->colors()[index], doubled = multiplyTexture_->colors()[index] * 2;
        preview.keys.push_back(
            {static_cast<float>(i) / (GradientTexture::TEXTURE_SIZE - 1), Color::lerp(doubled, near, near.a)});
    }
    editorPreview_->fillTexture(preview);
}

// After a change at run time, `updateFogParams` has to be called; it does not switch keywords, so
// a new `perPixelFog` takes effect at the next enabling.
void VRKFog::update() {
    // Outside the editor the values are published once, when enabled.
    if (!Application::isEditor() || !normalTexture_) return;
    setupKeywords();
    updateFogParams();
}

void VRKFog::onDisable() {
    if (instance() != Handle<VRKFog>(this)) return;
    instance() = nullptr;
    disableFogKeywords();
    auto& globals = globalShaderProperties();
    // The globals let go of the textures before these are destroyed below.
    globals.setTexture(fogNormal, nullptr);
    globals.setTexture(fogMultiply, nullptr);
    const bool immediately = !Application::flags().isPlaying;
    for (auto* texture : {&normalTexture_, &multiplyTexture_, &editorPreview_}) {
        if (*texture) (*texture)->destroy(immediately);
        texture->reset();
    }
}

// The copy is made again only for a different base; otherwise the same one is returned with its
// colour updated.
Handle<Material> VRKShaderExpose::modifyMaterial(Handle<Material> base) {
    if (base != lastBase_ || !copy_) {
        lastBase_ = base;
        copy_ = Material::copyOf(base);
    }
    copy_->setColor(ShaderNames::colorLerp, lerpColor);
    return copy_;
}

void VRKShaderExpose::update() {
    // `lastApplied_` starts empty, so the first update marks the graphic even if the colour is
    // still the default.
    if (lastApplied_ == some(lerpColor)) return;
    lastApplied_ = some(lerpColor);
    if (const auto graphic = getComponent<Graphic>()) graphic->setMaterialDirty();
}

} // namespace game
