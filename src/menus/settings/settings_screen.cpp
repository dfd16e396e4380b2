/*
 * Ties the settings controls to the stored preferences, the window mode and the event stream. The
 * constructor does nearly all of it: it decides which items this build shows, links the
 * preferences with their controls in both directions, turns account actions into events, and sets
 * up the tabs last, since a tab is shown according to its items. Values coming from a preference
 * reach a control through the WithoutNotify setters, so they are not taken for the player's own
 * changes. Full screen has no preference here and is read from the screen settings.
 */
#include "menus/settings/settings_screen.h"

#include <algorithm>
#include <cmath>

#include "core/math/scalar.h"
#include "core/text/utf8.h"
#include "menus/framework/screen_events.h"
#include "online/session/logged_in_session.h"
#include "platform/engine/input/input.h"
#include "platform/engine/system/application.h"
#include "platform/engine/text/rich_text.h"
#include "platform/engine/window/screen.h"
#include "progression/data/assets/game_config_asset.h"
#include "progression/metagame/client_identity.h"
#include "reactive/values/rx_val_ops.h"
#include "toolkit/async/async.h"
#include "toolkit/nodes/event_exts.h"
#include "toolkit/nodes/node_exts.h"
#include "toolkit/nodes/ui_exts.h"
#include "toolkit/runtime.h"

