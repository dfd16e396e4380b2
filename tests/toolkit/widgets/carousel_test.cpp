/*
 * Checks a carousel's paging, item placement and swipe handling, then the drag component and the
 * screen-region observable, which turn pointer data into directions and cell indexes. The carousel
 * fixture spawns its subject from a text description; tests change the page, advance the movement
 * with layoutStep, forceUpdate or step, and read back the page, the target and the item
 * transforms. The page is wrapped into the item range as soon as a move begins, while the target
 * may lie just outside it, such as 5 or -1 for five items. The later tests feed drag events by
 * hand or touches through InputFeed and compare the reports collected by heard().
 */
#include "toolkit/widgets/carousel.h"

#include "platform/engine/input/input.h"
#include "platform/engine/loop/time.h"
#include "toolkit/support/toolkit_test.h"

namespace vrk {
namespace {

class Carousels : public ToolkitTest {
protected:
    // Assembles the description for spawn. For two items, elements becomes [P0, P1] and the
    // children are declared under the same names, so both lists must be built alike. Passing
    // fields replaces the default string as a whole: a test that names one spacing leaves the
    // other unset.
    Handle<Carousel<>> carousel(int items, std::string fields =
                                               "SpaceBetweenSelectedAndAdjacentPages: 100, "
                                               "SpaceBetweenOtherPages: 50") {
        std::string names, children;
        for (int i = 0; i < items; ++i) {
            names += (i ? ", " : "") + format("P{0}", i);
            children += (i ? ", " : "") + format("P{0}: ", i);
        }
        return spawn("Carousel: {elements: [" + names + "], " + fields + "}\nchildren: {" + children + "}")
            ->getComponent<Carousel<>>();
    }
    static Vector3 positionOf(const Handle<Carousel<>>& c, int item) {
        return c->elements[item].sceneNode()->transform().localPosition();
    }
};

// Three items are too few to glide across the seam, so going on from page 2 targets 0 itself and
// not 3, and the row travels back over page 1.
TEST_F(Carousels, WrappingWithFewItemsRunsBackAcrossThePages) {
    const auto c = carousel(3, "wrapCarouselAround: true, SpaceBetweenOtherPages: 1");
    c->setPageInstantly(2);
    c->nextPage();
    EXPECT_EQ(c->page().value(), 0);
    EXPECT_EQ(c->targetPageValue(), 0);
    // A step of 0.5 covers half of the remaining distance: from 2 towards 0 that is 1.
    c->layoutStep(0.5f);
    EXPECT_FLOAT_EQ(c->currentPosition(), 1);
}

TEST_F(Carousels, WrappingWithEnoughItemsGlidesOnAround) {
    const auto c = carousel(5, "wrapCarouselAround: true, SpaceBetweenOtherPages: 1");
    c->setPageInstantly(4);
    c->nextPage();
    EXPECT_EQ(c->page().value(), 0);
    // The target runs on past the last index, so the row keeps its direction across the seam;
    // halfway from 4 to 5 the position is 4.5.
    EXPECT_EQ(c->targetPageValue(), 5);
    c->layoutStep(0.5f);
    EXPECT_FLOAT_EQ(c->currentPosition(), 4.5f);
    // Called in mid-glide, this moves the target from 5 to 6. forceUpdate then brings the position
    // there, and both lose one lap of five, 6 - 5 = 1. Shifting only one of them would leave five
    // pages still to travel.
    c->nextPage();
    c->forceUpdate();
    // The position passed the item count and went back with the target.
    EXPECT_FLOAT_EQ(c->currentPosition(), 1);
    EXPECT_EQ(c->targetPageValue(), 1);
}

TEST_F(Carousels, WithoutWrappingTheEndsHold) {
    const auto c = carousel(5);
    c->setPageInstantly(4);
    c->nextPage();
    EXPECT_EQ(c->page().value(), 4);
    EXPECT_EQ(c->targetPageValue(), 4);
}

TEST_F(Carousels, AnAnimatedPageGoesTheShortWayRoundOnlyWhenWrapping) {
    const auto wrapping = carousel(5, "wrapCarouselAround: true, SpaceBetweenOtherPages: 1");
    wrapping->setPageAnimated(4);
    // From page 0, page 4 is four steps forward but a single step back round the seam, hence -1;
    // page() still gives the wrapped index.
    EXPECT_EQ(wrapping->targetPageValue(), -1);
    EXPECT_EQ(wrapping->page().value(), 4);

    const auto straight = carousel(5);
    straight->setPageAnimated(4);
    EXPECT_EQ(straight->targetPageValue(), 4);
    EXPECT_EQ(straight->page().value(), 4);
}

TEST_F(Carousels, TheCentreItemIsScaledAndOffsetAndTheNextIsNot) {
    const auto c = carousel(3,
                            "SpaceBetweenSelectedAndAdjacentPages: 100, SpaceBetweenOtherPages: 50, "
                            "SelectedPageItemsScale: 2, OtherPagesItemsScale: 0.5, "
                            "AdjacentToSelectedPageItemsScale: 0.25, selectedPageOffset: [0, 10, 0]");
    c->setPageInstantly(1);
    c->forceUpdate();
    // The offset applies to the selected item alone: its neighbours below keep y at 0.
    EXPECT_EQ(positionOf(c, 1), Vector3(0, 10, 0));
    EXPECT_EQ(c->elements[1].sceneNode()->transform().localScale(), Vector3::one * 2);
    EXPECT_EQ(positionOf(c, 2), Vector3(100, 0, 0));
    EXPECT_EQ(positionOf(c, 0), Vector3(-100, 0, 0));
    // A direct neighbour takes OtherPagesItemsScale, 0.5, and AdjacentToSelectedPageItemsScale,
    // 0.25, shows only two pages away, as the check after the move to page 0 confirms.
    EXPECT_EQ(c->elements[2].sceneNode()->transform().localScale(), Vector3::one * 0.5f);
    c->setPageInstantly(0);
    c->forceUpdate();
    // The first gap uses the selected spacing and the next one the other spacing, so two pages
    // away is 100 + 50.
    EXPECT_EQ(positionOf(c, 2), Vector3(150, 0, 0));
    EXPECT_EQ(c->elements[2].sceneNode()->transform().localScale(), Vector3::one * 0.25f);
}

TEST_F(Carousels, ItemsBeyondTheLimitVanishOverOnePage) {
    const auto c = carousel(4,
                            "SpaceBetweenSelectedAndAdjacentPages: 100, SpaceBetweenOtherPages: 50, "
                            "OtherPagesItemsScale: 0.5, AdjacentToSelectedPageItemsScale: 0.25, "
                            "maxElementsFromCenter: 1");
    c->forceUpdate();
    const auto scaleOf = [&](int item) { return c->elements[item].sceneNode()->transform().localScale().x; };
    // Page 0 is selected, so item 1 stands exactly at the limit of one page and is still drawn;
    // one page further out the scale has already reached 0.
    EXPECT_FLOAT_EQ(scaleOf(1), 0.25f);
    EXPECT_FLOAT_EQ(scaleOf(2), 0);
    EXPECT_FLOAT_EQ(scaleOf(3), 0);
}

// The centre point drifts with the movement, up to half the selection window either side.
TEST_F(Carousels, TheSelectionDriftsWithinItsWindow) {
    const auto c = carousel(5,
                            "SpaceBetweenSelectedAndAdjacentPages: 100, SpaceBetweenOtherPages: 50, "
                            "selectionWindowWidth: 100");
    for (const float x : {100.f, 100.f}) {
        c->nextPage();
        c->forceUpdate();
        EXPECT_FLOAT_EQ(positionOf(c, c->page().value()).x, x) << c->page().value();
    }
}

TEST_F(Carousels, AFrozenRowStaysCentredWhileTheSelectionMoves) {
    const auto c = carousel(3, "SpaceBetweenSelectedAndAdjacentPages: 100, SpaceBetweenOtherPages: 100");
    c->freezeCarouselMovement = true;
    // The two end pages would shift a moving row in opposite directions, but here both must give
    // -100, 0 and 100, centred on the middle item.
    for (const int page : {0, 2}) {
        c->setPageInstantly(page);
        c->forceUpdate();
        for (int item = 0; item < 3; ++item) EXPECT_FLOAT_EQ(positionOf(c, item).x, 100.f * (item - 1)) << page;
    }
}

TEST_F(Carousels, AMovementCompletesOnce) {
    const auto c = carousel(3);
    int completed = 0;
    c->movementComplete().subscribe(tracker, [&] { ++completed; });
    // Steps without a page change must not count as a completed movement.
    step(10);
    EXPECT_EQ(completed, 0);
    c->nextPage();
    step(120);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(c->isMoving());
}

TEST_F(Carousels, SwipesStepAlongTheAxis) {
    const auto horizontal = carousel(3);
    // Left goes forward, Up is across the axis and ignored, Left goes forward again and Right
    // comes back: 0, 1, 1, 2, 1.
    for (const auto swipe : {SwipeDirection::Left, SwipeDirection::Up, SwipeDirection::Left, SwipeDirection::Right}) {
        horizontal->handleCarouselSwipe(swipe);
    }
    EXPECT_EQ(horizontal->page().value(), 1);
    const auto vertical = carousel(3, "SpaceBetweenOtherPages: 1, _direction: Vertical");
    vertical->handleCarouselSwipe(SwipeDirection::Up);
    vertical->handleCarouselSwipe(SwipeDirection::Left);
    EXPECT_EQ(vertical->page().value(), 1);
    vertical->forceUpdate();
    EXPECT_EQ(positionOf(vertical, 0).y, 0);
}

TEST_F(Carousels, TheCurrentElementFollowsThePageAndEditing) {
    const auto c = carousel(3);
    // Taken once and read after each change, so the same observable has to follow both page
    // changes and edits of the list.
    const auto current = c->currentElement();
    EXPECT_EQ(current.value().unsafeGet().sceneNode(), c->elements[0].sceneNode());
    c->nextPage();
    EXPECT_EQ(current.value().unsafeGet().sceneNode(), c->elements[1].sceneNode());
    EXPECT_EQ(c->indexOf(c->elements[2]), 2);
    // Emptying the list must bring the page back to 0 and the current element to none, and
    // nextPage on the empty list must leave the page at 0.
    c->editElements([](std::vector<CarouselSceneNode>& items) { items.clear(); }, false);
    EXPECT_EQ(c->page().value(), 0);
    EXPECT_TRUE(current.value().isNone());
    c->nextPage();
    c->forceUpdate();
    EXPECT_EQ(c->page().value(), 0);
}

TEST_F(Carousels, SpacingsLeftAtZeroAreReportedOnceAndPlaceNoNaN) {
    const auto c = carousel(3, "wrapCarouselAround: true");
    c->nextPage();
    step(3);
    // ElementsAre with one matcher demands exactly one error, although the page change and three
    // steps all ran with the zero spacing.
    EXPECT_THAT(takeErrors(), testing::ElementsAre(testing::HasSubstr("space between other pages")));
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(std::isnan(positionOf(c, i).x));
}

TEST_F(Carousels, FarTargetsWrapWithoutLooping) {
    const auto c = carousel(5, "wrapCarouselAround: true, SpaceBetweenOtherPages: 1");
    // Floats near two billion lie 128 apart, so taking 5 off again and again would never change
    // the value. The wrap has to come from a single calculation, and the test asks only that the
    // result lies within one lap.
    c->setPageInstantly(2'000'000'000);
    c->forceUpdate();
    EXPECT_GE(c->currentPosition(), 0);
    EXPECT_LE(c->currentPosition(), 5);
}

class Swipes : public ToolkitTest {};

// Sideways wins only when it is strictly larger, so (30, -30) is Down while (-31, 30) is Left. Up
// needs a positive y, which makes a zero movement Down.
TEST_F(Swipes, TheLargerMovementDecidesAndTiesAreUpright) {
    for (const auto& [delta, direction] : {std::pair{Vector2(30, -30), SwipeDirection::Down},
                                           {Vector2(-31, 30), SwipeDirection::Left},
                                           {Vector2(0, 0), SwipeDirection::Down},
                                           {Vector2(5, 1), SwipeDirection::Right},
                                           {Vector2(0, 2), SwipeDirection::Up}}) {
        EXPECT_EQ(SwipeSceneComponent::directionOf(delta), direction) << delta.ToString();
    }
}

TEST_F(Swipes, AThresholdReportsDuringTheDragOnce) {
    const auto swipes = spawn("SwipeSceneComponent: {eventOnThreshold: 100}")->getComponent<SwipeSceneComponent>();
    listen(swipes->swipe());
    int ups = 0;
    swipes->swipedUp.add([&] { ++ups; });
    PointerEventData drag;
    drag.position = {0, 0};
    swipes->handleBeginDrag(drag);
    // The straight distance is exactly 100, so reaching the threshold is enough, and 80 against 60
    // makes it Up. The drag also stops being eligible for a click.
    drag.position = {60, 80};
    drag.eligibleForClick = true;
    swipes->handleDrag(drag);
    EXPECT_FALSE(drag.eligibleForClick);
    // Neither a longer movement in another direction nor the end of the drag may report a second
    // swipe.
    drag.position = {200, 0};
    swipes->handleDrag(drag);
    swipes->handleEndDrag(drag);
    EXPECT_EQ(heard(), "Up");
    EXPECT_EQ(ups, 1);

    drag.position = {0, 0};
    swipes->handleBeginDrag(drag);
    // The distance is about 70.7 although the two parts add up to 100; below the threshold the end
    // of the drag reports nothing either.
    drag.position = {50, 50};
    swipes->handleDrag(drag);
    swipes->handleEndDrag(drag);
    EXPECT_EQ(heard(), "");
}

TEST_F(Swipes, WithoutThresholdTheEndReportsAndOtherButtonsDoNot) {
    const auto swipes = spawn("SwipeSceneComponent: ")->getComponent<SwipeSceneComponent>();
    listen(swipes->swipe());
    Vector2 ended;
    swipes->swipeEnded.add([&](Vector2 delta) { ended = delta; });
    std::string named;
    swipes->swipedLeft.add([&] { named += "L"; });
    swipes->swipedRigth.add([&] { named += "R"; });
    swipes->swipedUp.add([&] { named += "U"; });
    swipes->swipedDown.add([&] { named += "D"; });
    PointerEventData drag, right;
    right.button = PointerButton::Secondary;
    swipes->handleBeginDrag(drag);
    // The secondary button begins and ends inside the primary drag, and must neither report nor
    // disturb its starting point.
    swipes->handleBeginDrag(right);
    drag.position = right.position = {-31, 30};
    swipes->handleEndDrag(right);
    swipes->handleEndDrag(drag);
    EXPECT_EQ(heard(), "Left");
    EXPECT_EQ(ended, Vector2(-31, 30));
    for (const Vector2 end : {Vector2(40, 0), Vector2(0, 40), Vector2(0, -40)}) {
        drag.position = {};
        swipes->handleBeginDrag(drag);
        drag.position = end;
        swipes->handleEndDrag(drag);
    }
    EXPECT_EQ(heard(), "Right Up Down");
    EXPECT_EQ(named, "LRUD");
}

TEST_F(Swipes, CellsCountFromTheBottomLeftInWholePixels) {
    // Cells are 540 by 960 pixels here. x 600 falls in column 1 of row 0, index 1; y 1000 falls in
    // row 1, which starts at index 2.
    EXPECT_EQ(RegionClickObservable::cellOf({600, 100}, {1080, 1920}, 2, 2), some(1));
    EXPECT_EQ(RegionClickObservable::cellOf({100, 1000}, {1080, 1920}, 2, 2), some(2));
    // Three pixels split into four cells give a whole-pixel size of 0, so there is no cell to
    // return; a count of 0 ends the same way.
    EXPECT_EQ(RegionClickObservable::cellOf({1, 1}, {3, 3}, 4, 1), None);
    EXPECT_EQ(RegionClickObservable::cellOf({1, 1}, {3, 3}, 0, 1), None);
}

TEST_F(Swipes, ACellIsReportedOnceAndASequenceWithinTimeFires) {
    const RegionClickObservable regions(2, 2);
    listen(regions.regionIndex(), "cell:");
    int matched = 0;
    regions.sequenceWithinTimeframe(tracker, {0, 1, 3}, 3).subscribe(tracker, [&] { ++matched; });
    const auto press = [](Vector2 at) {
        InputFeed::touch(0, at);
        step();
        InputFeed::release(0);
        step();
    };
    // The second press stays in cell 0 and is not reported again, so the sequence still sees 0, 1,
    // 3. The points count on 700 lying past the middle of the test screen on both axes.
    for (const Vector2 at : {Vector2(10, 10), Vector2(20, 20), Vector2(700, 10), Vector2(700, 700)}) press(at);
    EXPECT_EQ(heard(), "cell:0 cell:1 cell:3");
    EXPECT_EQ(matched, 1);
    press({10, 10});
    press({700, 10});
    press({700, 700});
    EXPECT_EQ(matched, 2);

    const RegionClickObservable none(0, 2);
    EXPECT_THAT(takeErrors(), testing::ElementsAre(testing::HasSubstr("has no cells")));
}

TEST_F(Swipes, ASequenceSlidesByOneCellAndHoldsItsTimeToTheSecond) {
    double now = 0;
    Time::setRealClock([&] { return now; });
    const RegionClickObservable regions(2, 2);
    int matched = 0;
    regions.sequenceWithinTimeframe(tracker, {0, 1}, 3).subscribe(tracker, [&] { ++matched; });
    const auto press = [&](Vector2 at, double time) {
        now = time;
        InputFeed::touch(0, at);
        step();
        InputFeed::release(0);
        step();
    };
    const Vector2 cell0(10, 10), cell1(700, 10);
    // The leading 1 must slide out of the window instead of spoiling the match. Cells 0 and 1 then
    // come at 1 and 4 seconds, and a gap of exactly three still counts.
    press(cell1, 0);
    press(cell0, 1);
    press(cell1, 4);
    EXPECT_EQ(matched, 1) << "cells 0 and 1 three seconds apart, after a 1";
    press(cell0, 10);
    press(cell1, 13.5);
    EXPECT_EQ(matched, 1) << "three and a half seconds apart";

    // The first finger decides.
    listen(regions.regionIndex(), "cell:");
    InputFeed::touch(0, cell0);
    InputFeed::touch(1, {700, 700});
    step();
    EXPECT_EQ(heard(), "cell:0");
    // The clock refers to the local variable now, so it has to be taken out before the test
    // returns.
    Time::setRealClock(nullptr);
}

} // namespace
} // namespace vrk
