/*
 * Shows short messages that fade out, and one permanent hint chosen from the state of the game
 * mode. The controller borrows a message from its pool and gives it a dispose action; the
 * message's own update runs that action once its time is over, which returns it to the pool and
 * lays the list out again. The controller's update must see the frame for the local player's team
 * to be known, since that team decides the colours of team texts. Finished texts are cached in a
 * dictionary that all controllers share and each new one empties.
 */
#include "game/match/hud/status_messages.h"

#include <cmath>

#include "game/match/player/local_player_data.h"
#include "platform/engine/loop/time.h"
#include "platform/engine/scene/node.h"
#include "platform/engine/text/font.h"
#include "sim/state/frame.h"
#include "sim/state/frame_exts.h"
#include "sim/systems/modes/bombing_run_system.h"
#include "sim/systems/modes/ctf_system.h"
#include "sim/systems/modes/game_mode_system.h"
#include "toolkit/widgets/layouts.h"

namespace game {

// Messages are reused, so everything a former showing may have changed is set again here: text,
// colour, start time, images, borders and the dispose action.
void StatusMessage::init(const std::string& message, DisposeAction dispose, Handle<Sprite> leftImage,
                         Handle<Sprite> rightImage, Option<bool> rightBorderOfYourTeam,
                         Option<bool> leftBorderOfYourTeam) {
    if (text) {
        text->setText(message);
        text->setColor(Color::white);
    }
    started_ = Time::time();
    const auto showImage = [](const Handle<Image>& image, const Handle<Sprite>& sprite) {
        if (!image) return;
        // Without a sprite the node is switched off, so that a picture from an earlier showing
        // does not stay visible.
        image->node().setActive(sprite.exists());
        if (sprite) image->setSprite(sprite);
    };
    showImage(imageOnLeft, leftImage);
    showImage(imageOnRight, rightImage);
    const auto border = [&](const Handle<Graphic>& graphic, Option<bool> ofYourTeam) {
        // The first test asks whether there is a value, not whether it is false: no value gives a
        // clear border, true the colour of your team and false that of the enemy.
        if (graphic) graphic->setColor(!ofYourTeam ? Color::clear : ofYourTeam.get() ? yourTeam : enemyTeam);
    };
    border(borderRight, rightBorderOfYourTeam);
    border(borderLeft, leftBorderOfYourTeam);
    dispose_ = std::move(dispose);
}

// With 2 seconds of showing and 0.5 of fading, 2.25 seconds after the start gives 0.5. Past the
// end the result drops below 0, so update clamps it.
float StatusMessage::alphaAt(float now) const {
    const float elapsed = now - started_;
    const float show = showDuration.seconds();
    if (elapsed < show) return 1;
    return 1 - (elapsed - show) / fadeOutDuration.seconds();
}

bool StatusMessage::isOver(float now) const {
    return now - started_ - showDuration.seconds() - fadeOutDuration.seconds() > 0;
}

void StatusMessage::update() {
    const float now = Time::time();
    if (text) {
        Color color = Color::white;
        color.a = std::clamp(alphaAt(now), 0.f, 1.f);
        text->setColor(color);
    }
    // Disposal comes last because it hands the message back to the pool, where it may be borrowed
    // again.
    if (isOver(now)) Dispose();
}

void StatusMessage::Dispose() {
    if (dispose_) {
        // The action is moved out and the field cleared before the call, so a second Dispose, even
        // from inside the action, finds nothing to run and the message is not released twice.
        auto dispose = std::move(dispose_);
        dispose_ = nullptr;
        dispose(*this);
    }
    // Ends what was tracked during this showing. The tracker object stays, and dt() hands out the
    // same one next time.
    if (dt_) dt_->Dispose();
}

IDisposableTracker& StatusMessage::dt() {
    // Made on first use, so a message that tracks nothing has no tracker.
    if (!dt_) dt_ = std::make_unique<DisposableTracker>(CallerData{"_dt", __FILE__, __LINE__});
    return *dt_;
}

Dictionary<StatusMessagesController::PoolKey, std::string>& StatusMessagesController::teamTextPool() {
    // Allocated once and not deleted, so no destructor runs at exit while other static objects may
    // still use it.
    static auto* pool = new Dictionary<PoolKey, std::string>();
    return *pool;
}

StatusMessagesController::StatusMessagesController(IDisposableTracker& tracker, Handle<Text> permanentMessage,
                                                   Handle<StatusMessage> messageTemplate,
                                                   Handle<RectTransform> messagesParent,
                                                   const LocalPlayerData& localPlayerData,
                                                   const GameConfigSections::TeamsData& teamsData,
                                                   Handle<vrk::SimpleLayout> messagesLayout)
    : permanentMessage_(permanentMessage), localPlayerData_(&localPlayerData), messagesLayout_(messagesLayout) {
    // The cached colours follow the team of the local player of the match that made them.
    teamTextPool() = {};
    if (messageTemplate) messageTemplate->node().setActive(false);
    const Handle<SceneNode> parent = messagesParent ? Handle<SceneNode>(messagesParent->node()) : nullptr;
    pool_ = SceneNodePool<Handle<StatusMessage>>::a(SceneNodePool<Handle<StatusMessage>>::Init::noReparenting(
        "Messages pool", [messageTemplate, parent] { return instantiate(messageTemplate, parent); }, {}, {}, false));
    const auto gradientName = [](const Handle<TextGradient>& gradient) {
        return gradient ? gradient->name() : std::string();
    };
    gradientColorYourTeam_ = format("<gradient=\"{0}\">", gradientName(teamsData.yourTeam.textGradient));
    gradientColorEnemyTeam_ = format("<gradient=\"{0}\">", gradientName(teamsData.enemyTeam.textGradient));
    // The action captures the controller, which must therefore outlive the messages it has shown.
    // The release comes before the layout so that the list is arranged after the message has gone.
    messageDisposeAction_ = [this](StatusMessage& message) {
        pool_->release(Handle<StatusMessage>(message));
        if (messagesLayout_) messagesLayout_->recalculateLayout();
    };
    // The controller's update just sets the value; switching the node and arranging the list
    // happen here.
    showPermanentMessage_.subscribe(tracker, [this](bool show) {
        if (permanentMessage_) permanentMessage_->node().setActive(show);
        if (messagesLayout_) messagesLayout_->recalculateLayout();
    });
}

// While the local team is unknown this is false for either team, so team texts take the enemy
// colour.
bool StatusMessagesController::isMyTeam(Team team) const { return myTeam_.isSome() && myTeam_.get() == team; }

// The key holds the text and its team but not whose team that is, so the first request settles the
// colour and myTeam_ has to be known by then. The returned reference points into the shared cache,
// which a new controller empties, so a caller that keeps the text longer needs a copy.
const std::string& StatusMessagesController::teamString(const std::string& text, Option<Team> team) {
    auto& pool = teamTextPool();
    const PoolKey key{text, team};
    if (const auto* found = pool.find(key)) return *found;
    std::string result =
        !team ? text : (isMyTeam(team.get()) ? gradientColorYourTeam_ : gradientColorEnemyTeam_) + text + "</gradient>";
    return pool.add(key, std::move(result));
}

// The returned message goes back to the pool when its time is over and can then serve another
// text, so a caller should not hold on to the reference beyond that.
StatusMessage& StatusMessagesController::addMessage(const std::string& text, Option<Team> team, TextBorder,
                                                    Handle<Sprite> leftImage, Handle<Sprite> rightImage,
                                                    Option<bool> rightBorderOfYourTeam,
                                                    Option<bool> leftBorderOfYourTeam) {
    const auto message = pool_->borrow();
    message->init(teamString(text, team), messageDisposeAction_, leftImage, rightImage, rightBorderOfYourTeam,
                  leftBorderOfYourTeam);
    // Done after init, so that the layout runs with the new text and images in place.
    if (messagesLayout_) messagesLayout_->recalculateLayout();
    return *message;
}

void StatusMessagesController::seeFrame(const Frame& f) {
    const DetrixCharacterInstance* local = localPlayerData_->character();
    const Character* character = local ? f.GetCharacter(local->entityRef) : nullptr;
    // The team is cleared when there is no local character, when the frame lacks it or when it has
    // no team, so a stale team does not linger.
    myTeam_ = character && character->team.isSome() ? some(character->team.value()) : Option<Team>();
}

Option<std::string> StatusMessagesController::permanentMessageFor(const Frame& f, const Character& character) {
    // Frames count at 60 per second, so a hint limited to 30 seconds shows through frame 1799 and
    // is gone at frame 1800.
    const float seconds = static_cast<float>(f.NumberGame()) / 60;
    Option<std::string> message;
    // A later call replaces the text of an earlier one, so the last check that matches wins.
    const auto set = [&](std::string_view text) { message = some(std::string(text)); };
    if (FrameExts::isDeathMatch(f) && seconds < 30) set("Kill enemies to win!");
    // The hints below compare teams, so a character without one can get the death match hint at
    // most.
    if (character.team.isNone()) return message;
    const Team myTeam = character.team.value();

    if (const auto* bombing = FrameExts::isBombingRun(f)) {
        using BallState = GameModeBombingRunSystem::BallState;
        const auto ball = GameModeBombingRunSystem::ballState(f, *bombing);
        switch (ball.state) {
            case BallState::AsItem: set("Get the bomb!"); break;
            case BallState::PickedUp:
                if (ball.character->team.isSome()) {
                    // The carrier is compared with the shown character before the teams are,
                    // because the carrier is also on its own team and would otherwise be told to
                    // protect a teammate. A carrier without a team leaves the hint empty.
                    if (ball.character->entityRef() == character.entityRef()) {
                        set("Bring bomb to enemy core!");
                    } else if (ball.character->team.value() != myTeam) {
                        set("Take bomb from enemy team!");
                    } else {
                        set("Protect your teammate who has the bomb!");
                    }
                }
                break;
            case BallState::NoBall: break;
            default: Log::d().error(format("Unknown bomb state: {0}", ball.state)); break;
        }
    }
    if (const auto* ctf = FrameExts::isCaptureTheFlag(f)) {
        using FlagOwner = CTFState::FlagOwner;
        const CTFState state = GameModeCTFSystem::ctfState(f, *ctf);
        // Flags are sorted into mine and the enemy's: for team B, mine is flagB and the enemy's is
        // flagA.
        const auto& myFlag = myTeam == Team::A ? state.flagA : state.flagB;
        const auto& enemyFlag = myTeam == Team::A ? state.flagB : state.flagA;
        // The order is the priority. If both flags are being carried, the one who holds the enemy
        // flag is told to bring it home, while the teammates are told to return their own.
        if (enemyFlag.flagOwner == FlagOwner::Character && enemyFlag.maybeFlagCharacter &&
            enemyFlag.maybeFlagCharacter->entityRef() == character.entityRef()) {
            set("Bring flag to your base!");
        } else if (myFlag.flagOwner == FlagOwner::Character) {
            set("Return your team's flag!");
        } else if (enemyFlag.flagOwner == FlagOwner::Character) {
            set("Help your teammate to bring enemy flag!");
        } else {
            set("Get enemy flag!");
        }
    }
    // The mode is checked first, so the payload state is read just in a payload match.
    if (FrameExts::isPayload(f) && f.Global().gameModeState.payload().type == PayloadStateType::Normal) {
        const auto owner = GameModeSystemBase::payloadOwningTeam(f);
        if (!owner) {
            set("Push the payload!");
        } else if (owner.get() == myTeam) {
            set("Help your team push the payload!");
        } else {
            set("Stop enemy from pushing the payload!");
        }
    }
    if (FrameExts::isConquest(f) && seconds < 30) set("Capture all outposts!");
    if (FrameExts::isHarvest(f)) {
        const auto& harvest = f.Global().gameModeState.harvest();
        // Counts are taken from the local side: with 5 for team A and 3 for team B, a player of A
        // is told to hold the rings and a player of B to take them.
        const std::uint16_t mine = myTeam == Team::A ? harvest.tokensTeamA : harvest.tokensTeamB;
        const std::uint16_t theirs = myTeam == Team::A ? harvest.tokensTeamB : harvest.tokensTeamA;
        set(mine == theirs ? "Collect rings!" : mine > theirs ? "Hold collected rings!" : "Take rings from enemy!");
    }
    if (FrameExts::isTeamDeathMatch(f) && seconds < 30) set("Kill enemies to win!");
    return message;
}

void StatusMessagesController::update(const Frame& f) {
    // Runs before the early returns below, so the team is refreshed even when there is no
    // character to show a hint for.
    seeFrame(f);
    if (permanentMessage_) {
        // The scale swings between 0.9 and 1.1, with one full swing about every 3.9 seconds.
        const float scale = 1 + 0.1f * std::sin(1.6f * Time::time());
        permanentMessage_->transform().setLocalScale(Vector3::one * scale);
    }
    const DetrixCharacterInstance* local = localPlayerData_->character();
    // Without a character the permanent message keeps its last text and visibility.
    if (!local) return;
    const Character* character = f.GetCharacter(local->entityRef);
    if (!character) return;
    const auto message = permanentMessageFor(f, *character);
    // The text is set before the value that may switch the message on, so the layout that follows
    // sees the new text. Without a hint the old text stays in place but is hidden.
    if (message && permanentMessage_) permanentMessage_->setText(message.get());
    showPermanentMessage_.setValue(message.isSome());
}

} // namespace game
