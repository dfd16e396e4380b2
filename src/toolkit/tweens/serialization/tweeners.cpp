/*
 * Supplies the parts of the described tweeners that need the full engine types: the readers of
 * current values, the adapters for scene-wide fog, the error reports and the path tweener. The
 * readers are called while `elements` builds runtime tweeners, after empty targets have been left
 * out, so they use their handles without a check.
 */
#include "toolkit/tweens/serialization/tweeners.h"

#include "platform/engine/render/components/inert_settings.h"
#include "platform/engine/render/components/sprite_renderer.h"
#include "platform/engine/scene/transform.h"
#include "platform/engine/text/text.h"
#include "platform/engine/ui/graphics/canvas_group.h"
#include "platform/engine/ui/graphics/image.h"
#include "platform/engine/ui/graphics/mesh_effect.h"

namespace vrk {

// The asset is ignored and `Unit` passed on. It is there to give the tweener a target handle, and
// its slot must still be filled, since `elements` leaves empty ones out.
void GlobalTweenTargets::globalFogColor(const Color& value, const Handle<GlobalTweenTargets>&, bool relative) {
    TweenMutatorsU::globalFogColor(value, Unit(), relative);
}

void GlobalTweenTargets::globalFogDensity(const float& value, const Handle<GlobalTweenTargets>&, bool relative) {
    TweenMutatorsU::globalFogDensity(value, Unit(), relative);
}

using Extract = SerializedTweenerOps::Extract;

Color Extract::globalFogColor(const Handle<GlobalTweenTargets>&) { return renderSettings.fogColor; }
float Extract::globalFogDensity(const Handle<GlobalTweenTargets>&) { return renderSettings.fogDensity; }
Color Extract::graphicColor(const Handle<Graphic>& target) { return target->color(); }
float Extract::canvasGroupAlpha(const Handle<CanvasGroup>& target) { return target->alpha(); }
float Extract::graphicColorAlpha(const Handle<Graphic>& target) { return target->color().a; }
float Extract::imageFillAmount(const Handle<Image>& target) { return target->fillAmount(); }
Color Extract::lightColor(const Handle<Light>& target) { return target->color; }
float Extract::lightIntensity(const Handle<Light>& target) { return target->intensity; }
Vector2 Extract::anchoredPosition(const Handle<RectTransform>& target) { return target->anchoredPosition(); }
Color Extract::rendererTint(const Handle<Renderer>& target) { return target->material()->color(); }
Color Extract::shadowEffectColor(const Handle<Shadow>& target) { return target->effectColor(); }
Color Extract::spriteRendererColor(const Handle<SpriteRenderer>& target) { return target->color; }
Color Extract::textColor(const Handle<Text>& target) { return target->color(); }
Color Extract::glyphorColor(const Handle<Text>& target) { return target->color(); }
Vector3 Extract::localEulerAngles(const Handle<Transform>& target) { return target->localEulerAngles(); }
Vector3 Extract::localPosition(const Handle<Transform>& target) { return target->localPosition(); }
Vector3 Extract::localScale(const Handle<Transform>& target) { return target->localScale(); }
Vector3 Extract::position(const Handle<Transform>& target) { return target->position(); }
Quaternion Extract::rotation(const Handle<Transform>& target) { return target->rotation(); }

void SerializedTweener<>::logEmptySlot(std::size_t index) const {
    // The cast is there because the handle is made from a non-const pointer, while this method is
    // const so that it can format itself.
    Log::d().error(format("{0}: target {1} is empty, so it is left out", *this, index),
                   LogContext::of(Handle<SerializedTweener<>>(const_cast<SerializedTweener<>*>(this))));
}

void SerializedTweener<>::failMode(Mode mode) {
    // The number is reported, since a value outside the enumeration has no name.
    throw ArgumentOutOfRangeException("unknown mode", "_mode", toText(static_cast<int>(mode)));
}

std::vector<TweenTimelineElementPtr> Path_Transfrom_Position::elements() {
    // This has to come before the base call, which asks for `mutator` even when there are no
    // targets, and `mutator` uses the path unchecked.
    if (!pathBehaviour) {
        Log::d().error(format("{0} has no path, so it moves nothing", *this), LogContext::of(Handle(this)));
        return {};
    }
    return Base::elements();
}

TweenMutator<float, Handle<Transform>> Path_Transfrom_Position::mutator() {
    // All targets share this mutator, and later builds reuse it until `invalidate`.
    if (!_mutator) _mutator = TweenMutatorsU::path(pathBehaviour->path());
    return _mutator;
}

void Path_Transfrom_Position::invalidate() {
    Base::invalidate();
    if (pathBehaviour) pathBehaviour->invalidate();
    // The kept mutator was made from the old path, so without this reset the next build would go
    // on using it after the path was edited.
    _mutator = nullptr;
}

} // namespace vrk
