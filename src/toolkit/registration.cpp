/*
 * Registers the toolkit's types in one pass, so that files can name them. Ordinary classes go in
 * packs and take no name here, while instances of class templates are registered singly under a
 * name given as text. Tweens, code events, sounds and movers are left to functions of their own,
 * called at the end.
 */
#include "toolkit/registration.h"

#include "platform/engine/content/registration.h"
#include "platform/engine/render/assets/material.h"
#include "platform/engine/render/assets/sprite.h"
#include "toolkit/code_events/code_event_types.h"
#include "toolkit/components/color_effects.h"
#include "toolkit/components/contact_forwarders.h"
#include "toolkit/components/dispose_tracker.h"
#include "toolkit/components/editor_aids.h"
#include "toolkit/components/forwarders.h"
#include "toolkit/components/hud_fps.h"
#include "toolkit/components/pointer_forwarders.h"
#include "toolkit/components/sinusoid_scale.h"
#include "toolkit/console/console_binding.h"
#include "toolkit/console/console_settings.h"
#include "toolkit/console/errors_in_your_face.h"
#include "toolkit/diagnostics/comparer_report.h"
#include "toolkit/diagnostics/tarnel_disposer.h"
#include "toolkit/input/input_exts.h"
#include "toolkit/loading/resource_loader.h"
#include "toolkit/movers/mover_types.h"
#include "toolkit/sounds/sound_types.h"
#include "toolkit/tweens/registration.h"
#include "toolkit/widgets/carousel.h"
#include "toolkit/widgets/custom_image.h"
#include "toolkit/widgets/dynamic_vertical_layout.h"
#include "toolkit/widgets/gradients.h"
#include "toolkit/widgets/layouts.h"
#include "toolkit/widgets/meshes.h"
#include "toolkit/widgets/sorting_layers.h"
#include "toolkit/widgets/swipes.h"

namespace vrk {

// A new component needs the include of its header and a place in one of these packs; without an
// entry here or in the functions called at the end, this call does not register it. Nothing here
// remembers an earlier run, so each call goes through the whole list.
void registerToolkitTypes() {
    registerObjectTypes<SceneNodeDisposeTracker, SceneNodeOnDisableDisposeTracker>();
    registerObjectTypes<OnDisableForwarder, OnGUIForwarder, UpdateForwarder, OnRenderObjectForwarder,
                        OnWillRenderObjectForwarder, OnDestroyForwarder, OnRectTransformDimensionsChangeForwarder>();
    registerObjectTypes<OnMouseDownForwarder, OnMouseUpForwarder, TriggerEnterForwarder, TriggerEnter2DForwarder,
                        CollisionEnter2DForwarder>();
    registerObjectTypes<UIClickForwarder, UIDownUpForwarder, UIHoldForwarder, UIPointerEnterExitForwarder,
                        SlideTickerForwarder, InvisibleUIClickEventsReceiver>();
    registerObjectTypes<FlickerColorOnEnable, TweenColorOnEnable, SinusoidScale, GyroParallaxed, HUDFPS>();
    registerObjectTypes<LogUnregisteredOnDestroy, TarnelDisposer>();
    registerObjectTypes<TemplateConnectionExposer, CommentComponent, ObjectCloner, TextureToSceneNodeImporter>();
    registerObjectTypes<ButtonBinding, DebugConsoleListBinding, DebugConsoleBinding, VerticalLayoutLogEntry,
                        ErrorsInYourFace, InspectorStateExposer, DebugConsoleSettings>();
    registerObjectTypes<CustomImage, GradientSimple, GradientMultiply, GradientMultiplyHSV, GradientTextureCustomImage,
                        GradientTextureImage, GradientTextureSpriteRenderer>();
    registerObjectTypes<SimpleLayout, Skew, UIDownScale, CanvasAspectRatioExpander, CanvasAspectRatioScaler,
                        CanvasAspectRatioScalerDown, ScreenAspectRatioScaler, ResizeToSafeAreaAnchors,
                        ResizeToSafeAreaOffsets>();
    registerObjectTypes<SwipeSceneComponent, DynamicVerticalLayout, TrailDrawer, LineRendererTrailDrawer>();
    // An instance of a template, so the name is spelled out. Files refer to the type by this text,
    // and changing it would leave them with a name that is no longer registered here.
    registerObjectType<Carousel<>>("Carousel");
    registerObjectTypes<SortingLayerReference, CanvasSortingLayer, RendererSortingLayer,
                        ExposeRendererSortingLayerFields>();
    // Each kind of asset needs its own instance of `ResourceReference` and its own name.
    // Supporting a further kind takes one more line like this.
    registerObjectType<ResourceReference<Sprite>>("SpriteResourceReference");
    // This and the next registration give one C++ type two names, so a file may use either and
    // gets the same class.
    registerObjectType<ResourceReference<Texture>>("TextureResourceReference");
    // The engine's textures are all two-dimensional.
    registerObjectType<ResourceReference<Texture>>("Texture2DResourceReference");
    // These cover whole families, so a new tween, code event, sound or mover type belongs in its
    // family's function and not in the packs above.
    registerTweenTypes();
    registerCodeEventTypes();
    registerSoundTypes();
    registerMoverTypes();
}

} // namespace vrk
