#pragma once

#include "menus/framework/event_stream.h"
#include "menus/framework/game_screen.h"
#include "platform/engine/text/text.h"
#include "platform/engine/ui/controls/input_field.h"
#include "reactive/futures/future.h"
#include "reactive/trackers/disposable_tracker.h"
#include "sim/values/game_mode.h"
#include "toolkit/components/pointer_forwarders.h"
#include "toolkit/references/tag_template.h"

// The plain screens of the menu: the error and loading screens, the nickname choice and the announcement of a newly
// unlocked game mode, with the exit-tutorial question.
namespace menus {

/// Shown when the menu cannot go on; leads to a restart of the game.
class ErrorScreen final : public SceneComponent {
public:
    class Init;

    Handle<Text> message;
    /// The technical cause under the message, smaller; hidden when there is none.
    Handle<Text> technical;
    Handle<SceneNode> closeButton;
    QEL_FIELDS(storedAs(message, "_message"), storedAs(technical, "_technical"), storedAs(closeButton, "_closeButton"))
};
using ErrorScreenTemplate = TagTemplate<ErrorScreen>;

class ErrorScreen::Init final : public GameScreen<ErrorScreen> {
public:
    Init(Handle<ErrorScreen> backing, EventStream events, std::string_view message, std::string_view technical = {});

    /// Restarts like the close button.
    bool handleBack() override;
    void Dispose() override { tracker_.Dispose(); }

private:
    EventStream events_;
    DisposableTracker tracker_;
};

/// Covers the menu while a map is prepared. Its look is all in its template.
class LoadingScreen final : public SceneComponent {
public:
    class Init;
    QEL_FIELDS()
};
using LoadingScreenTemplate = TagTemplate<LoadingScreen>;

class LoadingScreen::Init final : public GameScreen<LoadingScreen> {
public:
    explicit Init(Handle<LoadingScreen> backing) : GameScreen(backing, GameScreenType::Loading) {}

    /// Back does nothing while loading.
    bool handleBack() override { return true; }
    void Dispose() override {}
};

/// The first screen of a player without a nickname: a suggested name and a use button, and a line that says why the
/// button is gone (no name, or a character that no font of the game can show) or why the name was cut.
class SelectUsernameScreen final : public SceneComponent {
public:
    class Init;

    Handle<InputField> username;
    Handle<SceneNode> useButton;
    /// Says why the use button is hidden or the name was cut; it may be left out.
    Handle<Text> message;
    QEL_FIELDS(storedAs(username, "_username"), storedAs(useButton, "_useButton"), storedAs(message, "_message"))

    void setActive(bool active) { node().setActive(active); }
};
using SelectUsernameScreenTemplate = TagTemplate<SelectUsernameScreen>;

class SelectUsernameScreen::Init final : public GameScreen<SelectUsernameScreen> {
public:
    static constexpr std::string_view blankNameMessage = "Enter a name to go on.";
    /// With the limit.
    static constexpr std::string_view tooLongMessage = "A name has at most {0} characters.";
    static constexpr std::string_view undrawableMessage = "Others would see a box in this name: take it out.";

    /// `maxNameLength` counts characters; the suggested name is cut to it.
    Init(Handle<SelectUsernameScreen> backing, int maxNameLength, EventStream events, std::string_view initialName);

    /// The name cannot be skipped.
    bool handleBack() override { return true; }
    void Dispose() override { tracker_.Dispose(); }

    /// The field's text without blanks at either end.
    const RxVal<std::string>& trimmedName() const { return trimmedName_; }

private:
    DisposableTracker tracker_;
    RxVal<std::string> trimmedName_;
};

/// A starting name: one of `names` and a whole number from 10 to 99, with no separator.
std::string randomStartingName(std::span<const std::string> names);

/// Announces that a team game mode can be played now.
class NewGameModeUnlockedScreen final : public SceneComponent {
public:
    class Init;

    Handle<Text> gameModeText;
    Handle<SceneNode> okButton;
    QEL_FIELDS(storedAs(gameModeText, "_gameModeText"), storedAs(okButton, "_okButton"))
};
using NewGameModeUnlockedScreenTemplate = TagTemplate<NewGameModeUnlockedScreen>;

class NewGameModeUnlockedScreen::Init final : public GameScreen<NewGameModeUnlockedScreen> {
public:
    Init(Handle<NewGameModeUnlockedScreen> backing, EventStream events, TeamGameMode mode);

    /// Ends the screen like OK, without pushing `Back`: the press itself goes back, and a `Back` pushed from here
    /// would come round to this handler again and keep the screen for ever.
    bool handleBack() override;
    void Dispose() override { tracker_.Dispose(); }

    /// Completes on the first OK click or back press.
    const Future<Unit> okClicked;

private:
    Init(Handle<NewGameModeUnlockedScreen> backing, EventStream events, TeamGameMode mode,
         std::shared_ptr<Promise<Unit>> promise);

    void complete() const;

    DisposableTracker tracker_;
    EventStream events_;
    std::shared_ptr<Promise<Unit>> promise_;
};

/// The question over the playground armory during its tutorial; the armory runs it.
class ExitTutorialPopup final : public SceneComponent {
public:
    Handle<UIClickForwarder> yesButton() const { return yesButton_; }
    Handle<UIClickForwarder> exitButton() const { return exitButton_; }

    QEL_FIELDS(storedAs(yesButton_, "_yesButton"), storedAs(exitButton_, "_exitButton"))

private:
    Handle<UIClickForwarder> yesButton_, exitButton_;
};

} // namespace menus
