/*
 * Registers the tween classes that scene files may refer to, so it has to run before a scene that
 * names one is loaded. A new tween component or tweener must be added to one of the two lists to
 * become available there.
 */
#include "toolkit/tweens/registration.h"

#include "platform/engine/content/registration.h"
#include "platform/engine/render/components/inert_settings.h"
#include "platform/engine/render/components/sprite_renderer.h"
#include "platform/engine/text/text.h"
#include "platform/engine/ui/graphics/canvas_group.h"
#include "platform/engine/ui/graphics/image.h"
#include "platform/engine/ui/graphics/mesh_effect.h"
#include "toolkit/tweens/serialization/fun_tween_manager.h"
#include "toolkit/tweens/serialization/tweeners.h"
#include "toolkit/tweens/test_bed.h"

namespace vrk {

void registerTweenTypes() {
    // The timeline and its manager, with the callbacks, eases, targets and path they can refer to.
    registerObjectTypes<FunTweenTimeline, FunTweenManager, TimelineReference, Callback_KestrumEvent,
                        Ease_AnimationCurve, Ease_Punch, GlobalTweenTargets, Vector3PathBehaviour, TweenTestBed>();
    // The tweeners, named after the kind of target and the property they drive.
    registerObjectTypes<CanvasGroup_Alpha, Global_FogColor, Global_FogDensity, Graphic_Color, Graphic_ColorAlpha,
                        Image_FillAmount, Light_Color, Light_Intensity, Path_Transfrom_Position,
                        RectTransform_AnchoredPosition, Renderer_Tint, Shadow_EffectColor, SpriteRenderer_Color,
                        Glyphor_Color, Text_Color, Transform_LocalEulerAngles, Transform_LocalPosition,
                        Transform_LocalScale, Transform_Position, Transform_Rotation>();
}

} // namespace vrk
