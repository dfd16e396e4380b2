#pragma once

#include "game/base.h"
#include "platform/engine/text/text.h"

namespace game {

/// Shows why the game could not start. Content that is broken at start-up, such as a file cut short, ends the start:
/// the game leaves for this screen, and a run that nobody watches exits with a nonzero status.
class StartErrorScreen final : public SceneComponent {
public:
    Handle<Text> _errorText;
    QEL_FIELDS(_errorText)

    /// The scene of the screen.
    static constexpr std::string_view scene = "start_error";

    /// Watches the log from now until the first frame of a match, and ends the start at the first content error.
    static void stopStartOnContentError();
    /// The error shown; empty while there is none.
    static std::string& error();

protected:
    void awake() override;
};

} // namespace game
