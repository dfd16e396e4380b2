/*
 * Polls the keyboard on every update and turns key presses into calls on the tween manager or into
 * its time scale. The checks are independent of each other, so several keys pressed in one frame
 * all act in the order written: with P and S together, play is called before stop. Without a
 * manager the update does nothing.
 */
#include "toolkit/tweens/test_bed.h"

#include "platform/engine/input/input.h"
#include "toolkit/tweens/builders.h"

namespace vrk {

void TweenTestBed::start() {
    const std::vector<Vector3> path{{0, 0, 0}, {0, 5, 5}, {6, 5, 5}, {12, 0, 5}, {12, 0, 0}};
    if (obj1 && obj2) {
        const auto rise = Tweener<>::tweenPositionRelative(obj2, {0, 1, 0}, Eases::expoOut, duration);
        const auto fall = Tweener<>::tweenPositionRelative(obj1, {0, -1, 0}, Eases::quadInOut, duration);
        const auto slide = Tweener<>::tweenPositionRelative(obj1, {-1, 0, 0}, Eases::elasticInOut, duration);
    }
    // The loop over elements has nothing to append, so this is a valid timeline of duration 0.
    [[maybe_unused]] const auto empty = TweenTimeline::sequential().build();
}

void TweenTestBed::update() {
    if (!manager) return;
    using K = KeyCode;
    if (Input::getKeyDown(K::P) || Input::getKeyDown(K::LeftBracket)) manager->play(true);
    if (Input::getKeyDown(K::RightBracket)) manager->play(false);
    if (Input::getKeyDown(K::R)) manager->rewind();
    if (Input::getKeyDown(K::F)) manager->rewind(true);
    if (Input::getKeyDown(K::T)) manager->resume();
    if (Input::getKeyDown(K::Y)) manager->resume(true);
    if (Input::getKeyDown(K::U)) manager->resume(false);
    if (Input::getKeyDown(K::S)) manager->stop();
    if (Input::getKeyDown(K::G)) manager->reverse();
    const K digits[] = {K::Alpha1, K::Alpha2, K::Alpha3, K::Alpha4, K::Alpha5,
                        K::Alpha6, K::Alpha7, K::Alpha8, K::Alpha9};
    for (int i = 0; i < 9; ++i) {
        // Key 1 gives -2, key 5 gives 0, key 7 gives 1 and key 9 gives 2.
        if (Input::getKeyDown(digits[i])) manager->timescale = -2 + 0.5f * static_cast<float>(i);
    }
}

} // namespace vrk
