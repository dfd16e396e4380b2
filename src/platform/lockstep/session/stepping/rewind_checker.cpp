/*
 * Keeps recent frames with their checksums and, on each new one, simulates the stored span again
 * from its oldest frame. Each repeated step builds on the repeated one before it and takes its
 * inputs from the original. The stored frames must keep their content between calls.
 */
#include "platform/lockstep/session/stepping/rewind_checker.h"

#include <utility>

#include "core/text/format.h"
#include "platform/lockstep/session/log.h"

namespace lockstep {

RewindChecker::RewindChecker(int steps, IDeterministicGame& game, const CommandSerializer& commands, Timeline& timeline)
    : steps_(static_cast<std::size_t>(steps)), game_(game), commands_(commands), timeline_(timeline) {}

void RewindChecker::check(const FramePtr& frame) {
    history_.push_back({frame, frame->CalculateChecksum()});
    // Repeating N steps takes N + 1 frames: with 3 steps, 10 to 13 are kept and 11 to 13 are
    // repeated.
    if (history_.size() > steps_ + 1) history_.pop_front();

    auto before = history_.front().frame;
    for (std::size_t index = 1; index < history_.size(); ++index) {
        const auto& original = history_[index];
        auto repeated = timeline_.acquire();
        repeated->overwriteWith(*before);
        repeated->beginTick(original.frame->tickInputs(), true, commands_);
        game_.simulate(*repeated);

        if (const auto checksum = repeated->CalculateChecksum(); checksum != original.checksum) {
            report(original, *repeated, checksum);
            // Only the newest frame stays as the next starting point, so the differing step isn't
            // repeated and reported again.
            history_.erase(history_.begin(), history_.end() - 1);
            return;
        }
        before = std::move(repeated);
    }
}

void RewindChecker::report(const Original& original, const FrameBase& repeated, std::uint64_t checksum) {
    networkLog().error(format("Tick {0} came out differently when it was simulated again.", repeated.Number()));
    const FrameBase* const frames[] = {original.frame.get(), &repeated};
    game_.onChecksumError({repeated.Number(), {{0, original.checksum}, {1, checksum}}}, frames);
}

} // namespace lockstep
