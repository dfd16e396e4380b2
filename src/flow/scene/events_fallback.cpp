// The menu controller's handling of screen events, request errors, tutorials, popups and pending actions, in its
// plainest form: errors end on the error screen, whose exit restarts the game.
#include "flow/scene/menu_controller.h"
#include "menus/framework/screen_events.h"

namespace flow {

// Errors from requests and from pending actions run through one function, which logs the text and
// opens the error screen. That screen's exit button comes back here as an event, the single kind
// that gets handled; others are logged and answered with false. The tutorial, popup and reward
// handlers finish at once, so that the menu's flow goes on past them. `event` must not be null,
// since the unhandled path dereferences it.
bool MainEntryPoint::Init::handleEvent(const ScreenEventPtr& event) {
    const auto* button = dynamic_cast<const ScreenEvents::SimpleButton*>(event.get());
    if (button && button->type == ScreenEvents::SimpleButton::Type::ExitErrorScreen) {
        restartGame(&session->globalSession(), None);
        return true;
    }
    log.warn(format("Unhandled screen event {0}", screenEventText(*event)));
    return false;
}

// Drops the result, so an unhandled event leaves only the warning in the log.
void MainEntryPoint::Init::handleEventForced(const ScreenEventPtr& event) { (void)handleEvent(event); }

void MainEntryPoint::Init::handleRequestError(const ServerAPI::RequestError& error) {
    showErrorScreenForUnhandledErrorAndRestartGame(toText(error), true);
}

void MainEntryPoint::Init::handleExpectedRequestError(const ServerAPI::ExpectedError& error) {
    showErrorScreenForUnhandledErrorAndRestartGame(toText(error), false);
}

void MainEntryPoint::Init::showErrorScreenForUnhandledErrorAndRestartGame(const std::string& error,
                                                                          bool isNetworkError) {
    // The flag changes only the log's prefix: "timeout" is logged as "Network error: timeout" or
    // "Error: timeout", while the screen gets the bare text.
    log.error(format("{0}: {1}", isNetworkError ? "Network error" : "Error", error));
    sc->goToNextScreen(screens->initErrorScreen(error));
}

void MainEntryPoint::Init::playTutorial(const PendingAction::RunTutorial& tutorial) {
    log.warn(format("Tutorials are not played here: {0}", tutorial.ToString()));
    // Without this call a tutorial request would end at the log line, with no menu started.
    normalInit();
}

void MainEntryPoint::Init::initTopBar() {}
void MainEntryPoint::Init::setupPushHandling() {}

void MainEntryPoint::Init::showMessagePopup(const std::string& message, const std::string& info) {
    log.info(format("{0} ({1})", message, info));
}

bool MainEntryPoint::Init::showDiscordPopup(bool) { return false; }
void MainEntryPoint::Init::showFeedbackPopup(bool) {}

void MainEntryPoint::Init::handlePartyInvitation(const FriendServiceManager::PendingPartyInvitation& invitation) {
    // The callback may be unset, hence the test; the invitation is marked as processed without
    // being shown.
    if (invitation.processed) invitation.processed();
}

void MainEntryPoint::Init::processPendingError(const IPendingError& error) {
    cleanUpAfterMatch();
    showErrorScreenForUnhandledErrorAndRestartGame(error.ToString(), false);
}

// The future is already complete, so whatever is chained on it runs without waiting; the rewards
// are not read.
Future<Unit> MainEntryPoint::Init::processPendingRewards(const IPendingRewards&) {
    return Future<Unit>::successful(Unit());
}

} // namespace flow
