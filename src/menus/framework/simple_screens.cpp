/*
 * Connects the error, nickname and new-game-mode screens to the menu. Each constructor fills its
 * views and then subscribes to them through the screen's own tracker, and clicks are turned into
 * events on the shared stream. The handlers capture copies of the handles, the stream and the
 * values they need instead of the screen object. The game-mode screen also completes a promise, so
 * that other code can wait for the player's confirmation.
 */
#include "menus/framework/simple_screens.h"

#include "core/exts/string_exts.h"
#include "core/text/format.h"
#include "core/text/utf8.h"
#include "game/binding/conversions.h"
#include "menus/framework/screen_events.h"
#include "platform/engine/system/random.h"
#include "platform/engine/text/font.h"
#include "toolkit/diagnostics/test_channel.h"
#include "toolkit/nodes/event_exts.h"
#include "toolkit/nodes/ui_exts.h"

namespace menus {

ErrorScreen::Init::Init(Handle<ErrorScreen> backing, EventStream events, std::string_view message,
                        std::string_view technical)
    : GameScreen(backing, GameScreenType::Error), events_(std::move(events)) {
    backing->message->setText(message);
    TestChannel::event("errorScreen", JsonObject{{"text", JsonNode(message)}});
    // This view may be missing from the template. When it is present it is switched both ways, so
    // the template's own active state does not matter.
    if (backing->technical) {
        backing->technical->setText(technical);
        backing->technical->node().setActive(!technical.empty());
    }
    UIExts::uiClick(backing->closeButton).subscribe(tracker_, [events = events_](Unit) {
        events.push(toEvent(ScreenEvents::SimpleButton::Type::ExitErrorScreen));
    });
}

bool ErrorScreen::Init::handleBack() {
    events_.push(toEvent(ScreenEvents::SimpleButton::Type::ExitErrorScreen));
    // True keeps the press here; the pushed event alone decides what follows.
    return true;
}

namespace {

/// Whether every screen that shows names can draw this one: a name is drawn in many fonts, which share the standard
/// font's fallbacks.
bool isDrawable(std::string_view name) {
    const auto& font = Font::standard();
    // True for an empty name, since there is no character to fail; callers have to test for blank
    // names separately.
    return std::ranges::all_of(utf8::toCodePoints(name), [&](char32_t code) { return font.draws(code); });
}

} // namespace

SelectUsernameScreen::Init::Init(Handle<SelectUsernameScreen> backing, int maxNameLength, EventStream events,
                                 std::string_view initialName)
    : GameScreen(backing, GameScreenType::SetNickname) {
    const Handle<InputField> field = backing->username;
    field->characterLimit = maxNameLength;
    // The `std::max` turns a negative limit into 0 before the cut.
    field->setText(qel::lib::Extensions::StringExts::trimTo(initialName, std::max(maxNameLength, 0)));
    // Seeded with the field's present text, so the suggested name counts before the player types
    // anything. A text of " Ann " gives "Ann".
    trimmedName_ =
        KestrumEventExts::toRxVal(field->onValueChanged, tracker_, field->text()).map([](const std::string& text) {
            return std::string(utf8::trim(text));
        });
    // Shared by the two subscriptions below, so the latest reason replaces the one before. An
    // empty text hides the line.
    const auto say = [message = backing->message](std::string_view text) {
        if (!message) return;
        message->setText(text);
        message->node().setActive(!text.empty());
    };
    trimmedName_.subscribe(tracker_, [button = backing->useButton, say](const std::string& name) {
        const bool drawable = isDrawable(name);
        if (button) button->setActive(!name.empty() && drawable);
        // Blank is tested first because `isDrawable` accepts an empty name. A usable name yields
        // an empty text, which also removes an earlier complaint.
        say(name.empty() ? blankNameMessage : !drawable ? undrawableMessage : std::string_view());
    });
    // A typed or pasted name longer than the limit loses its end: say so, until the next change.
    KestrumEventExts::subscribe(field->onLimitReached, tracker_,
                                [say, maxNameLength] { say(format(tooLongMessage, maxNameLength)); });
    // The name is read at the moment of the click, so the event carries the latest trimmed text
    // and not the suggested one.
    UIExts::uiClick(backing->useButton).subscribe(tracker_, [events = std::move(events), name = trimmedName_](Unit) {
        events.push(makeEvent<ScreenEvents::SetNicknameClicked>(name.value()));
    });
}

std::string randomStartingName(std::span<const std::string> names) {
    // Without this check the draw below would have an empty range and `names[pick]` would read
    // outside the span.
    if (names.empty()) throw std::invalid_argument("randomStartingName needs at least one name");
    // The upper bound is exclusive here too: three names give an index from 0 to 2.
    const auto pick = static_cast<std::size_t>(Random::range(0, static_cast<int>(names.size())));
    // The upper bound is exclusive: 10 to 99.
    return names[pick] + toText(Random::range(10, 100));
}

NewGameModeUnlockedScreen::Init::Init(Handle<NewGameModeUnlockedScreen> backing, EventStream events, TeamGameMode mode)
    : Init(backing, std::move(events), mode, std::make_shared<Promise<Unit>>()) {}

// `okClicked` is declared before `promise_` in the class and is therefore initialised first, while
// the parameter `promise` still owns its object. Declaring it after `promise_` would make it
// dereference a pointer that has been moved from.
NewGameModeUnlockedScreen::Init::Init(Handle<NewGameModeUnlockedScreen> backing, EventStream events, TeamGameMode mode,
                                      std::shared_ptr<Promise<Unit>> promise)
    : GameScreen(backing, GameScreenType::NewGameModeUnlocked),
      okClicked(Future<Unit>::async(*promise)),
      events_(std::move(events)),
      promise_(std::move(promise)) {
    backing->gameModeText->setText(detrix_bind::GameModeExts::asString(TeamGameModeExts::toGameMode(mode)));
    UIExts::uiClick(backing->okButton).subscribe(tracker_, [events = events_, promise = promise_](Unit) {
        // OK leaves through the menu's back, which reaches `handleBack` only as a press of its own.
        events.push(ScreenEvents::Back::instance);
        // The `Back` pushed above may come round to `handleBack` and complete the promise first;
        // `tryComplete` accepts either order, where a second plain completion could not be
        // allowed.
        promise->tryComplete(Unit());
    });
}

bool NewGameModeUnlockedScreen::Init::handleBack() {
    complete();
    // False leaves the press to the menu, which then does the going back itself.
    return false;
}

void NewGameModeUnlockedScreen::Init::complete() const { promise_->tryComplete(Unit()); }

} // namespace menus
