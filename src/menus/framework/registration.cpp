/*
 * Registers the framework's component types and gives the preview tool sample data for four of its
 * templates. A sample takes the freshly made instance of its template, finds the screen's
 * component on it and builds that screen's runtime part with the preview's event stream. The
 * runtime part then goes into the preview's `keep` list, which holds it while the preview runs.
 * The message dialog has the most variants, chosen by name in a helper.
 */
#include "menus/framework/registration.h"

#include "menus/framework/inbox_popup.h"
#include "menus/framework/menus_preview.h"
#include "menus/framework/message_popup.h"
#include "menus/framework/simple_screens.h"
#include "platform/engine/content/registration.h"
#include "platform/engine/content/resources.h"

namespace menus {
namespace {

// Turns a variant's name into dialog settings. The named cases return early; a name that none of
// them knows falls through to the question about leaving, with its single button.
MessagePopup::Settings sampleMessage(const std::string& variant) {
    if (variant == "connection") return MessagePopup::Settings::temporaryConnectionFailure;
    // The longest info the menu shows: three lines under a two-line message.
    if (variant == "nickname") {
        return {.message = "Set 'Quillfeather' as your name?",
                .info = some(std::string(
                    "Your nickname will be seen by other players.\n\nPlease avoid profanity, racism or hate speech.")),
                .confirmButton = some(MessagePopup::Button{"Yes", SessionCallback([] {})})};
    }
    // The offer of a stage's tutorial and the community's invitation: a line or two and one button.
    if (variant == "stage") {
        return {.message = "To enter this stage you need to play a short tutorial first",
                .confirmButton = some(MessagePopup::Button{"Lets go!", SessionCallback([] {})})};
    }
    if (variant == "community") {
        return {.message = "Join our Discord community",
                .info = some(std::string("Talk to the players and creators of the game!")),
                .confirmButton = some(MessagePopup::Button{"OPEN", SessionCallback([] {})})};
    }
    // The thanks after a player's feedback: a line and its info, no button.
    if (variant == "thanks") return {.message = "Thank you!", .info = some(std::string("We read every message."))};
    // The base of the remaining variants: "twoButtons" adds the second button, "info" adds the
    // info line, and "full" adds both and the two icons, which fills all the parts of the dialog
    // at once.
    MessagePopup::Settings settings{.message =
                                        "Do you really want to leave the game? Your party will go on without "
                                        "you.",
                                    .confirmButton = some(MessagePopup::Button{"LEAVE", SessionCallback([] {})})};
    if (variant == "twoButtons" || variant == "full") {
        settings.secondButton = some(MessagePopup::Button{"STAY", SessionCallback([] {})});
    }
    if (variant == "info" || variant == "full") settings.info = some(std::string("You can come back at any time."));
    if (variant == "full") {
        // Loaded only for this variant, so that the other ones show without these two sprites
        // being there.
        settings.icon = some(Resources::require<Sprite>("art/icons/currency/hard"));
        settings.iconBottom = some(Resources::require<Sprite>("art/icons/currency/soft"));
    }
    return settings;
}

} // namespace

// The preview looks a sample up by the same string with which it loads the template, so a path
// here must match the template's path exactly. Registering a path a second time replaces its first
// sample.
void registerFrameworkTypes() {
    kestrum::registerObjectTypes<MenusPreview, MessagePopup, ErrorScreen, LoadingScreen, SelectUsernameScreen,
                                 NewGameModeUnlockedScreen, ExitTutorialPopup, InboxPopup, InboxMessageView>();
    MenusPreview::addSample("templates/menus/popups/message",
                            [](Handle<SceneNode> root, const std::string& variant, MenusPreview& preview) {
                                // The list owns the runtime part through a `shared_ptr<void>`.
                                // Without it the `Init` would be destroyed as soon as the sample
                                // returns, and the dialog's buttons would have nothing behind
                                // them.
                                preview.keep.push_back(std::make_shared<MessagePopup::Init>(
                                    root->getComponent<MessagePopup>(), preview.events, sampleMessage(variant)));
                            });
    MenusPreview::addSample(
        "templates/menus/screens/error", [](Handle<SceneNode> root, const std::string& variant, MenusPreview& preview) {
            // "longCause": a cause of several lines, which scrolls.
            std::string cause = "RequestError(WebRequestError(url: http://127.0.0.1:7350/match-finished, status: 500))";
            if (variant == "longCause") {
                // Appends steps 1 to 6 to the one string without line breaks, so the length of the
                // text alone makes it wrap into several lines.
                for (int i = 1; i <= 6; ++i)
                    cause += format(" caused by step {0}: the reply's \"results\" held no member for the team", i);
            }
            preview.keep.push_back(std::make_shared<ErrorScreen::Init>(
                root->getComponent<ErrorScreen>(), preview.events,
                "The game server answered in a way that this version does not understand. Please restart the game.",
                cause));
        });
    MenusPreview::addSample("templates/menus/screens/nickname",
                            [](Handle<SceneNode> root, const std::string& variant, MenusPreview& preview) {
                                // The "long" variant is a run of wide letters, to see how the
                                // layout bears a name far wider than a usual one.
                                preview.keep.push_back(std::make_shared<SelectUsernameScreen::Init>(
                                    root->getComponent<SelectUsernameScreen>(), 16, preview.events,
                                    variant == "long" ? "Wwwwwwwwwwwwwwwwwwwwwwww" : "Kestrel42"));
                            });
    MenusPreview::addSample(
        "templates/menus/screens/new_game_mode", [](Handle<SceneNode> root, const std::string&, MenusPreview& preview) {
            // This screen has no variants, so the sample leaves the name unused.
            preview.keep.push_back(std::make_shared<NewGameModeUnlockedScreen::Init>(
                root->getComponent<NewGameModeUnlockedScreen>(), preview.events, TeamGameMode::CaptureTheFlag));
        });
}

} // namespace menus
