#pragma once

#include <memory>

#include "core/math/color.h"
#include "core/math/quaternion.h"
#include "core/math/vector.h"
#include "core/values/unit.h"
#include "platform/engine/scene/handle.h"
#include "toolkit/base.h"
#include "toolkit/tweens/tween.h"

namespace kestrum {
class CanvasGroup;
class Graphic;
class Image;
class Light;
class RectTransform;
class Renderer;
class Shadow;
class SpriteRenderer;
class Text;
class Transform;
} // namespace kestrum

namespace vrk {

class Vector3Path;

/// Writes tweened values into the engine's objects. Each skips an object that is absent or destroyed; a relative
/// value is added (for rotations, multiplied). Colours are added per channel and not clamped here.
struct TweenMutatorsU {
    static bool dead(const ObjectId& object) { return !object.exists(); }

    static void position(const Vector3& value, const Handle<Transform>& target, bool relative);
    static void localPosition(const Vector3& value, const Handle<Transform>& target, bool relative);
    static void localScale(const Vector3& value, const Handle<Transform>& target, bool relative);
    static void localEulerAngles(const Vector3& value, const Handle<Transform>& target, bool relative);
    static void rotation(const Quaternion& value, const Handle<Transform>& target, bool relative);
    static void anchoredPosition(const Vector2& value, const Handle<RectTransform>& target, bool relative);
    static void graphicColor(const Color& value, const Handle<Graphic>& target, bool relative);
    /// Red, green and blue stay.
    static void graphicColorAlpha(const float& value, const Handle<Graphic>& target, bool relative);
    static void canvasGroupAlpha(const float& value, const Handle<CanvasGroup>& target, bool relative);
    static void globalFogColor(const Color& value, const Unit& target, bool relative);
    static void globalFogDensity(const float& value, const Unit& target, bool relative);
    static void lightColor(const Color& value, const Handle<Light>& target, bool relative);
    static void lightIntensity(const float& value, const Handle<Light>& target, bool relative);
    /// The renderer's own material.
    static void rendererTint(const Color& value, const Handle<Renderer>& target, bool relative);
    static void spriteRendererColor(const Color& value, const Handle<SpriteRenderer>& target, bool relative);
    static void textColor(const Color& value, const Handle<Text>& target, bool relative);
    static void imageFillAmount(const float& value, const Handle<Image>& target, bool relative);
    static void shadowEffectColor(const Color& value, const Handle<Shadow>& target, bool relative);
    /// This engine has one text component, so this writes what `textColor` writes.
    static void glyphorColor(const Color& value, const Handle<Text>& target, bool relative);

    /// Sets the local position to the path's point at the value, at constant speed, whatever the relative flag. A
    /// path relative to a transform yields a world point, which is written as the local position all the same.
    static TweenMutator<float, Handle<Transform>> path(std::shared_ptr<const Vector3Path> path);
};

} // namespace vrk
