#pragma once

#include <functional>

#include "platform/lockstep/session/game.h"
#include "platform/lockstep/session/session_config.h"

namespace lockstep {

class BackgroundWorker;

/// A frame goes back to its pool when the last of these lets go of it.
using FramePtr = std::shared_ptr<FrameBase>;

/// The verified frame and the predictions built on it. A step copies into a fresh frame from a pool, so a finished
/// frame can be read while later ones are computed in the background, and a rollback or a check can go back to it.
/// Where none of that can happen, a verified step overwrites its frame in place. With no predictions, the predicted
/// frame is the verified one itself.
class Timeline {
public:
    struct Frames {
        FramePtr verified;
        FramePtr predicted;
        FramePtr previous;
    };

    /// `onStepped` hears of every simulated frame, in order, on the thread that uses the timeline.
    Timeline(IDeterministicGame& game, const CommandSerializer& commands,
             std::function<void(const FramePtr&)> onStepped);
    ~Timeline();

    /// A frame that nobody uses, with arbitrary content.
    FramePtr acquire();
    /// Whether the frame before each verified one must stay as it was: for views that show the time between them, for
    /// a check that goes back, or for a rollback. True at first.
    void setKeepsEarlierFrames(bool keeps) { keepsEarlierFrames_ = keeps; }
    void start(FramePtr first);

    /// Steps the verified frame. Call `rollBack` before predicting again.
    void verify(const DeterministicTickInputSet& inputs);
    /// Drops all predictions: the predicted frame becomes the verified one.
    void rollBack();
    void predict(const DeterministicTickInputSet& inputs);

    /// From now until `collect`, the three operations above are only noted.
    void defer();
    /// Starts on the noted operations in the background.
    void launch(ThreadPriority priority);
    /// Waits for them, then reports and publishes their frames.
    void collect();
    /// Waits for the background thread and forgets whatever was not yet published.
    void abandon();

    /// The newest finished frames.
    const Frames& frames() const { return published_; }
    /// The ticks that the frames will have once all noted operations are done.
    std::int32_t verifiedTick() const { return verifiedTick_; }
    std::int32_t predictedTick() const { return predictedTick_; }
    /// Real seconds that a step has taken of late, 0 before the first; read it only between `collect` and `launch`.
    double stepSeconds() const { return stepSeconds_; }

private:
    /// A rollback only publishes what was planned.
    enum class Kind { Verify, RollBack, Predict };

    struct Operation {
        Kind kind = Kind::RollBack;
        FramePtr from;
        FramePtr to;
        DeterministicTickInputSet inputs;
        Frames result;
    };

    void submit(Kind kind, FramePtr from, FramePtr to, const DeterministicTickInputSet* inputs);
    void execute(Kind kind, const FrameBase& from, FrameBase& to, const DeterministicTickInputSet* inputs);

    IDeterministicGame& game_;
    const CommandSerializer& commands_;
    std::function<void(const FramePtr&)> onStepped_;
    std::vector<FramePtr> pool_;
    Frames planned_;
    Frames published_;
    FramePtr beforeVerified_;
    std::int32_t verifiedTick_ = 0;
    std::int32_t predictedTick_ = 0;
    bool deferring_ = false;
    bool keepsEarlierFrames_ = true;
    double stepSeconds_ = 0;
    std::vector<Operation> deferred_;
    std::unique_ptr<BackgroundWorker> worker_;
};

} // namespace lockstep
