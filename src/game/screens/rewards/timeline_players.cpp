/*
 * Turns a timeline and its pauses into a routine that a screen can yield: the pause before, the
 * timeline, the pause after. The single form hands one predicate to all three parts, so once it
 * answers false the rest of the sequence is cut short. The in and out form uses plain waits and
 * takes no predicate.
 */
#include "game/screens/rewards/timeline_players.h"

#include "game/screens/rewards/wait_with_cancel.h"
#include "toolkit/async/waits.h"
#include "toolkit/nodes/timeline_exts.h"

namespace game {
namespace {

// Allocated once and never freed, so the returned reference stays valid during static destruction
// too.
const std::function<bool()>& alwaysTrue() {
    static const auto& instance = *new std::function<bool()>([] { return true; });
    return instance;
}

// `self` and the predicate are taken by value because a coroutine outlives the call that creates
// it, and a reference could dangle when it resumes.
Routine playWithPauses(TimelinePlayerAndAsset self, std::function<bool()> continuePlaying) {
    // A zero or negative pause is skipped whole and yields nothing.
    if (self.before.seconds() > 0) {
        const auto pause = WaitWithCancel::a(self.before.seconds(), continuePlaying);
        co_yield pause;
    }
    const Routine timeline =
        TimelinePlayerExts::playWithCancel(self.timelinePlayer, self.timeline, continuePlaying, true);
    co_yield timeline;
    if (self.after.seconds() > 0) {
        const auto pause = WaitWithCancel::a(self.after.seconds(), continuePlaying);
        co_yield pause;
    }
}

Routine playPlain(Handle<TimelinePlayer> player, Handle<TimelineAsset> asset, qel::lib::Duration before,
                  qel::lib::Duration after) {
    if (before.seconds() > 0) co_yield WaitForSeconds(before.seconds());
    const Routine timeline = TimelinePlayerExts::play(player, asset, true);
    co_yield timeline;
    if (after.seconds() > 0) co_yield WaitForSeconds(after.seconds());
}

} // namespace

void TimelinePlayerAndAsset::init() const { TimelinePlayerExts::setInitial(*timelinePlayer, timeline, true); }

Routine TimelinePlayerAndAsset::play(std::function<bool()> continuePlaying) const {
    // Calling an empty `std::function` throws `std::bad_function_call`, so an absent predicate is
    // replaced before the routine gets it.
    return playWithPauses(*this, continuePlaying ? std::move(continuePlaying) : alwaysTrue());
}

void TimelinePlayerAndInOutAsset::set(Handle<TimelineAsset> asset) const { timelinePlayer->asset = asset; }

void TimelinePlayerAndInOutAsset::loop(Handle<TimelineAsset> asset) const {
    timelinePlayer->play(asset, TimelineWrapMode::Loop);
}

void TimelinePlayerAndInOutAsset::init(bool logErrorIfInactive) const {
    TimelinePlayerExts::setInitial(*timelinePlayer, timelineIn, logErrorIfInactive);
}

Routine TimelinePlayerAndInOutAsset::doIn() const { return playPlain(timelinePlayer, timelineIn, beforeIn, afterIn); }
Routine TimelinePlayerAndInOutAsset::doOut() const {
    return playPlain(timelinePlayer, timelineOut, beforeOut, afterOut);
}

} // namespace game