namespace menus {

namespace {

/// Half transparent while the entry's text cannot be sent.
void dimWhen(CanvasGroup& group, bool disabled) { group.setAlpha(disabled ? 0.5f : 1); }

/// Where no browser opens the link, the player is told and given the address to type.
void openLink(SettingsButton& button, IDisposableTracker& tracker, EventStream events, std::string url) {
    button.click->onClick().subscribe(tracker, [events = std::move(events), url = std::move(url)](Unit) {
        if (Application::openURL(url)) return;
        events.push(makeEvent<ScreenEvents::ShowInfoPopup>(std::string(SettingsScreen::Init::noBrowserMessage),
                                                           some(format("The address is {0}", RichText::literal(url))),
                                                           EventAction([] {})));
    });
}

} // namespace

void SettingsScreen::SettingsTab::setState(bool on) const {
    tab->setState(on);
    elements->setActive(on);
}

SettingsSession SettingsSession::of(LoggedInSession& session) {
    const auto& config = session.serverGameConfig();
    // Matched to the fields of SettingsSession by position, so the order here has to follow the
    // struct.
    return {config.showClaimPromoCode, config.discordUrl, config.changeNicknameCost, session.googleAccountSignedIn};
}

SettingsScreen::Init::Build SettingsScreen::Init::Build::current() {
    const ClientPlatform platform = ClientPlatform::current();
    // Filled by position as well: mobile, standalone, Google Play, version. The three flags are
    // all bool, so a wrong order would still compile.
    return {platform.isMobile(), platform.isStandalone(), platform.isGooglePlay(), Application::product().version};
}

void SettingsScreen::Init::switchFullScreen(bool fullScreen) {
    // The size is the display's, not the window's, so going back to full screen from a half-size
    // window gives the whole display again.
    const Vector2 display = Screen::displaySize();
    const int width = static_cast<int>(display.x), height = static_cast<int>(display.y);
    Screen::settings().fullScreen = fullScreen;
    if (fullScreen) {
        Screen::setResolution(width, height);
    } else {
        // Integer halves: a 1920 by 1080 display gives a 960 by 540 window, and an odd size loses
        // its fraction.
        Screen::setResolution(width / 2, height / 2);
    }
}

namespace {
/// Alt and Return, on every screen from the first settings screen until the engine is reset.
struct FullscreenShortcut {
    FrameRoutinePtr routine = ASync::EveryFrame([] {
        const bool alt = Input::getKey(KeyCode::LeftAlt) || Input::getKey(KeyCode::RightAlt);
        // Alt is tested as held and Return as just pressed, so keeping both down switches the mode
        // once, not on each frame.
        if (alt && Input::getKeyDown(KeyCode::Return))
            SettingsScreen::Init::switchFullScreen(!Screen::settings().fullScreen);
        return true;
    });
};
} // namespace

void SettingsScreen::Init::initFullscreenShortcut() { untilReset<FullscreenShortcut>(); }

SettingsScreen::Init::Init(Handle<SettingsScreen> backing, IDisposableTracker& tracker,
                           game::GameSettings& gameSettings, const game::GameConfigAsset& gameConfig,
                           SettingsSession session, EventStream events, Build build, SettingsLinks links)
    : GameScreen<SettingsScreen>(backing, GameScreenType::Settings),
      events_(std::move(events)),
      log_(ScopedLogExts::withScope(Log::d(), "SettingsScreen")) {
    initFullscreenShortcut();

    // Touch items can also show off mobile, when the local input asset forces touch. That asset
    // may be unset, so the handle is tested before it is asked.
    const bool touchControls = build.isMobile || (backing->localInput && backing->localInput->forceTouchInput());
    // Other builds hide this slider further down, so the interface scale is neither read nor
    // written here for them.
    if (build.isStandalone) {
        SettingsSlider& scale = *backing->inGameInterfaceScale;
        // The slider's positions are indices into interfaceScales, not scales: three entries give
        // the range 0 to 2.
        scale.slider->setRange(0, static_cast<float>(interfaceScales.size() - 1));
        scale.slider->setWholeNumbers(true);
        gameSettings.inGameInterfaceScale.subscribe(tracker, [backing](float value) {
            const auto found = std::find(interfaceScales.begin(), interfaceScales.end(), value);
            // The stored scale is looked up by exact value, which works because the slider stores
            // entries of the same table. A stored 0.5 gives step 0, "Small". A value outside the
            // table, say 0.6, is shown as step 1, "Normal", while the preference keeps 0.6 until
            // the slider is moved.
            const auto step = found == interfaceScales.end() ? 1 : std::distance(interfaceScales.begin(), found);
            backing->inGameInterfaceScale->valueText->setText(interfaceScaleNames[step]);
            backing->inGameInterfaceScale->slider->setValueWithoutNotify(static_cast<float>(step));
        });
        KestrumEventExts::subscribe(scale.slider->onValueChanged, tracker,
                                    [pref = &gameSettings.inGameInterfaceScale](float value) {
                                        // The upper bound 2 is the last index of interfaceScales
                                        // and has to follow the table's length.
                                        const auto step = std::clamp(math::roundToInt(value), 0, 2);
                                        pref->setValue(interfaceScales[step]);
                                    });
    }
    backing->versionText->setText(format("v {0}", build.version));

    // Visibility is set through `active` and not on the nodes, because the tab setup at the end of
    // this constructor reads these same values to decide which tabs to show.
    for (auto* item : {&*backing->vibrateOnMove, &*backing->joystickFollowsThumb, &*backing->vibrateOnLeftStickJump,
                       &*backing->vibrateOnRightStickReturn})
        item->active.setValue(touchControls);
    backing->resolutionFactorSlider->active.setValue(touchControls);
    backing->framerate->active.setValue(touchControls);
    backing->keyboardScheme->active.setValue(build.isStandalone);
    backing->customizeControls->active.setValue(build.isStandalone);
    backing->inGameInterfaceScale->active.setValue(build.isStandalone);
    backing->fullScreen->active.setValue(build.isStandalone);
    backing->limitMouseAim->active.setValue(build.isStandalone);
    backing->hdParticleEffects->active.setValue(build.isGooglePlay);
    backing->claimPromoCode->active.setValue(session.showClaimPromoCode);

    // Not a bindToggle, as no preference stands behind it: the toggle acts on the window at once,
    // and onEnter brings it up to date.
    KestrumEventExts::subscribe(backing->fullScreen->toggle->onValueChanged, tracker,
                                [](bool on) { switchFullScreen(on); });

    bindToggle(tracker, *backing->hdParticleEffects, gameSettings.useHdParticles);
    bindToggle(tracker, *backing->vibrateOnMove, gameSettings.vibrateOnMovementStart);
    bindToggle(tracker, *backing->joystickFollowsThumb, gameSettings.joystickFollowsThumb);
    bindToggle(tracker, *backing->vibrateOnLeftStickJump, gameSettings.vibrateOnLeftStickJump);
    bindToggle(tracker, *backing->vibrateOnRightStickReturn, gameSettings.vibrateOnRightStickReturn);
    bindToggle(tracker, *backing->limitMouseAim, gameSettings.limitMouseAim);

    bindPercentage(tracker, backing->musicSlider, gameSettings.musicLevel, "musicLevel");
    bindPercentage(tracker, backing->soundsSlider, gameSettings.soundLevel, "soundLevel");

    openLink(*backing->discord, tracker, events_, session.discordUrl);
    openLink(*backing->reddit, tracker, events_, links.reddit);
    openLink(*backing->youtube, tracker, events_, links.youtube);
    openLink(*backing->instagram, tracker, events_, links.instagram);
    openLink(*backing->fb, tracker, events_, links.fb);
    openLink(*backing->termsOfUse, tracker, events_, links.termsOfUse);
    openLink(*backing->privacyPolicy, tracker, events_, links.privacyPolicy);

    session.googleAccountSignedIn.subscribe(tracker,
                                            [backing](bool signedIn) { backing->googleSignIn->setState(signedIn); });
    backing->googleSignIn->click->onClick().subscribe(
        tracker, [events = events_, signedIn = session.googleAccountSignedIn](Unit) {
            // The account state is read when the button is clicked, so one button asks to sign out
            // while signed in and to sign in otherwise.
            events.push(toEvent(signedIn.value() ? ScreenEvents::SimpleButton::Type::GoogleSignOut
                                                 : ScreenEvents::SimpleButton::Type::GoogleSignIn));
        });

    {
        SettingsClaimPromoCode& promo = *backing->claimPromoCode;
        const auto dim = [backing] {
            dimWhen(*backing->claimPromoCode->group, backing->claimPromoCode->inputField->text().empty());
        };
        // Run once by hand for the text the field starts with; later runs come from the change
        // event.
        dim();
        KestrumEventExts::subscribe(promo.inputField->onValueChanged, tracker, [dim](const std::string&) { dim(); });
        promo.click->onClick().subscribe(tracker, [backing, events = events_](Unit) {
            const Handle<InputField> field = backing->claimPromoCode->inputField;
            // Dimming changes just the alpha, and this handler still runs on a click, so empty
            // text has to be turned away here too.
            if (field->text().empty()) return;
            // The code is read into the event before the next line empties the field.
            events.push(makeEvent<ScreenEvents::ClaimPromoCode>(PromoCode(field->text())));
            field->setText("");
        });
    }
    {
        SettingsChangeNickname& nickname = *backing->changeNickname;
        nickname.inputField->characterLimit = gameConfig.maxNicknameLength;
        nickname.cost->setText(toText(session.changeNicknameCost.hardCurrency));
        // Blanks alone are no name: both the look and the click test the text as it would be sent.
        const auto dim = [backing] {
            dimWhen(*backing->changeNickname->group, utf8::trim(backing->changeNickname->inputField->text()).empty());
        };
        dim();
        KestrumEventExts::subscribe(nickname.inputField->onValueChanged, tracker, [dim](const std::string&) { dim(); });
        nickname.click->onClick().subscribe(tracker, [backing, events = events_](Unit) {
            const Handle<InputField> field = backing->changeNickname->inputField;
            // The trimmed text is what gets sent, so " Kes " goes out as "Kes". It is held in a
            // string of its own, apart from the field that is emptied below.
            const std::string trimmed(utf8::trim(field->text()));
            if (trimmed.empty()) return;
            events.push(makeEvent<ScreenEvents::ChangeNickname>(trimmed));
            field->setText("");
        });
    }
    {
        SettingsSlider& resolution = *backing->resolutionFactorSlider;
        const auto factors = gameConfig.resolutionFactors;
        // An empty factor list would give -1 as the last index; raising it to 0 leaves a slider
        // with a single position.
        const int max = std::max(static_cast<int>(factors.size()) - 1, 0);
        resolution.slider->setRange(0, static_cast<float>(max));
        resolution.slider->setWholeNumbers(true);
        // The preference holds an index into the factors, and the slider runs the other way round.
        // With three factors, stored 0 stands at position 2 and stored 2 at position 0.
        gameSettings.resolutionFactorIndexOverride.subscribe(tracker, [backing, factors, max](std::uint32_t stored) {
            // Limited while still unsigned: a huge stored number becomes the last index, where a
            // cast to int first could make it negative. With max 2, a stored 9 is treated as 2,
            // and the preference itself is not rewritten.
            const int index = static_cast<int>(std::min<std::uint32_t>(stored, static_cast<std::uint32_t>(max)));
            // Without factors the label reads 100%.
            const float factor = factors.empty() ? 1 : factors[static_cast<std::size_t>(index)];
            backing->resolutionFactorSlider->valueText->setText(format("{0:F0}%", factor * 100));
            backing->resolutionFactorSlider->slider->setValueWithoutNotify(static_cast<float>(max - index));
        });
        KestrumEventExts::subscribe(resolution.slider->onValueChanged, tracker,
                                    [pref = &gameSettings.resolutionFactorIndexOverride, max](float value) {
                                        const int v = std::clamp(math::roundToInt(value), 0, max);
                                        // Turns the position back into an index, the reverse of
                                        // `max - index` above: with max 2, position 2 stores 0 and
                                        // position 0 stores 2.
                                        pref->setValue(static_cast<std::uint32_t>(max - v));
                                    });
    }
    {
        SettingsSlider& rate = *backing->framerate;
        // A slider with two positions, used as a switch: 0 is 30 FPS and 1 is 60 FPS.
        rate.slider->setRange(0, 1);
        rate.slider->setWholeNumbers(true);
        gameSettings._60fps.subscribe(tracker, [backing](bool sixty) {
            backing->framerate->valueText->setText(format("{0} FPS", sixty ? 60 : 30));
            backing->framerate->slider->setValueWithoutNotify(sixty ? 1.f : 0.f);
        });
        KestrumEventExts::subscribe(rate.slider->onValueChanged, tracker, [pref = &gameSettings._60fps](float value) {
            pref->setValue(math::roundToInt(value) == 1);
        });
    }

    // The handle is captured by value because the click handlers keep copies of this function
    // after the constructor has returned.
    const auto activate = [backing](std::size_t active) {
        for (std::size_t i = 0; i < backing->tabs.size(); ++i) backing->tabs[i].setState(i == active);
    };
    for (std::size_t i = 0; i < backing->tabs.size(); ++i) {
        const SettingsTab& tab = backing->tabs[i];
        UIExts::uiClick(Handle<SceneComponent>(tab.tab)).subscribe(tracker, [activate, i](Unit) { activate(i); });
        std::vector<RxVal<bool>> shown;
        for (const Handle<SettingsItem>& item : tab.elements->getComponentsInChildren<SettingsItem>(true)) {
            item->initialize(tracker);
            shown.push_back(item->active);
        }
        // A tab's button shows while at least one of its items is active. A tab holding just
        // desktop items, for example, would lose its button on a phone.
        RxValOps::anyOf(shown).subscribe(
            tracker, [node = Handle<SceneNode>(&tab.tab->node())](bool any) { node->setActive(any); });
    }
    // Done once per screen object and not in onEnter, so a screen that is entered again keeps the
    // tab that was last open.
    activate(0);
}

void SettingsScreen::Init::onEnter() {
    GameScreen<SettingsScreen>::onEnter();
    // Alt and Return can change the mode while this screen is closed, so the toggle is read afresh
    // on each entry. Setting it with a notification would call switchFullScreen and resize the
    // window.
    backing->fullScreen->toggle->setIsOnWithoutNotify(Screen::settings().fullScreen);
}

// The preference is the one source of truth: a click writes it, and its subscription updates the
// toggle without a notification, which keeps the two from calling each other in a loop. The
// preference is held by address and must outlive the tracker's subscriptions.
void SettingsScreen::Init::bindToggle(IDisposableTracker& tracker, SettingsToggle& toggle, PrefVal<bool>& pref) {
    pref.subscribe(tracker, [t = toggle.toggle](bool on) { t->setIsOnWithoutNotify(on); });
    KestrumEventExts::subscribe(toggle.toggle->onValueChanged, tracker, [p = &pref](bool on) { p->setValue(on); });
}

// Works as bindToggle does and adds a label. The callback uses log_ through `this`, so the screen
// too must live as long as the tracker's subscriptions.
void SettingsScreen::Init::bindPercentage(IDisposableTracker& tracker, Handle<SettingsSlider> slider,
                                          PrefVal<float>& pref, std::string name) {
    pref.subscribe(tracker, [this, slider, name](float value) {
        if (log_.isDebug()) log_.debug(format("{0}={1}", name, value));
        slider->slider->setValueWithoutNotify(value);
        // The preference is a fraction and the label a rounded percentage: 0.456 is shown as 46%.
        slider->valueText->setText(format("{0}%", std::lround(value * 100)));
    });
    KestrumEventExts::subscribe(slider->slider->onValueChanged, tracker,
                                [p = &pref](float value) { p->setValue(value); });
}

} // namespace menus
