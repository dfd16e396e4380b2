#include <gmock/gmock.h>

#include "toolkit/tweens/tween.h"

namespace vrk {
namespace {

/// Notes every move it is handed, and every state set.
class Probe final : public TweenTimelineElement, public IApplyStateAt {
public:
    Probe(std::string name, float length, std::string* notes)
        : name_(std::move(name)), length_(length), notes_(notes) {}

    float duration() const override { return length_; }
    void setRelativeTimePassed(float previous, float now, bool forwards, bool) override {
        *notes_ += format("{0}({1}>{2}{3}) ", name_, previous, now, forwards ? "" : " back");
    }
    bool asApplyStateAt(IApplyStateAt*& applyStateAt) override {
        applyStateAt = this;
        return true;
    }
    void applyStateAt(float time) override { *notes_ += format("{0}@{1} ", name_, time); }

private:
    std::string name_;
    float length_;
    std::string* notes_;
};

class Timeline : public testing::Test {
protected:
    std::shared_ptr<Probe> probe(std::string name, float length) {
        return std::make_shared<Probe>(std::move(name), length, &notes_);
    }
    std::shared_ptr<TweenCallback> callback(std::string name) {
        return Tween<>::callback(
            [this, name](TweenCallback::Event event) { notes_ += name + (event.playingForwards ? "> " : "< "); });
    }
    std::string heard() { return std::exchange(notes_, {}); }

private:
    std::string notes_;
};

TEST_F(Timeline, BuildersPlaceElementsInParallelOrInSequence) {
    const auto empty = TweenTimeline::builder().build();
    EXPECT_EQ(empty->duration(), 0);
    empty->setTimePassed(3);
    EXPECT_EQ(empty->timePassed(), 0);

    const auto parallel = TweenTimeline::parallel(probe("a", 1), probe("b", 3)).build();
    EXPECT_EQ(parallel->duration(), 3);
    EXPECT_EQ(parallel->effects()[1].startsAt, 0);

    const auto sequential = TweenTimeline::sequential(probe("a", 1), probe("b", 3)).build();
    EXPECT_EQ(sequential->duration(), 4);
    EXPECT_EQ(sequential->effects()[1].startsAt, 1);

    auto builder = TweenTimeline::builder();
    float endsAt = 0;
    builder.insert(2, probe("late", 1), endsAt).insert(0.5f, probe("early", 1));
    builder.append(None);
    EXPECT_EQ(endsAt, 3);
    EXPECT_EQ(builder.totalDuration(), 3);
    builder.append(Option<TweenTimelineElementPtr>(probe("held", 0.5f)));
    EXPECT_EQ(builder.totalDuration(), 3.5f) << "an option that holds an element appends it";
    const auto built = builder.build();
    EXPECT_EQ(built->effects()[0].startsAt, 0.5f);
    builder.append(probe("more", 1));
    EXPECT_EQ(built->duration(), 3.5f) << "a built timeline does not follow its builder";
    EXPECT_EQ(builder.build()->duration(), 4.5f);

    const auto single = TweenTimeline::single(probe("a", 2), 1);
    EXPECT_EQ(single->duration(), 3);
    EXPECT_EQ(single->effects()[0].startsAt, 1);
}

TEST_F(Timeline, CallbacksAtOneTimeFireInInsertionOrderForwardsAndReversedBackwards) {
    const auto timeline = TweenTimeline::builder().insert(1, callback("A")).insert(1, callback("B")).build();
    timeline->setTimePassed(1);
    EXPECT_EQ(heard(), "A> B> ");
    timeline->setTimePassed(0);
    EXPECT_EQ(heard(), "B< A< ");
}

TEST_F(Timeline, ACallbackFiresOnceEachWayAndAgainWhenThePlayheadTurnsOnIt) {
    const auto timeline = std::make_shared<TweenTimeline>(4, std::vector<TweenTimeline::Effect>{{2, 2, callback("c")}});
    const std::pair<float, const char*> moves[] = {{2, "c> "}, {3, ""}, {1, "c< "}, {2, "c> "}, {1, "c< "}, {1, ""}};
    for (const auto& [to, fired] : moves) {
        timeline->setTimePassed(to);
        EXPECT_EQ(heard(), fired) << "to " << to;
    }
}

TEST_F(Timeline, AFreshTimelineFiresItsCallbackAtZeroOnTheFirstForwardMove) {
    const auto timeline = TweenTimeline::builder().insert(0, callback("zero")).insert(0, probe("p", 1)).build();
    timeline->setTimePassed(0.5f);
    EXPECT_EQ(heard(), "zero> p(0>0.5) ");
}

TEST_F(Timeline, ARewindFiresEveryPassedCallbackBackwardsLatestFirst) {
    const auto timeline = TweenTimeline::builder()
                              .insert(0.5f, callback("a"))
                              .insert(1, callback("b"))
                              .insert(1.5f, callback("c"))
                              .insert(0, probe("p", 2))
                              .build();
    timeline->setTimePassed(2);
    heard();
    timeline->setTimePassed(0);
    EXPECT_EQ(heard(), "c< b< a< p(2>0 back) ");
}

TEST_F(Timeline, TheClampedPlayheadAndTheUnclampedTimesOfElementsEnteredFromOutside) {
    const auto timeline = TweenTimeline::builder().insert(0, probe("a", 2)).insert(2, probe("b", 2)).build();
    timeline->setTimePassed(10);
    EXPECT_EQ(timeline->timePassed(), 4);
    EXPECT_EQ(heard(), "a(0>2) b(-2>2) ");
    timeline->setTimePassed(4);
    EXPECT_EQ(heard(), "");

    timeline->setTimePassed(1.9f);
    heard();
    timeline->setTimePassed(2.1f);
    EXPECT_THAT(heard(), testing::HasSubstr("b(-0.1"));

    // Backwards, an element left past its start is set to its start, never before it.
    timeline->setTimePassed(3);
    heard();
    timeline->setTimePassed(1);
    EXPECT_EQ(heard(), "b(1>0 back) a(3>1 back) ");
}

TEST_F(Timeline, StateIsSetOnTheElementsThatSpanTheTime) {
    const auto timeline =
        TweenTimeline::builder().insert(0, probe("a", 1)).insert(1, probe("b", 2)).insert(2, probe("c", 2)).build();
    timeline->applyStateAt(2);
    EXPECT_EQ(heard(), "b@1 c@0 ");
    EXPECT_EQ(timeline->timePassed(), 0);
}

TEST_F(Timeline, AReversedViewMirrorsTheTimelineAndReversesBackToItself) {
    const auto timeline = TweenTimeline::builder().insert(0, probe("p", 4)).build();
    const ITweenTimelinePtr original = timeline;
    const auto view = TweenSequenceExts::reversed(original);
    EXPECT_EQ(TweenSequenceExts::reversed(view), original);
    EXPECT_EQ(view->timePassed(), 4);
    timeline->setTimePassed(4);
    EXPECT_EQ(view->timePassed(), 0);
    heard();

    view->setTimePassed(1);
    EXPECT_EQ(timeline->timePassed(), 3);
    EXPECT_EQ(heard(), "p(4>3 back) ");
    view->applyStateAt(1);
    EXPECT_EQ(heard(), "p@3 ");

    // Nested, a reversed view sets the mirrored state for its parent, and a forward move of the parent plays the
    // wrapped timeline backwards.
    const auto outer = TweenTimeline::single(view);
    outer->applyStateAt(0.5f);
    EXPECT_EQ(heard(), "p@3.5 ");
    timeline->setTimePassed(4);
    heard();
    outer->setTimePassed(1);
    EXPECT_EQ(timeline->timePassed(), 3);
    EXPECT_EQ(heard(), "p(4>3 back) ");
}

TEST_F(Timeline, AnElementsFailureStopsTheMoveAfterThePlayheadIsStored) {
    auto thrower = Tween<>::callback([](TweenCallback::Event) { throw Exception("boom"); });
    const auto timeline = TweenTimeline::builder().insert(1, thrower).insert(2, callback("after")).build();
    EXPECT_THROW(timeline->setTimePassed(2), Exception);
    EXPECT_EQ(timeline->timePassed(), 2);
    EXPECT_EQ(heard(), "");
}

} // namespace
} // namespace vrk
