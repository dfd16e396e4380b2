/*
 * Builds small scenes from text, fires the code event components in them and reads the outcome
 * back from the live nodes and components. An event usually sits on a node of its own and names
 * its target by path or as node:Component. Firings within a test build on one another, so their
 * order is part of what is checked. Effects that take time, such as destruction and tweens, are
 * read after stepping the scene.
 */
#include "toolkit/code_events/scene_actions.h"

#include "code_events_fixture.h"
#include "platform/engine/animation/animator.h"
#include "platform/engine/particles/particle_system.h"
#include "platform/engine/physics/collider.h"
#include "platform/engine/physics/collider_2d.h"
#include "platform/engine/render/components/camera.h"
#include "platform/engine/render/components/sprite_renderer.h"
#include "platform/engine/system/vibration.h"
#include "platform/engine/text/text.h"
#include "platform/engine/ui/graphics/image.h"
#include "toolkit/code_events/callback_code_event.h"
#include "toolkit/code_events/transform_actions.h"
#include "toolkit/reporting/error_reporter.h"
#include "toolkit/tweens/serialization/fun_tween_manager.h"

namespace vrk {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

class SceneActions : public CodeEventsTest {
protected:
    // Looks the component up by its CodeEvent base, so one helper serves every event fired without
    // an argument. The path must name a node that holds such a component, as neither lookup is
    // checked.
    static void fire(Handle<SceneNode> root, std::string_view path) {
        root->find(path)->getComponent<CodeEvent>()->onEvent();
    }
};

TEST_F(SceneActions, SimpleSettersChangeWhatTheySay) {
    Resources::addFile("art/dot.svg", R"(<svg width="8" height="8"><circle cx="4" cy="4" r="4"/></svg>)");
    const auto root = spawn(R"(
children:
  Lamp: {SpriteRenderer: {}, ParticleSystem: {loop: true, rate: 10}, Camera: , BoxCollider2D: , Collider: ,
         children: {Ember: {ParticleSystem: {loop: true, rate: 10}}}}
  Label: {Text: , Image: }
  Paint: {ImageSetColor: {image: "Label:Image", color: blue}}
  Picture: {ImageSetSprite: {image: "Label:Image", sprite: art/dot}}
  Write: {SetGlyphorColor: {_text: Label, _color: [0, 1, 0, 1]}}
  Solid: {EnableDisableCollider2D: {Collider: Lamp}}
  Hollow: {EnableDisableCollider: {Collider: Lamp}}
  Douse: {ParticleSystemStartStop: {ParticleSystem: Lamp}}
  Off: {EnableDisableSceneNode: {_sceneNode: Lamp}}
  Mute: {EnableDisableBehaviour: {Behaviour: "Lamp:Camera"}}
  Tag: {ChangeSceneNodeTag: {target: Lamp, _tag: Lit}}
  Order: {ChangeRendererSortingOrder: {target: "Lamp:SpriteRenderer", orderInLayer: 7}}
  Layer: {ChangeRendererSortingLayer: {target: "Lamp:SpriteRenderer", sortingLayer: 3}}
  Tint: {SpriteRendererColor: {spriteRenderer: Lamp, color: red}}
  Stretch: {CodeEventMaterialScale: {renderer: "Lamp:SpriteRenderer", scale: [2, 3]}}
  Sparks: {ParticleSystemStartStop: {ParticleSystem: Lamp, ShouldStart: true}}
  Heavy: {CodeEventParticlesGravityModifier: {target: Lamp, value: 2}}
  Place: {CodeEventSetLocalPosition: {target: Lamp, localPosition: [1, 2, 3]}}
  Buzz: {VibrateDeviceEvent: }
  Doom: {CodeEventDestroySceneNode: {objectToDestroy: Lamp}})");
    const auto lamp = root->find("Lamp");
    int buzzes = 0;
    const auto listening = Vibration::onRequest().add([&] { ++buzzes; });
    // Douse, Off and Doom are held back because they would undo what is checked first. Mute gives
    // no on or off value and the camera ends up disabled, so leaving the value out means off.
    for (const char* path : {"Mute", "Tag", "Order", "Layer", "Tint", "Stretch", "Sparks", "Heavy", "Place", "Buzz"})
        fire(root, path);
    const auto sprite = lamp->getComponent<SpriteRenderer>();
    EXPECT_FALSE(lamp->getComponent<Camera>()->enabled());
    EXPECT_EQ(lamp->tag(), "Lit");
    EXPECT_EQ(sprite->sortingOrder, 7);
    EXPECT_EQ(sprite->sortingLayer.value, 3);
    EXPECT_EQ(sprite->color, Color::red);
    EXPECT_EQ(sprite->material()->mainTextureScale, Vector2(2, 3));
    EXPECT_TRUE(lamp->getComponent<ParticleSystem>()->isPlaying());
    EXPECT_TRUE(lamp->find("Ember")->getComponent<ParticleSystem>()->isPlaying()) << "with the systems below it";
    fire(root, "Douse");
    EXPECT_FALSE(lamp->getComponent<ParticleSystem>()->isPlaying());
    EXPECT_FALSE(lamp->find("Ember")->getComponent<ParticleSystem>()->isPlaying());
    for (const char* path : {"Paint", "Picture", "Write", "Solid", "Hollow"}) fire(root, path);
    EXPECT_EQ(root->find("Label")->getComponent<Image>()->color(), Color::blue);
    const auto picture = root->find("Label")->getComponent<Image>()->sprite();
    // Without this stop, two empty handles could compare equal on the next line and hide a sprite
    // that failed to load.
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture, root->find("Picture")->getComponent<ImageSetSprite>()->sprite);
    EXPECT_EQ(root->find("Label")->getComponent<Text>()->color(), Color::green);
    // Solid and Hollow both name just the node Lamp; each picks the collider of its own kind from
    // it.
    EXPECT_FALSE(lamp->getComponent<Collider2D>()->enabled());
    EXPECT_FALSE(lamp->getComponent<Collider>()->enabled());
    // The event's value is a multiple of standard gravity: 2 gives 2 * 9.81 = 19.62.
    EXPECT_FLOAT_EQ(lamp->getComponent<ParticleSystem>()->gravity, 2 * 9.81f);
    EXPECT_EQ(lamp->transform().localPosition(), Vector3(1, 2, 3));
    EXPECT_EQ(buzzes, 1);
    // The listener writes to a local variable, so it has to be gone before the test returns.
    Vibration::onRequest().remove(listening);
    fire(root, "Off");
    EXPECT_FALSE(lamp->activeSelf());

