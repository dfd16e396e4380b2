#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/math/vector.h"
#include "platform/engine/scene/handle.h"

namespace kestrum {

class SceneNode;

/// Plays keys and touches from a text, one command a line; "#" starts a comment.
///
///     wait 30 | wait NODE            that many frames, or until the node is active
///     key Space | down W | up W      a `KeyCode`, pressed for a frame, held or let go
///     text Hello there               types the rest of the line
///     move PLACE | click PLACE       the mouse
///     touch 1 PLACE | release 1      puts a finger down or moves it; lifts it
///     scroll -2 | axis LeftX 0.8
///     screenshot FILE | quit
///
/// A PLACE is "X Y" in pixels from the top left, as in a screenshot, or a NODE: an active node's name or the end of
/// its path, such as "Shop/Close". A node that does not appear within a minute of frames is an error and ends the run.
class InputScript {
public:
    /// Throws `FormatException`, naming `file` and the line.
    InputScript(std::string_view text, const std::string& file);

    /// Feeds the commands up to the next one that takes a frame; before each frame.
    void advance();
    bool isFinished() const { return next_ == steps_.size(); }

    /// One step's work; false to be called again before the next frame.
    using Action = std::function<bool()>;

private:
    struct Step {
        Action action;
        std::string place;
    };

    std::vector<Step> steps_;
    size_t next_ = 0;
};

} // namespace kestrum
