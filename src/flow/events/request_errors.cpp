/*
 * Turns failed requests into the error screen. An expected error gets a short message of its own
 * and no technical text; any other is stripped of the login token, logged, and shown with a
 * general or a network message. Both ways end in showErrorScreenAndRestartGame, which resets the
 * menu and then pushes the screen.
 */
#include "flow/events/event_stream_handling.h"

namespace flow {

void EventStreamHandling::handleRequestError(const ServerAPI::RequestError& error) {
    if (const auto expected = error.value.eValue()) {
        handleExpectedRequestError(expected.get().value);
        return;
    }
    // A server out of reach is the connection's, not a fault for the developers; the technical text tells which.
    showErrorScreenForUnhandledErrorAndRestartGame(error.ToString(), error.isOutage());
}

void EventStreamHandling::handleExpectedRequestError(ServerAPI::ExpectedErrorType type) {
    using enum ServerAPI::ExpectedErrorType;
    switch (type) {
        case ClientVersionMismatch: showErrorScreenAndRestartGame("Game update released!"); return;
        case BadSessionToken: showErrorScreenAndRestartGame("Login from other device detected!"); return;
        case ServerShuttingDown: showErrorScreenAndRestartGame("Server is updating!"); return;
    }
    fail<ArgumentOutOfRangeException>(format("ExpectedErrorType {0}", static_cast<int>(type)));
}

std::string EventStreamHandling::censoredError(const std::string& error) {
    const std::string token = session().loginToken().ToString();
    // An empty token has to leave here: find would match it at once without from moving on, and
    // the loop would never end.
    if (token.empty()) return error;
    std::string censored;
    std::size_t from = 0;
    // Copies the text between matches and puts a mark in place of each token. With the token abc,
    // "x=abc&y" becomes "x=#####&y"; the rest after the last match is added below the loop.
    for (std::size_t at = error.find(token); at != std::string::npos; at = error.find(token, from)) {
        censored.append(error, from, at - from);
        censored += "#####";
        from = at + token.size();
    }
    censored.append(error, from);
    return censored;
}

void EventStreamHandling::showErrorScreenForUnhandledErrorAndRestartGame(const std::string& error,
                                                                         bool isNetworkError) {
    // Both the log and the screen get this text; the raw error goes to neither.
    const std::string censored = censoredError(error);
    host_.log().error(censored);
    showErrorScreenAndRestartGame(isNetworkError ? "Network error occured.\nCheck your internet connection."
                                                 : "An error occurred.\nDevelopers have been notified and are "
                                                   "working on a fix.\nPlease restart the game.",
                                  censored);
}

void EventStreamHandling::showErrorScreenAndRestartGame(const std::string& message, const std::string& technical) {
    // A failure while resetting the menu is logged and swallowed, so that the error screen still
    // comes up.
    try {
        host_.closePopup();
        host_.setMatchmakingStateToNone();
    } catch (const std::exception& e) {
        Log::d().error(format("Could not reset the menu before the error screen: {0}", e.what()));
    }
    pushScreen(host_.errorScreen(message, technical));
}

} // namespace flow