    fire(root, "Doom");
    step();
    EXPECT_FALSE(lamp);
    fire(root, "Doom");
    EXPECT_THAT(takeErrors(), testing::IsEmpty()) << "a node already gone is no error";
}

// Each value is a choice: with _isA it is read from another transform under a, otherwise it is the
// literal under b. A literal replaces the old value unless _isRelative adds it, so Nudge takes x
// from 2 to 3 and Put then sets it to 1.
TEST_F(SceneActions, TransformSettersTakeVectorsOrOtherTransforms) {
    const auto root = spawn(R"(
children:
  Thing: {position: [2, 2], scale: 1}
  Source: {position: [5, 0], scale: 2, children: {Inner: {position: [1, 0], scale: 3}}}
  Nudge: {TransformSetWorldPosition: {target: Thing, value: {b: {_value: [1, 0, 0], _isRelative: true}}}}
  Put: {TransformSetWorldPosition: {target: Thing, value: {b: {_value: [1, 0, 0]}}}}
  Copy: {TransformSetScale: {target: Thing, value: {_isA: true, a: {target: Source/Inner}}}}
  CopyLocal: {TransformSetWorldPosition: {target: Thing, value: {_isA: true, a: {target: Source/Inner, isLocal: true}}}}
  Turn: {TransformSetLocalRotation: {target: Thing, value: {b: {_value: [0, 0, 90]}}}}
  Tilted: {rotation: 30, children: {Leaf: }}
  Spin: {TransformSetWorldRotation: {target: Tilted/Leaf, value: {b: {_value: [0, 0, 90]}}}})");
    auto& thing = root->find("Thing")->transform();
    fire(root, "Nudge");
    EXPECT_EQ(thing.position(), Vector3(3, 2, 0));
    fire(root, "Put");
    EXPECT_EQ(thing.position(), Vector3(1, 0, 0));
    fire(root, "Copy");
    // Inner is scaled 3 inside a Source scaled 2, which makes 2 * 3 = 6 in the world.
    EXPECT_EQ(thing.localScale(), Vector3(6, 6, 6)) << "the world scale of the source";
    fire(root, "CopyLocal");
    EXPECT_EQ(thing.position(), Vector3(1, 0, 0)) << "the source's local position, as a world one";
    fire(root, "Turn");
    EXPECT_NEAR(thing.localEulerAngles().z, 90, 1e-3);
    fire(root, "Spin");
    // The parent is already turned by 30, so a world angle of 90 leaves 90 - 30 = 60 for the leaf
    // itself.
    EXPECT_NEAR(root->find("Tilted/Leaf")->transform().localEulerAngles().z, 60, 1e-3) << "turned to 90 in the world";
}

