/*
 * Starts matches and runs the account flows: campaign launches, mode-unlock tutorials, nicknames,
 * promo codes, replays, feedback and account sign-in. An event goes through one dispatcher to its
 * handler, which usually asks the player in a popup, sends a request with
 * `requestAndWaitForResponse`, and then edits the session's state or hands over to the menu host.
 * Reply handlers see successes only, because a failed request goes to `handleRequestError` and its
 * future never completes. Callbacks that may run after the handler has returned are guarded by
 * `whileAlive` and hold copies of what they need, since the event reference serves only for the
 * call.
 */
#include "flow/events/event_stream_handling.h"
#include "game/binding/conversions.h"
#include "online/records/state/game_state.h"
#include "online/session/session.h"
#include "platform/engine/text/rich_text.h"
#include "records/replays/replay_parser.h"

namespace flow {

using namespace ScreenEvents;

// False means that the event is none of this group's kinds and nothing was done. True means only
// that the kind was recognised: the handlers mostly finish later, in popup or reply callbacks, so
// it says nothing about success.
bool EventStreamHandling::handleMatchAndAccountEvent(const ScreenEvent& event) {
    if (const auto* e = dynamic_cast<const StartGame*>(&event)) {
        startGame(*e);
    } else if (const auto* e = dynamic_cast<const UnlockGameMode*>(&event)) {
        unlockGameMode(*e);
    } else if (dynamic_cast<const LoadStartingTournamentGameModeTutorial*>(&event)) {
        loadStartingTournamentTutorial();
    } else if (const auto* e = dynamic_cast<const SetNicknameClicked*>(&event)) {
        setNickname(e->nickname);
    } else if (const auto* e = dynamic_cast<const ChangeNickname*>(&event)) {
        changeNickname(e->nickname);
    } else if (const auto* e = dynamic_cast<const ScreenEvents::ClaimPromoCode*>(&event)) {
        // The event type is written with its namespace here because `online` has a
        // `ClaimPromoCode` as well, the request built in the handler.
        claimPromoCode(*e);
    } else if (const auto* e = dynamic_cast<const PlayReplay*>(&event)) {
        playReplay(*e);
    } else if (const auto* e = dynamic_cast<const ScreenEvents::CollectFeedback*>(&event)) {
        collectFeedback(*e);
    } else {
        return false;
    }
    return true;
}

namespace {
/// How many battle tokens the pool lacks for a campaign stage; 0 when it has enough.
std::uint32_t missingTokens(const LoggedInSession& session) {
    const std::uint32_t needed = session.serverGameConfig().tokensNeededToLaunchCampaign.keys;
    const std::uint32_t pool = session.currentPoolKeysRx.value().keys;
    // The comparison must come before the subtraction because both counts are unsigned. With 10
    // needed and 4 in the pool the result is 6; with 12 in the pool, a bare 10 - 12 would wrap to
    // 4294967294 instead of giving 0.
    return pool < needed ? needed - pool : 0;
}
} // namespace

// Without a campaign stage the host takes over at once and no tokens are checked. With one, the
// stage is launched if the pool covers it; otherwise a popup names the shortfall and, when a video
// is ready, offers to watch it for tokens.
void EventStreamHandling::startGame(const StartGame& event) {
    if (event.campaignStage.isNone()) {
        host_.startGameClicked();
        return;
    }
    const CampaignStage stage = event.campaignStage.get();
    const std::uint32_t missing = missingTokens(session());
    if (missing == 0) {
        launchCampaign(stage);
        return;
    }
    // Read once, so that the button and the text below agree: the popup never invites the player
    // to watch an ad without having the button for it.
    const bool videoAvailable = session().ironSource()->rewardedVideoAvailable().value();
    Option<MessagePopup::Button> watchAd;
    if (videoAvailable) {
        watchAd = some(MessagePopup::Button{
            "Watch Ad", SessionCallback(whileAlive([this, stage] {
                const auto ads = session().ironSource();
                // Availability can change while the popup is open, so it is read again at the
                // click; with no video left the click does nothing.
                if (!ads->rewardedVideoAvailable().value()) return;
                ads->showRewardedVideo("GetBattleTokens").onComplete(whileAlive([this, stage](const Unit&) {
                    requestAndWaitForResponse<GetChestKeysForAdWatched::Response>([](ConnectedServerAPI& api) {
                        return api.getChestKeysForAdWatched();
                    }).onComplete(whileAlive([this, stage](const GetChestKeysForAdWatched::Response& reply) {
                        // The reply's count replaces the stored one and is not added to it. The
                        // capture by reference and the check that follows both count on the edit
                        // having been applied when `editState` returns.
                        session().editState([&reply](GameState& state) { state.user()->chestKeys = reply.keys; });
                        // Counted anew, as one video need not cover the whole shortfall. If the
                        // pool lacked 6 tokens and now lacks 2, the stage isn't launched.
                        if (missingTokens(session()) == 0) launchCampaign(stage);
                    }));
                }));
            }))});
    }
    showMessagePopup({.message = "Not enough battle tokens!",
                      .info = some(format("You need {0} additional battle tokens to play campaign.\n\n", missing) +
                                   (videoAvailable ? "Watch ad to get some tokens!" : "Please come back later!")),
                      .confirmButton = watchAd});
}

// Asks the server for the match first, because the game mode, which decides whether a tutorial is
// due, is known only from the reply. The match then starts locally or, if the mode's tutorial
// hasn't been passed, a popup leads to that tutorial instead.
void EventStreamHandling::launchCampaign(const CampaignStage& stage) {
    const LaunchCampaign::Request request{stage};
    requestAndWaitForResponse<PreMatchStart::Response::Matched>([request](ConnectedServerAPI& api) {
        return api.launchCampaign(request);
    }).onComplete(whileAlive([this, stage](const PreMatchStart::Response::Matched& reply) {
        const GameProgress& progress = session().serverGameConfig().gameProgress;
        // None for a game mode that has no team counterpart. Both conditions below are then false,
        // so the match starts without a tutorial.
        const Option<TeamGameMode> teamMode = GameModeExts::toTeamGameMode(reply.matched.gameMode());
        Option<std::function<void()>> tutorial;
        if (teamMode == some(progress.startingGameMode) &&
            !session().startingTournamentGameModeTutorialPassed.value()) {
            // These callables hold a bare `this`. That holds up only because they are run from
            // inside the guarded button callback below; a call from elsewhere would need its own
            // `whileAlive`.
            tutorial = some(std::function<void()>([this] { playTutorial(createStartingGameModeTutorial()); }));
        } else if (teamMode && !TutorialsPassed_::isModeTutorialPassed(session().gameState()->user()->tutorialsPassed,
                                                                       teamMode.get())) {
            // A mode with no tutorial in the config leaves `tutorial` empty and the match starts
            // directly. The entry found is copied into the callable, which runs only when the
            // player confirms, so it doesn't depend on the pointer into the config.
            if (const auto* modeTutorial = progress.gameModeTutorials.find(teamMode.get())) {
                tutorial = some(std::function<void()>(
                    [this, mode = teamMode.get(), t = *modeTutorial] { playTutorial(UnlockGameMode(mode, t)); }));
            }
        }
        if (tutorial.isNone()) {
            // An exception from the local start is caught here and becomes the error screen that
            // restarts the game. The false marks it as not a network error.
            try {
                host_.startMatchedLocally(reply, stage);
            } catch (const std::exception& e) {
                showErrorScreenForUnhandledErrorAndRestartGame(e.what(), false);
            }
            return;
        }
        const auto run = tutorial.get();
        showMessagePopup(
            {.message = "To enter this stage you need to play a short tutorial first",
             .confirmButton = some(MessagePopup::Button{"Lets go!", SessionCallback(whileAlive([this, run] {
                                                            // The popup is closed before the tutorial runs; in
                                                            // the other order the call could close something
                                                            // that the tutorial's start had put up.
                                                            host_.closePopup();
                                                            run();
                                                        }))})});
    }));
}

// Confirming runs the tutorial carried by the event itself, the same type that `launchCampaign`
// builds for a mode whose tutorial is still due. Closing the popup leads back to the list of game
// modes.
void EventStreamHandling::unlockGameMode(const UnlockGameMode& event) {
    // The button's callback runs after this call has returned, so it takes a copy and not the
    // reference.
    const UnlockGameMode copy = event;
    showMessagePopup({.message = format("To unlock {0} you need to play a short tutorial first",
                                        detrix_bind::GameModeExts::asString(TeamGameModeExts::toGameMode(event.mode))),
                      .confirmButton = some(MessagePopup::Button{"Lets go!", SessionCallback(whileAlive([this, copy] {
                                                                     host_.closePopup();
                                                                     playTutorial(copy);
                                                                 }))}),
                      .onClose = SessionCallback(whileAlive([this] { showGameModesPopup(); }))});
}

void EventStreamHandling::loadStartingTournamentTutorial() {
    showMessagePopup({.message = "To unlock Tournament you need to play a short tutorial first",
                      .confirmButton = some(MessagePopup::Button{"Lets go!", SessionCallback(whileAlive([this] {
                                                                     host_.closePopup();
                                                                     // The tutorial is built at the click, not when the
                                                                     // popup opens, so it follows the game progress as it
                                                                     // stands then.
                                                                     playTutorial(createStartingGameModeTutorial());
                                                                     host_.deselectCampaignAndPlayground();
                                                                 }))}),
                      .onClose = SessionCallback(whileAlive([this] { showGameModesPopup(); }))});
}

// Sets the name free of charge, after a confirmation, and then leads on to the main screen;
// `changeNickname` is the paid way. The popup shows the name through `RichText::literal`, while
// the request and the state take it as typed.
void EventStreamHandling::setNickname(const std::string& nickname) {
    session().analytics().logEvent(GameEvent::UsernameSelected{});
    showMessagePopup(
        {.message = format("Set '{0}' as your name?", kestrum::RichText::literal(nickname)),
         .info = some(std::string(
             "Your nickname will be seen by other players.\n\nPlease avoid profanity, racism or hate speech.")),
         .confirmButton = some(MessagePopup::Button{
             "Yes", SessionCallback(whileAlive([this, nickname] {
                 // Logged on confirmation, before the server has answered, so this event doesn't
                 // prove that the name was accepted. The state gets the name only with a
                 // successful reply.
                 session().analytics().logEvent(GameEvent::UsernameConfirmed{nickname});
                 requestAndWaitForResponse<ServerAPI::Success>(
                     [nickname](ConnectedServerAPI& api) { return api.setNickname(nickname); },
                     [nickname](GameState& state) { state.user()->nickname = some(nickname); })
                     .onComplete(whileAlive([this](const ServerAPI::Success&) {
                         host_.doTransition(whileAlive([this] { backToScreen(host_.screen(MenuScreen::Main)); }),
                                            TransitionType::ShadeInOut);
                         host_.normalInitNicknameSet();
                     }));
             }))})});
}

// Checks the balance before asking anything, so a player who can't pay gets the not-enough popup
// and no request is sent. Otherwise the purchase popup shows the old and new names with the price.
void EventStreamHandling::changeNickname(const std::string& nickname) {
    const UnlockCostHard cost = session().serverGameConfig().changeNicknameCost;
    if (!session().gameState()->enoughHardCurrency(cost)) {
        onNotEnoughHardCurrency(cost.hardCurrency);
        return;
    }
    const std::string label =
        format("Change nickname from \"{0}\" ", kestrum::RichText::literal(session().playerNickname.value())) +
        format("to \"{0}\"?", kestrum::RichText::literal(nickname));
    showUnlockPopup(UnlockPopupConfig(
        None, label, cost, SessionCallback(whileAlive([this, nickname, cost] {
            // The request carries only the name. The price is taken off the local balance in the
            // edit, which runs only on success, so a failed request costs nothing here.
            requestAndWaitForResponse<ServerAPI::Success>(
                [nickname](ConnectedServerAPI& api) { return api.setNickname(nickname); },
                [this, nickname, cost](GameState& state) {
                    auto& user = *state.user();
                    user.nickname = some(nickname);
                    if (cost.hardCurrency > static_cast<std::uint32_t>(INT32_MAX))
                        host_.log().error(format("Nickname change cost {0} is out of range", cost.hardCurrency));
                    // The cost is unsigned and the balance a signed 32-bit number, so the sum is
                    // done in 64 bits and clamped at both ends. A balance of 500 and a cost of 200
                    // give 300. A cost of 3000000000 is logged and charged as 2147483647; from a
                    // balance of -10 that would pass the lower limit, so the result stops at
                    // -2147483648.
                    const std::int64_t price = std::min<std::int64_t>(cost.hardCurrency, INT32_MAX);
                    user.hardCurrency = static_cast<std::int32_t>(
                        std::max<std::int64_t>(std::int64_t{user.hardCurrency} - price, INT32_MIN));
                })
                .onComplete(whileAlive(
                    [this](const ServerAPI::Success&) { showMessagePopup({.message = "Nickname changed"}); }));
        })),
        true, None));
}

// The reply's dynamic type tells the outcome: two refusals that only show a message, hard
// currency, or a character with skin parts. The character is unlocked in the state at once, and
// the popup that follows only offers to select it.
void EventStreamHandling::claimPromoCode(const ScreenEvents::ClaimPromoCode& event) {
    const online::ClaimPromoCode::Request request{event.code};
    requestAndWaitForResponse<online::ClaimPromoCode::ResponsePtr>([request](ConnectedServerAPI& api) {
        return api.claimPromoCode(request);
    }).onComplete(whileAlive([this](const online::ClaimPromoCode::ResponsePtr& reply) {
        namespace R = online::ClaimPromoCode::Response;
        if (dynamic_cast<const R::CodeAlreadyClaimed*>(reply.get())) {
            showMessagePopup({.message = "Promo code already claimed"});
        } else if (dynamic_cast<const R::UnknownCode*>(reply.get())) {
            showMessagePopup({.message = "Unknown code"});
        } else if (const auto* hard = dynamic_cast<const R::SuccessfulHardCurrency*>(reply.get())) {
            // The state isn't edited here, since the end of the reward display applies the claim;
            // adding the currency here too would count it twice.
            rewardDisplay(Rewards::justHardCurrency(hard->hardCurrency));
        } else if (const auto* skin = dynamic_cast<const R::SuccessfulCharacterWithSkin*>(reply.get())) {
            // Copied because the popup's button uses the rewards after the reply may be gone.
            const PromoSkinParts rewards = skin->rewards;
            session().editState([&](GameState& state) {
                // The character is unlocked before its skin parts are fetched, and the parts are
                // then unlocked one by one in that collection.
                state.unlockCharacter(rewards.character, skin->weapon);
                const auto parts = state.getSkinParts(rewards.character);
                for (const QGuid& part : rewards.parts) parts->unlockItem(part);
            });
            // The server filled anew the slot that offered the character.
            if (skin->shopOffers) session().shopOffersRx.setValue(skin->shopOffers.get());
            const auto character = characterById(rewards.character.asString());
            // By now the unlock is already in the state. A character missing from the local data
            // therefore costs the player only the popup that offers to select it, not the reward.
            if (character.isNone()) {
                host_.log().error(format("Character with guid {0} not found!", rewards.character));
                showMessagePopup({.message = "An error occurred while claiming promo code."});
                return;
            }
            const CharacterDataAsset::Init init = character.get();
            showUnlockPopup(UnlockPopupConfig(
                UnlockPopupConfig::CharacterSkinParts(init.asset, rewards.parts),
                SessionCallback(whileAlive([this, init, rewards] {
                    // A character that is selected already needs no action; its new parts are
                    // still put on below.
                    if (!(host_.selectedCharacter() == init))
                        queue(std::make_shared<SessionAction::SelectCharacter>(rewards.character));
                    for (const QGuid& part : rewards.parts) {
                        // A part is queued with its item's type, which only the character's
                        // animation config gives. Without a config or an entry for the part, that
                        // part is logged and skipped while the others go on.
                        const auto* item = init.animationCfg ? init.animationCfg->byGuid.find(part) : nullptr;
                        if (item) {
                            queue(std::make_shared<SessionAction::SelectSkinPart>(init, item->type, part));
                        } else {
                            host_.log().error(format("Item with guid {0} not found!", part));
                        }
                    }
                    backToScreen(host_.screen(MenuScreen::Main));
                }))));
        }
    }));
}

// Fetches the replay by its id, parses it and passes it to the host. An expired replay and one
// that can't be parsed each end in a message, and the menu stays as it is.
void EventStreamHandling::playReplay(const PlayReplay& event) {
    const GetFeaturedReplay::Request request{event.replayId};
    const ReplayId replayId = event.replayId;
    requestAndWaitForResponse<GetFeaturedReplay::ResponsePtr>([request](ConnectedServerAPI& api) {
        return api.getFeaturedReplay(request);
    }).onComplete(whileAlive([this, replayId](const GetFeaturedReplay::ResponsePtr& reply) {
        if (dynamic_cast<const GetFeaturedReplay::NotFound*>(reply.get())) {
            showMessagePopup({.message = "Replay has expired", .info = some(std::string("Please try another one"))});
            return;
        }
        const auto* found = dynamic_cast<const GetFeaturedReplay::Found*>(reply.get());
        if (!found) return;
        const auto parsed = qel::replays::ReplayParser::parseReplay(found->data);
        if (parsed.isLeft()) {
            // The parser's own error goes to the log alone; the player reads a fixed text.
            host_.log().error(format("Corrupt replay {0}: {1}", replayId, parsed.unsafeGetLeft()));
            showMessagePopup({.message = "Replay was corrupted", .info = some(std::string("Please try another one"))});
            return;
        }
        host_.playReplay(parsed.unsafeGetRight());
    }));
}

// The rating is queued as a session action, not sent as a request to wait for, so the thanks
// appear without waiting for the server.
void EventStreamHandling::collectFeedback(const ScreenEvents::CollectFeedback& event) {
    queue(std::make_shared<SessionAction::CollectFeedback>(event.rating, event.feedback));
    // The feedback popup must go before the next one is shown, or this call would close the thanks
    // instead.
    host_.closePopup();
    const auto& feedback = session().serverGameConfig().feedback;
    Option<std::string> info;
    // An empty text in the config becomes None, so the popup gets no info part at all.
    if (!feedback.afterFeedbackInfo.empty()) info = some(feedback.afterFeedbackInfo);
    // The session is marked as asked only when the thanks are closed, not when the feedback is
    // handed in.
    showMessagePopup({.message = feedback.afterFeedbackTitle,
                      .info = info,
                      .onClose = SessionCallback(whileAlive([this] { session().feedbackWasAsked.setValue(true); }))});
}

// Runs in up to three steps: the platform's sign-in, the request that connects the account to the
// current player, and, if that account is connected already, the choice to load its game in place
// of this one.
void EventStreamHandling::googleSignIn() {
    const auto started = host_.signInWithGoogle();
    if (started.isNone()) {
        // This platform has no account sign-in; the button would otherwise do nothing at all.
        showMessagePopup({.message = std::string(signInUnavailableMessage)});
        return;
    }
    started.get().onComplete(whileAlive([this](const GoogleSignInAPI::Outcome& outcome) {
        if (outcome.isLeft()) {
            showMessagePopup({.message = "Failed to sign in"});
            return;
        }
        const GoogleInitializerData data = outcome.unsafeGetRight();
        const ConnectGoogleAccount::Request request{data.token};
        requestAndWaitForResponse<ConnectGoogleAccount::Response>([request](ConnectedServerAPI& api) {
            return api.connectGoogleAccount(request);
        }).onComplete(whileAlive([this, data](const ConnectGoogleAccount::Response& reply) {
            // Only the token's presence matters here. None means that the account now belongs to
            // the current player, so the flag is set and the flow ends.
            if (reply.alreadyConnectedToken.isNone()) {
                session().googleAccountSignedIn.setValue(true);
                return;
            }
            showMessagePopup(
                {.message = "Do you want to load Google Account?",
                 .info = some(std::string("Warning: progress in the current game will be lost.")),
                 .confirmButton = some(MessagePopup::Button{"Load", SessionCallback(whileAlive([this, data] {
                                                                // The restart comes last: the current session is
                                                                // forgotten and the sign-in data left with the host
                                                                // first, so that both are settled before the game
                                                                // starts again. Cancel does none of this and also
                                                                // leaves the signed-in flag as it was.
                                                                session().globalSession().forget();
                                                                host_.nextGoogleSignIn() = some(data);
                                                                host_.restartGame(None);
                                                            }))}),
                 .secondButton = some(MessagePopup::Button{"Cancel", SessionCallback([] {})})});
        }));
    }));
}

} // namespace flow
