/*
 * Spawns scene nodes from text in which tweeners, callbacks, eases and timelines are components
 * that name each other, then steps frames or moves the timeline by hand and reads the node. A
 * tweener turns its targets into elements, a timeline places the elements in time, and a manager
 * plays the timeline. What is built from the fields is kept, so a changed field takes effect after
 * invalidate(). Errors logged on the way are collected with takeErrors.
 */
#include <gmock/gmock.h>

#include "platform/engine/render/assets/texture.h"
#include "platform/engine/render/components/inert_settings.h"
#include "platform/engine/render/components/sprite_renderer.h"
#include "platform/engine/ui/graphics/canvas_group.h"
#include "platform/engine/ui/graphics/image.h"
#include "platform/engine/ui/layout/rect_transform.h"
#include "toolkit/support/toolkit_test.h"
#include "toolkit/tweens/serialization/fun_tween_manager.h"
#include "toolkit/tweens/serialization/tweeners.h"
#include "toolkit/tweens/tween_runner.h"

namespace vrk {
namespace {

using testing::HasSubstr;

class Described : public ToolkitTest {
protected:
    static float y(const Handle<SceneNode>& node) { return node->transform().localPosition().y; }
};

// A node that rises by 2 in a second, as a file describes it.
constexpr const char* rising = R"(
Transform_LocalPosition: {_mode: Absolute, _start: [0, 0, 0], _end: [0, 2, 0], _duration: 1, _ease: Linear, _targets: [.]}
FunTweenManager:
  _timeline: {_elements: [{_element: ".:Transform_LocalPosition"}]}
)";

TEST_F(Described, ATimelineFromAFilePlaysLoopsAndRewinds) {
    // rising ends inside the FunTweenManager entry, so text added with two spaces of indent sets
    // further fields of the manager; less indent would begin a new component.
    const auto node = spawn(std::string(rising) + "  _looping: {_times_: 0, _mode: YoYo}\n");
    const auto fun = node->getComponent<FunTweenManager>();
    step(1, 0.25f);
    EXPECT_FLOAT_EQ(y(node), 0.5f);
    step(3, 0.25f);
    EXPECT_FLOAT_EQ(y(node), 2);
    // Four steps of 0.25s reached y = 2 at 1s; with _times_ at 0 the manager does not stop there,
    // and 0.5s of the way back gives 2 - 2 * 0.5 = 1.
    step(2, 0.25f);
    EXPECT_FLOAT_EQ(y(node), 1) << "on its way back";
    EXPECT_EQ(fun->currentIteration(), 1u);

    fun->stop();
    fun->run(FunTweenManager::Action::ResumeForwards);
    // rewind moves the time and the state back to 0 but does not stop the manager, so the next
    // 0.5s bring y up to 1, forwards because of ResumeForwards.
    fun->rewind();
    EXPECT_FLOAT_EQ(y(node), 0);
    EXPECT_EQ(fun->timePassed(), 0);
    step(2, 0.25f);
    EXPECT_FLOAT_EQ(y(node), 1);
}

TEST_F(Described, EntriesArePlacedAfterOrWithThePreviousEntryOrAtATime) {
    // Without _at an entry follows the end of the previous one. The first scale takes 0 to 1, the
    // second starts at 1 + 0.5 = 1.5 and ends at 3.5, and the third starts 0.25 before the second,
    // at 1.25. The callback is put at 0.1 and lasts no time, so the fourth scale starts at 0.1
    // too.
    const auto node = spawn(R"(
Transform_LocalScale#1: {_duration: 1, _targets: [.]}
Transform_LocalScale#2: {_duration: 2, _targets: [.]}
Transform_LocalScale#3: {_duration: 1, _targets: [.]}
Callback_KestrumEvent:
Transform_LocalScale#4: {_duration: 1, _targets: [.]}
FunTweenTimeline:
  _timeline:
    _elements:
      - {_element: ".:Transform_LocalScale#1"}
      - {_timeOffset: 0.5, _element: ".:Transform_LocalScale#2"}
      - {_at: WithLastElement, _timeOffset: -0.25, _element: ".:Transform_LocalScale#3"}
      - {_at: SpecificTime, _timeOffset: 0.1, _element: ".:Callback_KestrumEvent"}
      - {_element: ".:Transform_LocalScale#4"}
)");
    const auto& timeline = node->getComponent<FunTweenTimeline>()->timeline().timeline();
    std::vector<float> starts;
    for (const auto& effect : timeline->effects()) starts.push_back(effect.startsAt);
    EXPECT_THAT(starts, testing::ElementsAre(0, 0.1f, 0.1f, 1.25f, 1.5f)) << "ordered by start";
    // The furthest end decides, here that of the second scale with 1.5 + 2, and not the entry
    // listed last, which ends at 1.1.
    EXPECT_FLOAT_EQ(timeline->duration(), 3.5f);
    EXPECT_EQ(node->getComponent<FunTweenTimeline>()->timeline().timeline(), timeline) << "built once";
}

TEST_F(Described, ALocalManagerFollowsItsComponentAndAGlobalOneKeepsPlaying) {
    for (const char* mode : {"Local", "Global"}) {
        const auto node = spawn(format("{0}  _runMode: {1}\n  _autoplay: Disabled\n", rising, mode));
        const auto fun = node->getComponent<FunTweenManager>();
        fun->playForwards();
        step(1, 0.25f);
        fun->setEnabled(false);
        step(1, 0.25f);
        // y grows by 0.5 per step. The disabled step is lost to Local (0.5, then 1) and counts for
        // Global (1, then 1.5).
        EXPECT_FLOAT_EQ(y(node), std::string(mode) == "Local" ? 0.5f : 1) << mode;
        fun->setEnabled(true);
        step(1, 0.25f);
        EXPECT_FLOAT_EQ(y(node), std::string(mode) == "Local" ? 1 : 1.5f) << mode << " resumes where it stopped";
    }
    const auto autoplaying = spawn(rising);
    const auto fun = autoplaying->getComponent<FunTweenManager>();
    step(2, 0.25f);
    fun->setEnabled(false);
    fun->setEnabled(true);
    // No step lies between enabling and this read: the restart itself puts the start state back,
    // from y = 1 to 0.
    EXPECT_FLOAT_EQ(y(autoplaying), 0) << "enabling restarts an autoplaying manager";
}

TEST_F(Described, WhatStopsALocalManagerAndWhatPlaysItAgain) {
    // Stopped, or invalidated, it does not resume when enabled again.
    const std::pair<const char*, void (*)(FunTweenManager&)> halts[] = {
        {"stop", [](FunTweenManager& fun) { fun.stop(); }},
        {"invalidate", [](FunTweenManager& fun) { fun.invalidate(); }},
    };
    for (const auto& [how, halt] : halts) {
        const auto node = spawn(std::string(rising) + "  _autoplay: Disabled\n");
        const auto fun = node->getComponent<FunTweenManager>();
        fun->playForwards();
        step(1, 0.25f);
        halt(*fun);
        fun->setEnabled(false);
        fun->setEnabled(true);
        const float stood = y(node);
        step(2, 0.25f);
        EXPECT_FLOAT_EQ(y(node), stood) << how;
    }

    const auto node = spawn(std::string(rising) + "  _autoplay: Disabled\n");
    const auto fun = node->getComponent<FunTweenManager>();
    fun->playForwards();
    step(3, 0.25f);
    // Three steps bring y to 1.5; reversed, one step goes back by 0.5 to 1. Had it restarted from
    // the end at 2, this would read 1.5.
    fun->run(FunTweenManager::Action::Reverse);
    step(1, 0.25f);
    EXPECT_FLOAT_EQ(y(node), 1) << "reversed, it goes back from where it stood";
    fun->run(FunTweenManager::Action::Reverse);
    destroy(fun);
    step(1, 0.25f);
    const float left = y(node);
    // The step of the destruction may or may not still move y, so its result is read and not
    // assumed. It must be below 2, because at the end of the tween a manager that went on playing
    // would look the same as a stopped one.
    EXPECT_LT(left, 2);
    step(2, 0.25f);
    EXPECT_FLOAT_EQ(y(node), left) << "destroyed, it stops";

    const auto autoplaying = spawn(rising);
    step(2, 0.25f);
    // y stood at 1 after 0.5s. The rebuilt timeline starts from 0, and one step of 0.25s gives
    // 0.5, where going on would have given 1.5.
    autoplaying->getComponent<FunTweenManager>()->invalidate();
    step(1, 0.25f);
    EXPECT_FLOAT_EQ(y(autoplaying), 0.5f) << "invalidated, an autoplaying manager plays again from the start";

    const auto atTheEnd = spawn(std::string(rising) + "  _autoplay: ApplyEndStateOnStart\n");
    step(1, 0.25f);
    EXPECT_FLOAT_EQ(y(atTheEnd), 2);
}

TEST_F(Described, ActionsByNumberAndTheReadingsBeforeAnyManager) {
    const auto node = spawn(std::string(rising) + "  _autoplay: Disabled\n");
    const auto fun = node->getComponent<FunTweenManager>();
    node->transform().setLocalPosition({0, 7, 0});
    fun->run(FunTweenManager::Action::ApplyMaxDurationState);
    EXPECT_FLOAT_EQ(y(node), 2);
    fun->run(FunTweenManager::Action::ApplyZeroState);
    EXPECT_FLOAT_EQ(y(node), 0);
    EXPECT_FALSE(fun->lastStateWasPlaying());
    step(2, 0.25f);
    EXPECT_FLOAT_EQ(y(node), 0) << "state setting plays nothing";
    // The inner try checks the text and rethrows, so EXPECT_THROW still sees the exception; the
    // cast makes a number that stands for no action.
    EXPECT_THROW(
        {
            try {
                fun->run(static_cast<FunTweenManager::Action>(99));
            } catch (const Exception& e) {
                EXPECT_STREQ(e.what(), "Unknown action 99 for FunTweenManager");
                throw;
            }
        },
        Exception);

    const auto sleeping = SceneNode::create();
    // The node is switched off before the component is added, so nothing enables it, and its
    // readings fall back to -1 for time and timescale and to 0 for the iteration.
    sleeping->setActive(false);
    const auto fresh = sleeping->addComponent<FunTweenManager>();
    EXPECT_EQ(fresh->timePassed(), -1);
    EXPECT_EQ(fresh->timescale(), -1);
    EXPECT_EQ(fresh->currentIteration(), 0u);
}

TEST_F(Described, OnlyARewindWithEffectsTakesBackWhatARelativeTweenMoved) {
    const std::pair<FunTweenManager::Action, bool> rewinds[] = {
        {FunTweenManager::Action::Rewind, false},
        {FunTweenManager::Action::RewindWithEffectsForRelative, true},
    };
    for (const auto& [action, undone] : rewinds) {
        const auto node = spawn(R"(
position: [0, 5, 0]
Transform_LocalPosition: {_mode: Relative, _end: [0, 2, 0], _targets: [.]}
FunTweenManager: {_autoplay: Disabled, _timeline: {_elements: [{_element: ".:Transform_LocalPosition"}]}}
)");
        const auto fun = node->getComponent<FunTweenManager>();
        fun->playForwards();
        step(2, 0.25f);
        const float moved = y(node);
        ASSERT_GT(moved, 5);
        fun->run(action);
        // Both rewinds set the time to 0, but a plain one leaves y where the relative tween had
        // carried it, above 5. The one with effects takes the change back out, down to the 5 from
        // the file.
        EXPECT_FLOAT_EQ(y(node), undone ? 5 : moved) << static_cast<int>(action);
        EXPECT_EQ(fun->timePassed(), 0);
    }
}

TEST_F(Described, StartAndEndCallbacksAndCallbacksThatListenOneWay) {
    // The second text goes on inside the manager's entry until its indent ends, so the start, end
    // and looping fields belong to the manager, while callback 3 sits in a separate timeline that
    // the manager does not play.
    const auto node = spawn(std::string(rising) + R"(  _onStart: [".:Callback_KestrumEvent#1"]
  _onEnd: [".:Callback_KestrumEvent#2"]
  _looping: {_times_: 2, _mode: YoYo}
Callback_KestrumEvent#1: {_onEvent: [[Started, deactivate]]}
Callback_KestrumEvent#2: {_onEvent: [[Ended, deactivate]]}
Callback_KestrumEvent#3: {_invokeOn: Forward, _onEvent: [[Crossed, deactivate], [Lamp, activate]]}
FunTweenTimeline: {_timeline: {_elements: [{_at: SpecificTime, _timeOffset: 0.5, _element: ".:Callback_KestrumEvent#3"}]}}
children: {Started: , Ended: , Crossed: , Lamp: {active: false}}
)");
    const auto active = [&](const char* name) { return node->find(name)->activeSelf(); };
    step(1, 0.25f);
    EXPECT_FALSE(active("Started"));
    EXPECT_TRUE(active("Ended"));
    // Two passes of a second need 2s; nine steps of 0.25s make 2.25s, so the end callback has run.
    step(8, 0.25f);
    EXPECT_FALSE(active("Ended"));
    const auto callbacks = node->getComponents<Callback_KestrumEvent>();
    EXPECT_EQ(callbacks[2]->ToString(), "Kestrum Event @ Forward");
    const auto built = callbacks[2]->callback();
    EXPECT_EQ(callbacks[2]->callback(), built) << "built once";
    callbacks[2]->invalidate();
    EXPECT_NE(callbacks[2]->callback(), built) << "and anew once invalidated";

    const auto timeline = node->getComponent<FunTweenTimeline>()->timeline().timeline();
    // Going from 0 to 1 in one jump still crosses the callback at 0.5.
    timeline->setTimePassed(1);
    EXPECT_FALSE(active("Crossed"));
    EXPECT_TRUE(active("Lamp")) << "every call of the list, in order";
    // Lamp is switched off by hand first: were the callback to run on the way back across 0.5, it
    // would be on again.
    node->find("Lamp")->setActive(false);
    timeline->setTimePassed(0);
    EXPECT_FALSE(active("Lamp")) << "forwards only";
    // The braced value says whether the timeline plays forwards; a setting that is none of the
    // three named throws rather than counting as one of them.
    EXPECT_TRUE(SerializedTweenCallback::shouldInvoke(SerializedTweenCallback::InvokeOn::Both, {false}));
    EXPECT_FALSE(SerializedTweenCallback::shouldInvoke(SerializedTweenCallback::InvokeOn::Forward, {false}));
    EXPECT_TRUE(SerializedTweenCallback::shouldInvoke(SerializedTweenCallback::InvokeOn::Backward, {false}));
    EXPECT_FALSE(SerializedTweenCallback::shouldInvoke(SerializedTweenCallback::InvokeOn::Backward, {true}));
    EXPECT_THROW(SerializedTweenCallback::shouldInvoke(static_cast<SerializedTweenCallback::InvokeOn>(5), {true}),
                 Exception);
}

TEST_F(Described, ATimelineReferenceStandsForAnotherWholeTimeline) {
    const auto node = spawn(R"(
Transform_LocalPosition: {_mode: Absolute, _end: [0, 2, 0], _duration: 2, _targets: [.]}
FunTweenTimeline: {_timeline: {_elements: [{_element: ".:Transform_LocalPosition"}]}}
TimelineReference: {_timeline: .}
FunTweenManager:
  _autoplay: Disabled
  _timeline: {_elements: [{_timeOffset: 1, _element: ".:TimelineReference"}]}
)");
    const auto fun = node->getComponent<FunTweenManager>();
    // The reference counts with the whole length of the timeline it names: offset 1 plus 2 gives
    // 3. At time 2 the inner timeline is 1 in, half of its 2 seconds, so y is 1.
    EXPECT_FLOAT_EQ(fun->manager().timeline->duration(), 3);
    fun->manager().timeline->setTimePassed(2);
    EXPECT_FLOAT_EQ(y(node), 1);

    const auto dangling = SceneNode::create()->addComponent<TimelineReference>();
    // Asking for both the elements and the duration logs the error a single time, and the result
    // is an empty list and no throw.
    EXPECT_TRUE(dangling->elements().empty());
    EXPECT_EQ(dangling->duration(), 0);
    EXPECT_THAT(takeErrors(), testing::ElementsAre(HasSubstr("refers to no timeline")));

    // A timeline that holds a reference to itself is built once, with nothing in the reference's place.
    const auto circle = spawn(R"(
Transform_LocalPosition: {_mode: Absolute, _end: [0, 2, 0], _duration: 2, _targets: [.]}
TimelineReference: {_timeline: .}
FunTweenTimeline: {_timeline: {_elements: [{_element: ".:Transform_LocalPosition"}, {_element: ".:TimelineReference"}]}}
)");
    const auto& built = circle->getComponent<FunTweenTimeline>()->timeline().timeline();
    EXPECT_FLOAT_EQ(built->duration(), 2);
    EXPECT_THAT(takeErrors(), testing::ElementsAre(HasSubstr("refers to itself")));
}

TEST_F(Described, EntryTexts) {
    const auto node = spawn("Transform_LocalPosition: {_mode: Absolute, _end: [0, 2, 0], _duration: 2}");
    SerializedTweenTimeline::Element entry;
    entry._title = "Fade";
    entry._at = SerializedTweenTimeline::Element::At::WithLastElement;
    entry._timeOffset = -0.5f;
    entry._element = node->getComponent<Transform_LocalPosition>();
    EXPECT_EQ(entry.ToString(), "Fade | WithLastElement - 0.5s: " + entry._element->ToString());
    entry._at = SerializedTweenTimeline::Element::At::SpecificTime;
    EXPECT_THAT(entry.ToString(), testing::StartsWith("Fade | @ -0.5s: "));
    EXPECT_STREQ(entry.timeOffsetDescription(), "Time");
}

TEST_F(Described, TweenersBuildTheirTweensFromTheModeAndTheTargetsValue) {
    const auto node = spawn(R"(
position: [5, 0, 0]
Transform_LocalPosition: {_end: [0, 2, 0], _targets: [.]}
FunTweenManager: {_autoplay: Disabled, _timeline: {_elements: [{_element: ".:Transform_LocalPosition"}]}}
)");
    const auto fun = node->getComponent<FunTweenManager>();
    // Building the manager is what reads the target, at (5, 0, 0). The move to x = 9 comes later
    // and has no part in the end: (5, 0, 0) + (0, 2, 0).
    fun->manager();
    node->transform().setLocalPosition({9, 0, 0});
    fun->applyMaxDurationState();
    EXPECT_EQ(node->transform().localPosition(), (Vector3{5, 2, 0})) << "offsets from the value at building";

    const auto tweener = node->getComponent<Transform_LocalPosition>();
    // The mode is read when the tweens are built, so the change needs the invalidate() below. A
    // relative tween then starts from where the node stands, (9, 0, 0), and five steps of 0.25s
    // outlast its one second.
    tweener->_mode = SerializedTweener<>::Mode::Relative;
    fun->invalidate();
    fun->stop();
    node->transform().setLocalPosition({9, 0, 0});
    fun->playForwards();
    step(5, 0.25f);
    EXPECT_EQ(node->transform().localPosition(), (Vector3{9, 2, 0}));
    fun->playBackwards();
    step(5, 0.25f);
    EXPECT_EQ(node->transform().localPosition(), (Vector3{9, 0, 0}));
    EXPECT_EQ(tweener->ToString(), toText(Vector3{0, 2, 0}) + " over 1s with Linear on 1 targets");
}

/// What a tweener built in `RelativeFromCreation` mode sets on its target at its start and at its end.
template <class Kind, class Target, class Value, class Read>
auto fromCreation(const Handle<Target>& target, Value start, Value end, Read read) {
    const auto tweener = SceneNode::create()->addComponent<Kind>();
    tweener->_start = start;
    tweener->_end = end;
    tweener->_targets = {target};
    // elements() reads the value the target holds, so it has to come before the first
    // applyStateAt, which overwrites it. An alpha of 0.5 with start 0.25 and end -0.25 gives 0.75
    // and 0.25. The target is left at its end state, which a later call on it then starts from.
    const auto timeline = TweenTimeline::parallelEnumerable(tweener->elements()).build();
    timeline->applyStateAt(0);
    const auto atStart = read(target);
    timeline->applyStateAt(timeline->duration());
    return std::pair(atStart, read(target));
}

TEST_F(Described, TweenersFromCreationOffsetTheValueEachTargetHolds) {
    const auto group = SceneNode::create()->addComponent<CanvasGroup>();
    group->setAlpha(0.5f);
    EXPECT_EQ(fromCreation<CanvasGroup_Alpha>(group, 0.25f, -0.25f, [](auto& g) { return g->alpha(); }),
              std::pair(0.75f, 0.25f));

    const auto image = SceneNode::create()->addComponent<Image>();
    image->setColor({0.125f, 0.25f, 0.25f, 0.5f});
    const auto alpha = [](auto& g) { return g->color().a; };
    EXPECT_EQ(fromCreation<Graphic_ColorAlpha>(Handle<Graphic>(image), 0.f, 0.25f, alpha), std::pair(0.5f, 0.75f));
    const auto red = [](auto& g) { return g->color().r; };
    // The alpha call before this one left red at 0.125, so red ends at 0.125 + 0.25 = 0.375.
    EXPECT_EQ(fromCreation<Graphic_Color>(Handle<Graphic>(image), Color{0, 0, 0, 0}, Color{0.25f, 0, 0, 0}, red),
              std::pair(0.125f, 0.375f));

    const auto light = SceneNode::create()->addComponent<Light>();
    light->intensity = 2;
    EXPECT_EQ(fromCreation<Light_Intensity>(light, 0.f, 1.f, [](auto& l) { return l->intensity; }),
              std::pair(2.f, 3.f));

    const auto sprite = SceneNode::create()->addComponent<SpriteRenderer>();
    sprite->material()->setColor({0.25f, 0.5f, 0.5f, 1});
    const auto tint = [](auto& r) { return r->material()->color(); };
    EXPECT_EQ(fromCreation<Renderer_Tint>(Handle<Renderer>(sprite), Color{0, 0, 0, 0}, Color{0.5f, 0, 0, 0}, tint),
              std::pair(Color{0.25f, 0.5f, 0.5f, 1}, Color{0.75f, 0.5f, 0.5f, 1}));

    const RenderSettings kept = renderSettings;
    renderSettings.fogColor = {0.5f, 0.25f, 0, 1};
    // Fog belongs to no node; this object is just a target for the tweener to name, and has to be
    // held while the handle to it is in use.
    const Owned<GlobalTweenTargets> scene = create<GlobalTweenTargets>();
    EXPECT_EQ(fromCreation<Global_FogColor>(Handle<GlobalTweenTargets>(scene), Color{0, 0, 0, 0}, Color{0, 0.5f, 0, 0},
                                            [](auto&) { return renderSettings.fogColor; }),
              std::pair(Color{0.5f, 0.25f, 0, 1}, Color{0.5f, 0.75f, 0, 1}));
    renderSettings = kept;

    const auto rect = Handle<RectTransform>(RectTransform::ensureOn(*SceneNode::create()));
    rect->setAnchoredPosition({3, 4});
    EXPECT_EQ(fromCreation<RectTransform_AnchoredPosition>(rect, Vector2{0, 0}, Vector2{1, 0},
                                                           [](auto& r) { return r->anchoredPosition(); }),
              std::pair(Vector2{3, 4}, Vector2{4, 4}));

    // Under a moved, turned parent the local values differ from the world ones.
    const auto parent = SceneNode::create();
    parent->transform().setLocalPosition({10, 0, 0});
    parent->transform().setLocalEulerAngles({0, 0, 90});
    const auto child = SceneNode::create("child", parent);
    // In the world this is (10, 1, 0), because the parent turns x into y and adds 10. A tweener
    // that mixed the two spaces would not start at (1, 0, 0).
    child->transform().setLocalPosition({1, 0, 0});
    child->transform().setLocalScale({2, 2, 2});
    const Handle<Transform> t(child->transform());
    EXPECT_EQ(fromCreation<Transform_LocalPosition>(t, Vector3{0, 0, 0}, Vector3{0, 3, 0},
                                                    [](auto& at) { return at->localPosition(); }),
              std::pair(Vector3{1, 0, 0}, Vector3{1, 3, 0}));
    EXPECT_EQ(fromCreation<Transform_LocalScale>(t, Vector3{0, 0, 0}, Vector3{1, 0, 0},
                                                 [](auto& at) { return at->localScale(); }),
              std::pair(Vector3{2, 2, 2}, Vector3{3, 2, 2}));
    child->transform().setLocalEulerAngles({0, 0, 30});
    const auto [eulerFrom, eulerTo] = fromCreation<Transform_LocalEulerAngles>(
        t, Vector3{0, 0, 0}, Vector3{0, 0, 15}, [](auto& at) { return at->localEulerAngles(); });
    EXPECT_NEAR(eulerFrom.z, 30, 1e-3f);
    EXPECT_NEAR(eulerTo.z, 45, 1e-3f);

    // A rotation turns on from the one held: the held rotation, then the offset.
    child->transform().setRotation(Quaternion::euler(90, 0, 0));
    const Quaternion held = child->transform().rotation();
    const auto [turnFrom, turnTo] = fromCreation<Transform_Rotation>(t, Vector3{0, 0, 0}, Vector3{0, 90, 0},
                                                                     [](auto& at) { return at->rotation(); });
    EXPECT_EQ(turnFrom, held);
    // The offset stands on the right, so it turns about the axes already turned by held; the check
    // below makes sure that the two orders really differ for these angles.
    EXPECT_EQ(turnTo, held * Quaternion::euler(0, 90, 0));
    EXPECT_NE(turnTo, Quaternion::euler(0, 90, 0) * held);
}

TEST_F(Described, APathTweenerFollowsItsPathAnewOnceInvalidated) {
    const auto node = SceneNode::create();
    const auto path = node->addComponent<Vector3PathBehaviour>();
    path->_nodes = {{0, 0, 0}, {4, 0, 0}};
    const auto tweener = node->addComponent<Path_Transfrom_Position>();
    tweener->_mode = SerializedTweener<>::Mode::Absolute;
    // The tween runs over the share of the path covered, so 1 is its last node whatever its
    // length.
    tweener->_end = 1;
    tweener->pathBehaviour = path;
    tweener->_targets = {Handle<Transform>(node->transform())};
    // elements() is called anew on each use, so an old end position has to come from something
    // kept since the first call.
    const auto atTheEnd = [&] {
        const auto timeline = TweenTimeline::parallelEnumerable(tweener->elements()).build();
        timeline->applyStateAt(timeline->duration());
        return node->transform().position();
    };
    EXPECT_EQ(atTheEnd(), (Vector3{4, 0, 0}));
    path->_nodes = {{0, 0, 0}, {0, 6, 0}};
    EXPECT_EQ(atTheEnd(), (Vector3{4, 0, 0})) << "kept until invalidated";
    tweener->invalidate();
    EXPECT_EQ(atTheEnd(), (Vector3{0, 6, 0}));
}

TEST_F(Described, NewTweenersAndTheirTexts) {
    const auto node = SceneNode::create();
    const auto alpha = node->addComponent<CanvasGroup_Alpha>();
    EXPECT_EQ(alpha->_mode, SerializedTweener<>::Mode::RelativeFromCreation);
    EXPECT_EQ(alpha->_duration, 1);
    EXPECT_EQ(alpha->_start, 0);
    // A new tweener comes with one empty target slot; elements() skips it and logs an error that
    // names its index.
    EXPECT_EQ(alpha->_targets.size(), 1u);
    EXPECT_FALSE(alpha->_targets[0]);
    EXPECT_EQ(node->addComponent<Graphic_ColorAlpha>()->_end, 1);

    EXPECT_TRUE(alpha->elements().empty());
    EXPECT_THAT(takeErrors(), testing::ElementsAre(HasSubstr("target 0 is empty")));

    alpha->_mode = SerializedTweener<>::Mode::Absolute;
    alpha->_end = 1;
    alpha->_duration = 2;
    alpha->_targets.resize(3);
    EXPECT_EQ(alpha->ToString(), "0 to 1 over 2s with Linear on 3 targets");
    alpha->_mode = SerializedTweener<>::Mode::RelativeFromCreation;
    EXPECT_THAT(alpha->ToString(), testing::StartsWith("current + (0 to 1) over"));
}

TEST_F(Described, TweenersShareOneTweenAcrossTargetsAndFogTweensWriteOncePerTarget) {
    const auto node = spawn(R"(
Global_FogDensity: {_mode: Relative, _start: 0, _end: 0.5, _targets: [{type: GlobalTweenTargets}, {type: GlobalTweenTargets}]}
)");
    const auto fog = node->getComponent<Global_FogDensity>();
    const auto elements = fog->elements();
    ASSERT_EQ(elements.size(), 2u);
    using FogTweener = Tweener<float, Handle<GlobalTweenTargets>>;
    EXPECT_EQ(std::dynamic_pointer_cast<FogTweener>(elements[0])->tween,
              std::dynamic_pointer_cast<FogTweener>(elements[1])->tween);
    renderSettings.fogDensity = 0;
    TweenTimeline::parallelEnumerable(elements).build()->setTimePassed(1);
    // Both targets stand for the same global setting, so the relative change goes in twice: 0 +
    // 0.5 + 0.5 = 1.
    EXPECT_FLOAT_EQ(renderSettings.fogDensity, 1);
    // The setting is global, so it goes back to its defaults for whatever runs next.
    renderSettings = {};
}

TEST_F(Described, RotationsAreEulerAnglesInTheFile) {
    const auto node = spawn(R"(
Transform_Rotation: {_mode: Absolute, _end: [0, 0, 90], _targets: [.]}
FunTweenTimeline: {_timeline: {_elements: [{_element: ".:Transform_Rotation"}]}}
)");
    node->getComponent<FunTweenTimeline>()->timeline().timeline()->setTimePassed(1);
    EXPECT_EQ(node->transform().rotation(), Quaternion::euler(0, 0, 90));
}

TEST_F(Described, EasesChosenInFiles) {
    const auto node = spawn(R"(
Ease_Punch:
Ease_AnimationCurve: {_curve: [[0, 0], [1, 2]]}
CanvasGroup_Alpha#1: {_ease: QuadIn}
CanvasGroup_Alpha#2: {_ease: {_isComplex: true, _complex: ".:Ease_AnimationCurve"}}
CanvasGroup_Alpha#3: {_ease: {_simple: Linear, _complex: ".:Ease_AnimationCurve"}}
)");
    // A bare name chooses a simple ease; the longer form can name an ease component, which counts
    // if _isComplex is set. The third tweener names one without setting it and stays Linear.
    auto& simple = node->getComponents<CanvasGroup_Alpha>()[0]->_ease;
    auto& complex = node->getComponents<CanvasGroup_Alpha>()[1]->_ease;
    // QuadIn at half is 0.5 * 0.5 = 0.25, and the curve from (0, 0) to (1, 2) gives 1 there, so
    // the two cannot be confused.
    EXPECT_FLOAT_EQ(simple.ease()(0.5f), 0.25f);
    EXPECT_EQ(simple.ToString(), "QuadIn");
    EXPECT_THAT(simple.blacklistedFields(), testing::ElementsAre("_complex"));
    EXPECT_FLOAT_EQ(complex.ease()(0.5f), 1);
    EXPECT_EQ(complex.ToString(), "AnimationCurve");
    EXPECT_EQ(node->getComponent<Ease_Punch>()->easeName(), "Punch(v: 10, e: 1)");
    const auto punch = node->getComponent<Ease_Punch>();
    punch->_vibrato = 3;
    punch->_elasticity = 0.5f;
    // At 1/6 the first swing is at its full height of 1; at 0.5 the punch is on the other side,
    // cut to 0.5 by the elasticity.
    EXPECT_NEAR(punch->ease()(1 / 6.f), 1, 1e-4f) << "the punch of its own vibrato and elasticity";
    EXPECT_NEAR(punch->ease()(0.5f), -0.5f, 1e-4f);

    // A simple ease that still names a component passes its invalidation on all the same.
    auto& simpleNamingCurve = node->getComponents<CanvasGroup_Alpha>()[2]->_ease;
    const auto curve = node->getComponent<Ease_AnimationCurve>();
    // The new curve gives 4 * 0.5 = 2 at half, the old one 1, so the readings show which of them
    // is in use.
    curve->_curve = AnimationCurve::linear(0, 0, 1, 4);
    EXPECT_FLOAT_EQ(curve->ease()(0.5f), 1) << "kept until invalidated";
    simpleNamingCurve.invalidate();
    EXPECT_FLOAT_EQ(curve->ease()(0.5f), 2);
    EXPECT_FLOAT_EQ(simpleNamingCurve.ease()(0.5f), 0.5f) << "the simple ease is still the one used";
    // The editor's change of the component field clears it from a simple ease only.
    complex.complexChanged();
    EXPECT_TRUE(complex._complex);
    simpleNamingCurve.complexChanged();
    EXPECT_FALSE(simpleNamingCurve._complex);

    destroy(node->getComponent<Ease_AnimationCurve>());
    step();
    EXPECT_EQ(complex.ToString(), "not set");
    EXPECT_THROW(SimpleSerializedEase_::toEase(static_cast<SimpleSerializedEase>(7)), Exception);
}

TEST_F(Described, EachEaseNameAndNumberStandsForTheCurveOfThatName) {
    struct Named {
        int number;
        const char* name;
        float (*curve)(float);
    };
    // Linear alone is 0; after it each family takes a block of ten, adding 0 for in, 1 for out and
    // 2 for both, so 52 is SineInOut. Renumbering an ease means changing this table too.
    const Named names[] = {
        {0, "Linear", Eases::linear},
        {10, "QuadIn", Eases::quadIn},
        {11, "QuadOut", Eases::quadOut},
        {12, "QuadInOut", Eases::quadInOut},
        {20, "CubicIn", Eases::cubicIn},
        {21, "CubicOut", Eases::cubicOut},
        {22, "CubicInOut", Eases::cubicInOut},
        {30, "QuartIn", Eases::quartIn},
        {31, "QuartOut", Eases::quartOut},
        {32, "QuartInOut", Eases::quartInOut},
        {40, "QuintIn", Eases::quintIn},
        {41, "QuintOut", Eases::quintOut},
        {42, "QuintInOut", Eases::quintInOut},
        {50, "SineIn", Eases::sineIn},
        {51, "SineOut", Eases::sineOut},
        {52, "SineInOut", Eases::sineInOut},
        {60, "CircularIn", Eases::circularIn},
        {61, "CircularOut", Eases::circularOut},
        {62, "CircularInOut", Eases::circularInOut},
        {70, "ExpoIn", Eases::expoIn},
        {71, "ExpoOut", Eases::expoOut},
        {72, "ExpoInOut", Eases::expoInOut},
        {80, "ElasticIn", Eases::elasticIn},
        {81, "ElasticOut", Eases::elasticOut},
        {82, "ElasticInOut", Eases::elasticInOut},
        {90, "BackIn", Eases::backIn},
        {91, "BackOut", Eases::backOut},
        {92, "BackInOut", Eases::backInOut},
        {100, "BounceIn", Eases::bounceIn},
        {101, "BounceOut", Eases::bounceOut},
        {102, "BounceInOut", Eases::bounceInOut},
    };
    for (const auto& [number, name, curve] : names) {
        SerializedEase chosen(static_cast<SimpleSerializedEase>(number));
        EXPECT_EQ(chosen.ToString(), name) << number;
        // At 0, 0.5 and 1 many of these curves meet; these points tell them apart, on both sides
        // of the middle where the InOut curves change over.
        for (const float p : {0.2f, 0.6f, 0.9f}) EXPECT_FLOAT_EQ(chosen.ease()(p), curve(p)) << name << " at " << p;
    }
}

TEST_F(Described, AnInvalidatedTweenerTakesUpItsChangedEase) {
    const auto node = spawn(R"(
CanvasGroup:
Ease_AnimationCurve: {_curve: [[0, 0], [1, 2]]}
CanvasGroup_Alpha: {_mode: Absolute, _end: 1, _ease: {_isComplex: true, _complex: ".:Ease_AnimationCurve"}, _targets: [.]}
)");
    const auto tweener = node->getComponent<CanvasGroup_Alpha>();
    const auto easedHalf = [&] {
        // The elements are asked for anew each time, yet the ease stays the old one until
        // invalidate(), which the tweener passes on to its ease component.
        const auto built = tweener->elements();
        return std::dynamic_pointer_cast<Tweener<float, Handle<CanvasGroup>>>(built.at(0))->tween->ease(0.5f);
    };
    EXPECT_FLOAT_EQ(easedHalf(), 1);
    node->getComponent<Ease_AnimationCurve>()->_curve = AnimationCurve::linear(0, 0, 1, 4);
    EXPECT_FLOAT_EQ(easedHalf(), 1) << "kept until invalidated";
    tweener->invalidate();
    EXPECT_FLOAT_EQ(easedHalf(), 2);
}

TEST_F(Described, ThePreviewOfTheLinearEaseIsADiagonalBetweenGreyLines) {
    const auto preview = SerializedEase()._simplePreview();
    // Green is tested first, because a bright curve pixel could pass the red test as well. A value
    // that fits none of the classes gives '?', which no check expects.
    const auto shade = [&](int x, int y) {
        const Color c = preview->getPixel(x, y);
        return c.g > 0.9f ? 'g' : c.r > 0.4f ? '-' : c.r < 0.1f ? ' ' : '?';
    };
    // Linear runs from (0, 16) up to about (63, 47), between grey lines at 16 and 48. At x = 10
    // the curve is near 21, so the line itself shows.
    EXPECT_EQ(shade(10, 16), '-');
    EXPECT_EQ(shade(10, 48), '-');
    EXPECT_EQ(shade(0, 16), 'g');
    EXPECT_EQ(shade(63, 47), 'g');
    EXPECT_EQ(shade(5, 40), ' ');
}

} // namespace
} // namespace vrk