TEST_F(SceneActions, ParentsChangeKeepingTheWorldPlacement) {
    const auto root = spawn(R"(
children:
  Top:
    position: [10, 0]
    children: {Middle: {children: {Child: {position: [1, 0]}}}}
  Other: {position: [0, 5]}
  Up: {SetTransformParent: {target: Top/Middle/Child, type: MoveUpParent}}
  Under: {SetTransformParent: {target: Top/Middle/Child, parent: Other}}
  Loose: {SetTransformParent: {target: Top/Middle/Child}}
  Free: {CodeEventSetNullParent: {target: Other, destroyTargetWhenThisGetsDestroyed: true}}
  Kept: {position: [0, 7]}
  Let: {CodeEventSetNullParent: {target: Kept}}
  ToNode: {CodeEventSetParentSceneNode: {childToReparent: Other}})");
    // Taken before the first move, because the path stops leading to the child after it. The
    // events go on reaching the child, so they hold the node itself and don't search by path at
    // each firing.
    const auto child = root->find("Top/Middle/Child");
    fire(root, "Up");
    EXPECT_EQ(child->parent(), root->find("Top"));
    // The child starts at 10 + 0 + 1 = 11 in the world and has to stay there through the moves.
    EXPECT_EQ(child->transform().position(), Vector3(11, 0, 0));
    fire(root, "Up");
    EXPECT_EQ(child->parent(), root) << "the parent of a child of the top";
    fire(root, "Under");
    EXPECT_EQ(child->parent(), root->find("Other"));
    EXPECT_EQ(child->transform().position(), Vector3(11, 0, 0));

    const auto loose = root->find("Loose")->getComponent<SetTransformParent>();
    EXPECT_TRUE(loose->isTrasformType());
    // Loose has neither a type nor a parent. It falls to the transform type, whose one complaint
    // is the absent parent. The size is asserted first because the next lines index into the list.
    ASSERT_EQ(loose->onObjectValidate().size(), 1);
    EXPECT_EQ(loose->onObjectValidate()[0].s, "Parent transform is null");
    EXPECT_TRUE(loose->onObjectValidate()[0].reportToErrorTracking);
    EXPECT_TRUE(root->find("Under")->getComponent<SetTransformParent>()->onObjectValidate().empty());
    loose->type = static_cast<SetTransformParent::Type>(5);
    EXPECT_THROW(loose->onEvent(), ArgumentOutOfRangeException);

    const auto other = root->find("Other");
    // The new parent comes as the argument, which is why this doesn't go through fire.
    root->find("ToNode")->getComponent<CodeEventSceneNode>()->onEvent(root->find("Top"));
    EXPECT_EQ(other->parent(), root->find("Top"));
    fire(root, "Free");
    EXPECT_FALSE(other->parent());
    const auto kept = root->find("Kept");
    fire(root, "Let");
    // Both nodes are outside this tree by now, so it takes the destroyTargetWhenThisGetsDestroyed
    // flag to bring Other down with it.
    destroy(root);
    step();
    EXPECT_FALSE(other) << "it went with the component that freed it";
    ASSERT_TRUE(kept) << "freed without the flag, it stays";
    EXPECT_EQ(kept->transform().position(), Vector3(0, 7, 0));
    destroy(kept);
}

// Relative changes add to the parameter's starting value: 3 + 2 = 5 and 1.25 + 0.5 = 1.75. Open
// carries no isRelative and is simply set to true.
TEST_F(SceneActions, AnimatorParametersAreSetOrAdded) {
    const auto root = spawn(R"(
Animator: {parameters: [[count, Int, 3], [speed, Float, 1.25], [open, Bool], [knock, Trigger]]}
children:
  Count: {ChangeAnimatorIntParameter: {animator: .., parameterName: count, value: 2, isRelative: true}}
  Speed: {ChangeAnimatorFloatParameter: {animator: .., parameterName: speed, value: 0.5, isRelative: true}}
  Open: {ChangeAnimatorBoolParameter: {animator: .., parameterName: open, value: true}}
  Knock: {ChangeAnimatorTriggerParameter: {animator: .., parameterName: knock}})");
    for (const char* path : {"Count", "Speed", "Open", "Knock"}) fire(root, path);
    const auto animator = root->getComponent<Animator>();
    EXPECT_EQ(animator->getInteger("count"), 5);
    EXPECT_FLOAT_EQ(animator->getFloat("speed"), 1.75f);
    EXPECT_TRUE(animator->getBool("open"));
    EXPECT_THAT(root->find("Speed")->getComponent<ChangeAnimatorParameterBase>()->restrict(), ElementsAre("speed"));
}

