/*
 * Writes a tween's current value into an engine object, either replacing what is there or building
 * on it. A function that takes a handle resolves it once, does nothing if that gives null, and
 * otherwise writes through the pointer it got. The fog functions have no object to look up and
 * write to the shared `renderSettings`. `path` differs: it returns a mutator that turns a float
 * into a point on a shared path. Nothing is remembered here between calls, so a relative write
 * starts from whatever the object holds at that moment.
 */
#include "toolkit/tweens/mutators.h"

#include "platform/engine/render/components/inert_settings.h"
#include "platform/engine/render/components/sprite_renderer.h"
#include "platform/engine/scene/transform.h"
#include "platform/engine/text/text.h"
#include "platform/engine/ui/graphics/canvas_group.h"
#include "platform/engine/ui/graphics/image.h"
#include "platform/engine/ui/graphics/mesh_effect.h"
#include "toolkit/tweens/path/vector3_path.h"

namespace vrk {
namespace {

// With a current alpha of 0.25 and a value of 0.5, the result is 0.75 if relative and 0.5 if not.
// Two calls with the same relative value add it twice, so a relative caller has to pass the change
// since its last write, not the total.
template <class A>
A applied(const A& current, const A& value, bool relative) {
    return relative ? current + value : value;
}

} // namespace

void TweenMutatorsU::position(const Vector3& value, const Handle<Transform>& target, bool relative) {
    if (auto* t = target.get()) t->setPosition(applied(t->position(), value, relative));
}

void TweenMutatorsU::localPosition(const Vector3& value, const Handle<Transform>& target, bool relative) {
    if (auto* t = target.get()) t->setLocalPosition(applied(t->localPosition(), value, relative));
}

void TweenMutatorsU::localScale(const Vector3& value, const Handle<Transform>& target, bool relative) {
    if (auto* t = target.get()) t->setLocalScale(applied(t->localScale(), value, relative));
}

void TweenMutatorsU::localEulerAngles(const Vector3& value, const Handle<Transform>& target, bool relative) {
    if (auto* t = target.get()) t->setLocalEulerAngles(applied(t->localEulerAngles(), value, relative));
}

// Does not go through `applied`, because rotations combine by multiplication. Quaternion products
// do not commute, so swapping the operands would give a different rotation.
void TweenMutatorsU::rotation(const Quaternion& value, const Handle<Transform>& target, bool relative) {
    if (auto* t = target.get()) t->setRotation(relative ? t->rotation() * value : value);
}

void TweenMutatorsU::anchoredPosition(const Vector2& value, const Handle<RectTransform>& target, bool relative) {
    if (auto* t = target.get()) t->setAnchoredPosition(applied(t->anchoredPosition(), value, relative));
}

void TweenMutatorsU::graphicColor(const Color& value, const Handle<Graphic>& target, bool relative) {
    if (auto* g = target.get()) g->setColor(applied(g->color(), value, relative));
}

void TweenMutatorsU::graphicColorAlpha(const float& value, const Handle<Graphic>& target, bool relative) {
    if (auto* g = target.get()) {
        // Works on a copy of the whole colour, so the setter gets the other three channels back as
        // they were read.
        Color color = g->color();
        color.a = applied(color.a, value, relative);
        g->setColor(color);
    }
}

void TweenMutatorsU::canvasGroupAlpha(const float& value, const Handle<CanvasGroup>& target, bool relative) {
    if (auto* g = target.get()) g->setAlpha(applied(g->alpha(), value, relative));
}

// The `Unit` argument carries nothing; it fills the target's place so that the signature has the
// same shape as the others.
void TweenMutatorsU::globalFogColor(const Color& value, const Unit&, bool relative) {
    renderSettings.fogColor = applied(renderSettings.fogColor, value, relative);
}

void TweenMutatorsU::globalFogDensity(const float& value, const Unit&, bool relative) {
    renderSettings.fogDensity = applied(renderSettings.fogDensity, value, relative);
}

void TweenMutatorsU::lightColor(const Color& value, const Handle<Light>& target, bool relative) {
    if (auto* light = target.get()) light->color = applied(light->color, value, relative);
}

void TweenMutatorsU::lightIntensity(const float& value, const Handle<Light>& target, bool relative) {
    if (auto* light = target.get()) light->intensity = applied(light->intensity, value, relative);
}

void TweenMutatorsU::rendererTint(const Color& value, const Handle<Renderer>& target, bool relative) {
    if (auto* renderer = target.get()) {
        // Fetched once, so that the read and the write go to the same material.
        const auto material = renderer->material();
        material->setColor(applied(material->color(), value, relative));
    }
}

void TweenMutatorsU::spriteRendererColor(const Color& value, const Handle<SpriteRenderer>& target, bool relative) {
    if (auto* sprite = target.get()) sprite->color = applied(sprite->color, value, relative);
}

void TweenMutatorsU::textColor(const Color& value, const Handle<Text>& target, bool relative) {
    if (auto* text = target.get()) text->setColor(applied(text->color(), value, relative));
}

void TweenMutatorsU::imageFillAmount(const float& value, const Handle<Image>& target, bool relative) {
    if (auto* image = target.get()) image->setFillAmount(applied(image->fillAmount(), value, relative));
}

void TweenMutatorsU::shadowEffectColor(const Color& value, const Handle<Shadow>& target, bool relative) {
    if (auto* shadow = target.get()) shadow->setEffectColor(applied(shadow->effectColor(), value, relative));
}

void TweenMutatorsU::glyphorColor(const Color& value, const Handle<Text>& target, bool relative) {
    textColor(value, target, relative);
}

// The returned mutator shares ownership of the path, which therefore lives as long as the mutator
// or a copy of it does. The path must not be null, as it is dereferenced whenever the target
// exists.
TweenMutator<float, Handle<Transform>> TweenMutatorsU::path(std::shared_ptr<const Vector3Path> path) {
    return [path = std::move(path)](const float& value, const Handle<Transform>& target, bool) {
        if (auto* t = target.get()) t->setLocalPosition(path->evaluate(value, true));
    };
}

} // namespace vrk
