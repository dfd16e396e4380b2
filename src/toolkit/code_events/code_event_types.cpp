#include "toolkit/code_events/code_event_types.h"

#include "platform/engine/audio/audio_source.h"
#include "platform/engine/content/registration.h"
#include "platform/engine/particles/particle_system.h"
#include "platform/engine/physics/collider.h"
#include "platform/engine/physics/collider_2d.h"
#include "platform/engine/render/components/sprite_renderer.h"
#include "platform/engine/text/text.h"
#include "platform/engine/ui/graphics/image.h"
#include "toolkit/code_events/callback_code_event.h"
#include "toolkit/code_events/contact_triggers.h"
#include "toolkit/code_events/flow_control.h"
#include "toolkit/code_events/lifecycle_triggers.h"
#include "toolkit/code_events/reference_event.h"
#include "toolkit/code_events/scene_actions.h"
#include "toolkit/code_events/spawn_actions.h"
#include "toolkit/code_events/transform_actions.h"
#include "toolkit/code_events/value_triggers.h"

namespace vrk {

void registerCodeEventTypes() {
    registerObjectTypes<EventBlock, AfterFramesCodeEvent, CodeEventDelayed, CodeEventRandomDelayed,
                        CodeEventSkipXEvents, CodeEventIfObjectAlive, CodeEventIfObjectsAlive, SelectRandom,
                        KestrumEventWithCooldown, CodeEventToKestrumEvent, KestrumEventRunnable, CodeEventRunRunnable,
                        ReferenceEvent, DoReferenceEvent, Callback_CodeEvent>();
    registerObjectTypes<EnableDisableBehaviour, EnableDisableCollider, EnableDisableCollider2D, EnableDisableSceneNode,
                        CodeEventDestroySceneNode, ChangeSceneNodeTag, ChangeRendererSortingLayer,
                        ChangeRendererSortingOrder, CodeEventMaterialScale, ImageSetColor, ImageSetSprite,
                        SpriteRendererColor, SetGlyphorColor, CodeEventSetLocalPosition, ParticleSystemStartStop,
                        CodeEventParticlesGravityModifier, CodeEventControlFunTween, VibrateDeviceEvent,
                        CodeEventCameraFarClipPlane, LogMessage>();
    registerObjectTypes<TransformSetLocalPosition, TransformSetLocalRotation, TransformSetScale,
                        TransformSetWorldPosition, TransformSetWorldRotation, SetTransformParent,
                        CodeEventSetNullParent, CodeEventSetParentSceneNode, ChangeAnimatorBoolParameter,
                        ChangeAnimatorFloatParameter, ChangeAnimatorIntParameter, ChangeAnimatorTriggerParameter>();
    registerObjectTypes<KestrumEventOnStart, KestrumEventOnEnable, OnDestroyEvent, KestrumEventRepeatedly,
                        KestrumEventDelayed>();
    registerObjectTypes<KestrumEventOnTagCollisionEnter, KestrumEventOnTagCollisionExit, KestrumEventOnTagTriggerEnter,
                        KestrumEventOnTagTriggerExit, KestrumEventOnTriggerTag, KestrumEventOnTriggerEnterLayer,
                        KestrumEventOnTriggerExitLayer, KestrumEventOnCollisionLayer,
                        KestrumEventOnCollisionLayerWithCounter, KestrumEventWhileColliding,
                        KestrumEventMultipleTriggerEnterExitTag>();
    registerObjectTypes<NumericEvent, DirectionalTriggerOnSingleAxis, AnimatorEvents>();
    registerObjectType<Events::Spawn>("Events.Spawn");
    registerObjectType<EventsSceneNode::Spawn>("EventsSceneNode.Spawn");
    registerObjectTypes<RandomSpawn, RandomSpawnOnlyOnce, RandomSpawnSpecific, SpawnBodyWithForce, RandomForce,
                        RandomForceMultiple, MomentumForceToRigidbody2D, InheritVelocityFromOtherRigidbody2D,
                        SetBodyVelocity, ForceToCollidingRigidbody2D, SetVelocityToCollidingRigidbody2D,
                        CodeEventBodyType, CodeEventBodyTypeMultiple>();

    using namespace KestrumEventActions;
    define<SceneNode>("activate", std::function<void(SceneNode&)>([](SceneNode& node) { node.setActive(true); }));
    define<SceneNode>("deactivate", std::function<void(SceneNode&)>([](SceneNode& node) { node.setActive(false); }));
    define<Object>("destroy", std::function<void(Object&)>([](Object& object) { destroy(&object); }));
    define<CodeEvent>("onEvent", &CodeEvent::invoke);
    define<KestrumEventRunnable>("runEvents", &KestrumEventRunnable::runEvents);
    define<ReferenceEvent>("triggerEvents", &ReferenceEvent::triggerEvents);
    define<KestrumEventRepeatedly>("start", &KestrumEventRepeatedly::startRepeating);
    define<KestrumEventRepeatedly>("stop", &KestrumEventRepeatedly::stop);
    define<KestrumEventDelayed>("run", &KestrumEventDelayed::run);
    define<AudioSource>("play", &AudioSource::play);
    define<AudioSource>("stop", &AudioSource::stop);
    define<ParticleSystem>("play", std::function<void(ParticleSystem&)>([](ParticleSystem& system) { system.play(); }));
    define<ParticleSystem>("stop", std::function<void(ParticleSystem&)>([](ParticleSystem& system) { system.stop(); }));
    define<FunTweenManager>("playForwards", &FunTweenManager::playForwards);
    define<FunTweenManager>("playBackwards", &FunTweenManager::playBackwards);
    define<FunTweenManager>("resume", &FunTweenManager::resume);
    define<FunTweenManager>("stop", &FunTweenManager::stop);
    define<FunTweenManager>("rewind", &FunTweenManager::rewind);
}

} // namespace vrk