// The original distance is static, shared by the three event nodes. The first firing stores 1000,
// the second must not replace it with 50, and an event without cameraFarClip restores it.
TEST_F(SceneActions, TheFarClipIsRememberedOnceAndRestored) {
    const auto root = spawn(R"(
children:
  Eye: {tag: MainCamera, Camera: {farClipPlane: 1000}}
  Near: {CodeEventCameraFarClipPlane: {cameraFarClip: 50}}
  Nearer: {CodeEventCameraFarClipPlane: {cameraFarClip: 80}}
  Back: {CodeEventCameraFarClipPlane: })");
    const auto camera = root->find("Eye")->getComponent<Camera>();
    std::vector<float> distances;
    for (const char* path : {"Near", "Nearer", "Back", "Back"}) {
        fire(root, path);
        distances.push_back(camera->farClipPlane);
    }
    EXPECT_THAT(distances, ElementsAre(50, 80, 1000, 1000));
    // Restoring also empties the shared value, so the next change remembers afresh and no distance
    // carries over into another test.
    EXPECT_FALSE(CodeEventCameraFarClipPlane::originalCameraFarClip());
}

TEST_F(SceneActions, ALogMessageIsBuiltOnlyForALevelThatIsLogged) {
    const auto root = spawn(R"(
children:
  Quiet: {LogMessage: {Message: hidden}}
  Loud: {LogMessage: {Level: WARN, Message: shown}}
  Alarm: {LogMessage: {Level: ERROR, Message: alarmed}})");
    // The logger outlives this test, so its level is saved and put back once the events have
    // fired. At INFO, Quiet, which names no level, is dropped.
    const auto before = Log::d().level();
    Log::d().setLevel(LogLevel::INFO);
    ErrorReporter::registerDefault([&](const LogEvent& event) { note(event.entry.message); }, tracker, LogLevel::WARN);
    for (const char* path : {"Quiet", "Loud", "Alarm"}) fire(root, path);
    Log::d().setLevel(before);
    EXPECT_THAT(takeWarnings(), ElementsAre(HasSubstr("shown")));
    EXPECT_THAT(takeErrors(), ElementsAre(HasSubstr("alarmed"))) << "each at its own level";
    EXPECT_EQ(heard(), "shown alarmed") << "each marked for error tracking";
}

// The tween runs for 1 second and both callbacks sit at 0.5. Callback #1 names no direction and
// fires only forwards; #2 fires both ways and is also the timeline's _onEnd.
TEST_F(SceneActions, TimelineCallbacksFireCodeEventsInTheirDirections) {
    const auto root = spawn(R"(
Transform_LocalPosition: {_start: [0, 0, 0], _end: [0, 1, 0], _duration: 1, _targets: [.]}
Callback_CodeEvent#1: {_onEvent: [Forward]}
Callback_CodeEvent#2: {_invokeOn: Both, _onEvent: [Both]}
FunTweenManager:
  _autoplay: Disabled
  _timeline:
    _elements:
      - {_element: ".:Transform_LocalPosition"}
      - {_at: SpecificTime, _timeOffset: 0.5, _element: ".:Callback_CodeEvent#1"}
      - {_at: SpecificTime, _timeOffset: 0.5, _element: ".:Callback_CodeEvent#2"}
  _onEnd: [".:Callback_CodeEvent#2"]
children:
  Forward: {CountingEvent: }
  Both: {CountingEvent: }
  Control: {CodeEventControlFunTween: {_manager: .., _action: PlayBackwards}})");
    const auto fun = root->getComponent<FunTweenManager>();
    fun->playForwards();
    // Five steps of 0.25 make 1.25 seconds, enough to pass the end at 1.
    step(5, 0.25f);
    EXPECT_EQ(fired(root, "Forward"), 1);
    EXPECT_EQ(fired(root, "Both"), 2) << "crossed, and the end";
    fire(root, "Control");
    step(5, 0.25f);
    EXPECT_EQ(fired(root, "Forward"), 1);
    // Playing backwards adds two more to Both, 2 + 2 = 4, while Forward stays at 1.
    EXPECT_EQ(fired(root, "Both"), 4);
    EXPECT_EQ(root->getComponent<Callback_CodeEvent>()->ToString(), "Code Event @ Forward");
}

} // namespace
} // namespace vrk
