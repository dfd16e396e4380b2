/*
 * Builds one match's HUD from its window and keeps it in step with the simulation. The constructor
 * makes the widgets that work without a match; `connect` then stores the match's data and hooks up
 * events and windows, once. Per-frame calls push values into the widgets, while reactive refs such
 * as `settingsOpen_` carry state between clicks, keys and windows, so a window follows its ref
 * rather than being opened directly. Constructor subscriptions belong to the caller's tracker,
 * those of `connect` to `tracker_`, which `Dispose` ends before it releases the holds on the local
 * input.
 */
#include "game/match/hud/match_hud.h"

#include "game/components/effects/indicator.h"
#include "game/input/local_input.h"
#include "game/match/hud/detrix_stats_display.h"
#include "game/match/hud/minimap_picture.h"
#include "game/match/hud/team_scores.h"
#include "game/match/session/detrix_stats.h"
#include "game/utils/dev_switches.h"
#include "platform/engine/input/input.h"
#include "platform/engine/render/assets/sprite.h"
#include "platform/engine/scene/node.h"
#include "platform/engine/ui/controls/selectable.h"
#include "platform/engine/ui/layout/layout_group.h"
#include "progression/data/assets/game_config_asset.h"
#include "progression/data/assets/world_assets.h"
#include "reactive/values/rx_val_ops.h"
#include "sim/data/assets/weapon_data.h"
#include "sim/state/frame.h"
#include "sim/state/frame_exts.h"
#include "sim/systems/detrix_game.h"
#include "toolkit/async/async.h"
#include "toolkit/nodes/ui_exts.h"
#include "toolkit/widgets/layouts.h"

namespace game {
namespace {

/// The map's picture at the size that the minimap will take, one pixel to each unit of the canvas.
Handle<Sprite> drawMiniMap(const MiniMap& miniMap, const detrix::BakedMap& map, Vector2 zone, Vector2 offset) {
    // The optional `bounds` rect wins over the minimap's own transform as the area to fill.
    const Rect bounds = miniMap.bounds ? miniMap.bounds->rect() : miniMap.rectTransform->rect();
    const Vector2 size = miniMapSize({bounds.width, bounds.height}, zone, miniMap.maxAreaFillPercentage.value());
    // Rounds to whole pixels and keeps each side within 1 to 1024: 0.3 rounds to 0 and becomes 1,
    // 1500 becomes 1024. A tiny or unlaid rect therefore still yields a picture of at least one
    // pixel.
    const auto side = [](float pixels) { return std::clamp(static_cast<int>(std::lround(pixels)), 1, 1024); };
    // The picture brings its own background.
    if (miniMap.image) miniMap.image->setColor(Color::white);
    return miniMapSprite(map, zone, offset, side(size.x), side(size.y));
}

} // namespace

// `localPlayer` is kept as a pointer, so it must outlive the HUD. `config` may be null, in which
// case default sections stand in for it below.
MatchHud::MatchHud(Handle<GameWindow> window, IDisposableTracker& tracker, const LocalPlayerData& localPlayer,
                   RxVal<Option<Viewport>> viewport, Handle<GameConfigAsset> config, Settings settings)
    : window_(window),
      localPlayer_(&localPlayer),
      viewport_(viewport),
      config_(config),
      settings_(std::move(settings)) {
    // The callback holds a bare `this`, so the caller's tracker has to be disposed while the HUD
    // still exists.
    tracker.track([this] { Dispose(); });
    GameWindow& w = *window_;
    w.init(settings_.showConquestScoreUI, settings_.canvasCamera, settings_.mainCamera);
    overtimeColorText_ = format(w.overtimeTemplate, hexRGB(w.overtimeColor));

    // The panel is optional: without it `killedBy_` stays null, and the code that uses it checks
    // for that.
    if (const auto screen = w.node().getComponentInChildren<KilledByScreen>(true)) {
        killedBy_ =
            std::make_unique<KilledByScreen::Init>(screen, tracker, settings_.showLevels, settings_.showBotIcons);
    }
    screenEffects_ = std::make_unique<ScreenEffects::Init>(w.screenEffects, tracker);
    if (w.miniMap) {
        if (settings_.hideMiniMap) {
            w.miniMap->disableMiniMap();
        } else {
            MiniMap::Textures textures = settings_.miniMapTextures;
            // The map is drawn only when both team textures are unset; a single set texture is
            // enough to keep the given pair. The drawn sprite serves both teams and is kept in
            // `miniMapPicture_` so that the destructor can free it.
            if (!textures.teamA && !textures.teamB && settings_.bakedMap) {
                miniMapPicture_ =
                    drawMiniMap(*w.miniMap, *settings_.bakedMap, settings_.miniMapZone, settings_.miniMapOffset);
                textures = {miniMapPicture_, miniMapPicture_};
            }
            miniMap_ = std::make_unique<MiniMap::Init>(w.miniMap, localPlayer, settings_.miniMapZone, textures,
                                                       settings_.miniMapOffset);
            // The killed-by panel takes the minimap's corner of the screen.
            if (killedBy_) {
                // The flag passes straight through: panel hidden (true) means minimap active,
                // panel showing (false) means minimap off.
                killedBy_->isHidden().subscribe(tracker,
                                                [map = miniMap_.get()](bool hidden) { map->setActive(hidden); });
            }
        }
    }

    const GameConfigSections::TeamsData teams = config ? config->teamsData : GameConfigSections::TeamsData();
    statusMessages_ = std::make_unique<StatusMessagesController>(
        tracker, w.message, w.messageTemplate, w.messagesTransform, localPlayer, teams, w.messagesLayout);
    if (w.message) {
        RectTransform& rect = w.message->rectTransform();
        // The conquest score flag is tested before the mode, so a Harvest match with that flag set
        // would still use the conquest height.
        const float y = settings_.showConquestScoreUI         ? w.yForMessagesConquest
                        : settings_.mode == GameMode::Harvest ? w.harvestBar.messagesY
                                                              : w.yForMessagesOtherGameModes;
        // Only the height changes; the horizontal place set in the window's layout is kept.
        rect.setAnchoredPosition({rect.anchoredPosition().x, y});
        w.message->setText("");
    }
    const GameConfigSections::Indicators numbers = config ? config->indicatorsData : GameConfigSections::Indicators();
    indicators_ = std::make_unique<IndicatorsController>(numbers, viewport_);

    // The tutorial's clock stays blank, so its plate goes too.
    if (settings_.mode == GameMode::Tutorial && w.time) {
        if (const auto plate = w.time->node().parent()) plate->setActive(false);
    }
    // The score line and the conquest bars exclude each other: one flag switches one off and the
    // other on.
    if (w.scoreGo) w.scoreGo->setActive(!settings_.showConquestScoreUI);
    if (w.conquestScore) w.conquestScore->setActive(settings_.showConquestScoreUI);
    // With scores hidden nothing here subscribes to `teamScores_`, so the window gets no score
    // from it, although `onUpdateDtx` goes on setting the value for other readers.
    if (settings_.hideTeamScores) {
        for (const auto& node : {w.messages, w.scoreGo, w.conquestScore, w.harvestBar.panel}) {
            if (node) node->setActive(false);
        }
        if (w.messagesTransform) w.messagesTransform->node().setActive(false);
        for (const auto& icon : w.conquestIcons) {
            if (icon) icon->setActive(false);
        }
    } else {
        teamScores_.subscribe(tracker, [this](const Option<TeamScores>& scores) {
            // An empty value means no scores are known yet, and the window is left as it is.
            if (scores) window_->setTeamScore(scores.get());
        });
        const bool harvest = settings_.mode == GameMode::Harvest;
        if (w.harvestBar.panel) w.harvestBar.panel->setActive(harvest);
        if (harvest) {
            if (w.harvestBar.barA) w.harvestBar.barA->setFillAmount(0);
            if (w.harvestBar.barB) w.harvestBar.barB->setFillAmount(0);
            if (settings_.swapHarvestImages && w.harvestBar.imageA && w.harvestBar.imageB) {
                // The first sprite is held in a local because the next line overwrites it. Both
                // images must exist, or neither changes.
                const auto spriteA = w.harvestBar.imageA->sprite();
                w.harvestBar.imageA->setSprite(w.harvestBar.imageB->sprite());
                w.harvestBar.imageB->setSprite(spriteA);
            }
        }
        // Icons beyond the map's outposts are switched off: with five icons and three outposts in
        // Conquest, 0 to 2 show and 3 and 4 do not. In other modes the whole row is off.
        for (std::size_t i = 0; i < w.conquestIcons.size(); ++i) {
            if (w.conquestIcons[i])
                w.conquestIcons[i]->setActive(settings_.mode == GameMode::Conquest &&
                                              static_cast<std::int32_t>(i) < settings_.conquestOutposts);
        }
    }
    // Once the shown icons have their places, the layout has nothing more to do.
    if (const auto group = w.conquestIconsGroup) {
        // Scaled engine time.
        tracker.track(ASync::WithDelay(0.1f, [group] {
            // The group may have been destroyed during the delay, so the handle is tested again
            // before use.
            if (!group) return;
            if (const auto layout = group->getComponent<HorizontalLayout>()) destroy(layout);
        }));
    }
}

// `Dispose` runs first, so that subscriptions and handlers capturing `this` end before the members
// they use are destroyed.
MatchHud::~MatchHud() {
    Dispose();
    if (miniMapPicture_) {
        // The texture is fetched before its sprite is destroyed, since it can't be read from the
        // sprite afterwards. Both belong to this HUD, as they were drawn for it.
        const auto texture = miniMapPicture_->texture();
        destroy(miniMapPicture_);
        if (texture) destroy(texture);
    }
}

// Takes effect only after `connect`, which supplies the parts; called earlier, or without a
// settings window, it returns and Escape keeps its usual role.
void MatchHud::offerArmory(const PlaygroundArmoryHook::Picker& picker) {
    if (!match_.parts || !match_.parts->settingsUI) return;
    // Escape belongs to the picker's leave-the-tutorial popup from now on; the settings button still opens these.
    escapeOpensSettings_ = false;
    // The settings close before the picker opens, so the two don't overlap.
    match_.parts->settingsUI->offerArmory([open = settingsOpen_, show = picker.open] {
        open.setValue(false);
        show();
    });
    match_.parts->settingsUI->offerLeave([ask = picker.askToLeave] { ask(); });
    // The question takes the settings' place, so that nothing covers it.
    picker.exitTutorialPopupActive.subscribe(tracker_, [open = settingsOpen_](bool asking) {
        if (asking) open.setValue(false);
    });
    // One hold covers both the picker and its popup, so passing from one to the other keeps the
    // input held as long as either shows.
    RxValOps::zip(picker.isActive, picker.exitTutorialPopupActive, [](bool shown, bool popup) {
        return shown || popup;
    }).subscribe(tracker_, [hold = holdInput()](bool held) { hold.setValue(held); });
}

// A null frame skips only the status messages; floating numbers and Escape are still handled.
// Escape toggles `settingsOpen_` rather than the window, and counts only while the match itself is
// on screen.
void MatchHud::onUpdate(const Frame* current) {
    if (current) statusMessages_->update(*current);
    indicators_->update();
    // Escape opens the settings over the match, and closes them again.
    if (connected_ && !disposed_ && escapeOpensSettings_ && match_.parts && match_.parts->settingsUI &&
        Input::getKeyDown(KeyCode::Escape) && match_.inGame.value())
        settingsOpen_.setValue(!settingsOpen_.value());
}

void MatchHud::onViewUpdate() {
    if (!connected_ || disposed_ || !match_.stats) return;
    const Handle<DetrixStatsQELDisplay> display = match_.parts ? match_.parts->detrixStatsDisplay : nullptr;
    // Recording feeds the statistics even with the overlay off; otherwise they are gathered only
    // while it is active. The collector runs before the display, so the display reads this
    // update's figures.
    if (match_.recording || (display && display->isActive())) match_.stats->update();
    if (display) display->update(*match_.stats);
}

// Work that needs no local character comes first, so item views and presence messages go on for
// someone who has none in this frame.
void MatchHud::onUpdateDtx(const Frame& f) {
    if (reactions_ && match_.game) reactions_->updateItems(*match_.game);
    if (connected_ && match_.players) {
        for (const auto& text : presence_.see(f, *match_.players))
            statusMessages_->addMessage(text, None, TextBorder::Black);
    }
    DetrixCharacterInstance* instance = nullptr;
    const Character* local = nullptr;
    // Without a local character the score, place and countdown keep their last values; just the
    // minimap and an open scoreboard are refreshed.
    if (!localPlayer_->getCharacters(&f, instance, local)) {
        if (miniMap_) miniMap_->update(f);
        if (connected_ && match_.scoreboardShown.value()) refreshScoreboard(f, nullptr);
        return;
    }
    // A frame that yields no scores leaves the previous ones standing instead of clearing them.
    if (const auto scores = teamScoresOf(f, *local, settings_.mode)) teamScores_.setValue(scores);
    if (killedBy_) {
        if (const auto seconds = respawnSecondsOf(f, *local)) killedBy_->updateRespawnTimer(seconds.get());
    }
    const bool teamBased = GameModeExts::isTeamBased(settings_.mode);
    score_.setValue(pointsOf(f, *local, teamBased));
    position_.setValue(placeOf(f, *local, teamBased));
    if (miniMap_) miniMap_->update(f);
    screenEffects_->update(f, *local);
    // The mode is tested before `conquest()` is read from the game mode state, and a team is
    // needed to tell own outposts from the other side's.
    if (settings_.mode == GameMode::Conquest && local->team.isSome()) {
        const auto& states = f.Global().gameModeState.conquest().outpostsStates;
        const auto& icons = window_->conquestIcons;
        // The smallest of the three counts bounds both arrays: five icons, three outposts and four
        // states give three updates, so neither index runs past its end.
        const std::int32_t count =
            std::min({static_cast<std::int32_t>(icons.size()), settings_.conquestOutposts, states.size()});
        for (std::int32_t i = 0; i < count; ++i) {
            if (const auto& icon = icons[static_cast<std::size_t>(i)])
                updateOutpostIcon(*icon, states[i], local->team.value());
        }
    }
    if (connected_ && match_.scoreboardShown.value()) refreshScoreboard(f, local);
}

// Works once, and not after `Dispose`. `match_` is stored before anything else because
// `wireEvents`, `connectWindows` and `holdInput` all read it.
void MatchHud::connect(Match match) {
    if (connected_ || disposed_) return;
    connected_ = true;
    match_ = std::move(match);
    if (match_.players) {
        reactions_ = std::make_unique<HudReactions>(match_.parts ? match_.parts->teamEvents : TeamEventAssets(),
                                                    *statusMessages_, *match_.players, match_.itemTemplate, config_);
    }
    // Events need both the game and the players, since `reactions_` exists only with players. The
    // windows are connected in either case.
    if (match_.game && reactions_) wireEvents();
    connectWindows();
}

void MatchHud::wireEvents() {
    using detrix::OnRaisedFromGame;
    // Handlers hear every game of the process; only this match's reach its HUD.
    const auto on = [this]<class Event>(std::function<void(const Event&, const Frame&)> handler) {
        handlers_.push_back(OnRaisedFromGame<Event>([this, handler](const Event& event, IDeterministicGame& g) {
            // The cast brings both pointers to the same base type, so that they compare as the
            // same object. The `disposed_` test drops an event that arrives once `Dispose` has
            // begun.
            if (disposed_ || &g != static_cast<IDeterministicGame*>(match_.game)) return;
            // Handlers take a frame by reference, so an event raised while there is no current
            // frame is dropped.
            if (const Frame* f = match_.game->Frames().Current) handler(event, *f);
        }));
    };
    // The event type is spelled out because it can't be deduced from a lambda passed as a
    // `std::function`.
    on.operator()<EventItemSpawned>([this](const auto& e, const Frame& f) { reactions_->onItemSpawned(e, f); });
    on.operator()<EventItemCollected>([this](const auto& e, const Frame&) { reactions_->onItemCollected(e); });
    on.operator()<EventTeamEvent>(
        [this](const auto& e, const Frame& f) { reactions_->onTeamEvent(e, f, settings_.mode); });
    on.operator()<EventCharacterWeaponEvent>([this](const auto& e, const Frame&) { reactions_->onWeaponEvent(e); });
    on.operator()<EventGainedConquestScore>([this](const auto& e, const Frame&) { onGainedConquestScore(e); });
}

void MatchHud::connectWindows() {
    // The HUD shows over the match itself, while the developer switch lets it.
    RxValOps::zip(match_.inGame, DisplaySwitches::showGameUI(), [](bool inGame, bool shown) {
        return inGame && shown;
    }).subscribe(tracker_, [window = window_](bool shown) {
        if (window) window->node().setActive(shown);
    });
    match_.victoryShown.subscribe(tracker_, [this](bool victory) {
        // A killed-by panel still open when victory comes is closed at once rather than at its
        // timed hide.
        if (victory && killedBy_ && !killedBy_->isHidden().value()) killedBy_->animateOutIfNeeded();
    });
    // The touch controls give way while the killed-by panel shows.
    if (killedBy_) {
        killedBy_->isHidden().subscribe(tracker_, [hold = holdInput()](bool hidden) { hold.setValue(!hidden); });
    }
    const Handle<MatchHudParts> parts = match_.parts;
    // The subscriptions above need only the window and the panel, so they hold even for a
    // controller without parts.
    if (!parts) return;

    if (const auto reconnecting = parts->reconnectingWindow) {
        match_.catchingUpState.subscribe(
            tracker_, [reconnecting, hold = holdInput()](const Option<std::pair<float, float>>& state) {
                // The hold is set before the window is checked, so it is let go when catching up
                // ends even if the window has been destroyed.
                hold.setValue(state.isSome());
                if (!reconnecting) return;
                reconnecting->node().setActive(state.isSome());
                if (state) {
                    const auto [peak, now] = state.get();
                    // Progress is the share already worked off: a peak of 8 seconds with 2 left
                    // gives 0.75. A peak of 0 gives 0 and avoids dividing by zero.
                    reconnecting->setProgress(peak > 0 ? 1 - now / peak : 0);
                }
            });
    }

    if (const auto scoreboard = parts->finishGameWindow) {
        scoreboard->node().setActive(false);
        match_.inGame.subscribe(tracker_, [scoreboard](bool inGame) {
            if (inGame && scoreboard) scoreboard->node().setActive(false);
        });
        UIExts::uiClick(Handle<SceneNode>(scoreboard->node()))
            .subscribe(tracker_, [statsOpened = match_.statsOpened](const Unit&) { statsOpened.setValue(false); });
    }
    // In the tutorial, clicks on the minimap or the click zone do not open the statistics.
    if (settings_.mode != GameMode::Tutorial) {
        const auto open = [statsOpened = match_.statsOpened](const Unit&) { statsOpened.setValue(true); };
        if (window_->miniMap) UIExts::uiClick(Handle<SceneNode>(window_->miniMap->node())).subscribe(tracker_, open);
        if (window_->statsClickZone) UIExts::uiClick(window_->statsClickZone).subscribe(tracker_, open);
    }
    match_.statsOpened.subscribe(tracker_, [hold = holdInput()](bool opened) { hold.setValue(opened); });

    if (const auto settingsWindow = parts->settingsUI) {
        // Escape, the resume click, the settings button and the end of `inGame` all just set
        // `settingsOpen_`; this subscription alone turns it into a visible window and a held
        // input.
        settingsOpen_.subscribe(tracker_, [settingsWindow, hold = holdInput()](bool open) {
            if (settingsWindow) settingsWindow->node().setActive(open);
            hold.setValue(open);
        });
        settingsWindow->onResumeClick().subscribe(tracker_, [this](const Unit&) { settingsOpen_.setValue(false); });
        if (const auto button = parts->settingsButton) {
            const auto token = button->onClick.add([open = settingsOpen_] { open.setValue(true); });
            // The button's listener is no subscription of `tracker_`, so its removal by token is
            // registered separately. The button may be gone by then, hence the check.
            tracker_.track([button, token] {
                if (button) button->onClick.remove(token);
            });
        }
        // Only over the match itself.
        match_.inGame.subscribe(tracker_, [this](bool inGame) {
            if (!inGame) settingsOpen_.setValue(false);
        });
    }

    if (const auto stats = parts->detrixStatsDisplay) {
        // The switch sets whether the overlay is active, which `onViewUpdate` reads to decide
        // whether to feed the statistics.
        DisplaySwitches::showDetrixStats().subscribe(tracker_, [stats](bool shown) {
            if (stats) stats->setActive(shown);
        });
    }
}

void MatchHud::refreshScoreboard(const Frame& f, const Character* local) const {
    const Handle<OldFinishedGameWindow> scoreboard = match_.parts ? match_.parts->finishGameWindow : nullptr;
    if (!scoreboard || !match_.players) return;
    // Without a local character the player list is empty, while both team scores are still passed
    // on.
    const auto players =
        local ? playersDataOf(f, *match_.players, None, settings_.mode) : std::vector<MatchPlayerData>();
    scoreboard->init(GameModeExts::isTeamBased(settings_.mode), players, local, FrameExts::teamScore(f, Team::A),
                     FrameExts::teamScore(f, Team::B), settings_.mode, true, match_.rankIcon, settings_.showLevels,
                     match_.useSinglePlayerUI, settings_.showBotIcons);
}

void MatchHud::onGainedConquestScore(const EventGainedConquestScore&) const {
    // The outposts' own views take the points; the tutorial's outpost also sends a token to its owner's bar, but
    // only where the bars show: to a hidden bar it would be a dot that crosses the screen to nothing.
    const bool barsShown = settings_.showConquestScoreUI && !settings_.hideTeamScores;
    const ConquestOutpost::Init* outpost = match_.tutorialOutpost;
    // An outpost owned by no one has no bar to send the particle to. The second argument picks the
    // side: true when the outpost is held by the local player's team.
    if (barsShown && outpost && outpost->owner() != OutpostOwner::NoOne)
        window_->playConquestParticle(outpost->position(), outpost->owner() == OutpostOwner::YourTeam);
}

// The flag goes first, so a call made from within the cleanup returns at once. Subscriptions end
// before the holds are released; in the reverse order one of them could set its hold again and
// leave the controls disabled.
void MatchHud::Dispose() {
    if (disposed_) return;
    disposed_ = true;
    tracker_.Dispose();
    for (auto& handler : handlers_) handler.reset();
    for (const Ref<bool>& hold : inputHolds_) hold.setValue(false);
}

// Each caller gets its own hold, so closing the settings does not release the one kept by the
// killed-by panel. Call it after `match_` is set: the choice between a real hold and a no-op is
// made here and not revisited.
Ref<bool> MatchHud::holdInput() {
    Ref<bool> hold =
        match_.localInput ? match_.localInput->disableUI().takeRef() : Ref<bool>([] { return false; }, [](bool) {});
    inputHolds_.push_back(hold);
    return hold;
}

void MatchHud::spawnForCharacter(std::uint32_t value, Vector2 position, IndicatorType type,
                                 const CharacterView& shownFor, EntityRefCharacter character) {
    const auto& viewport = viewport_.value();
    if (!viewport || !viewport.get().kestrumCharacter()) return;
    // Compares addresses, so a number appears only when the character now in the viewport is the
    // very view it is meant for.
    if (viewport.get().kestrumCharacter()->binding.get() != &shownFor) return;
    // Capped before the cast, as a larger value would not fit the signed type: 3000000000 is shown
    // as 2147483647.
    indicators_->spawnIndicator(static_cast<std::int32_t>(std::min<std::uint32_t>(value, INT32_MAX)), position, type,
                                character);
}

void MatchHud::characterDamaged(const Character& character, float hp) {
    screenEffects_->characterDamaged(character, hp);
}

void MatchHud::addMessage(const PlayerControllerHud::KillMessage& message) {
    statusMessages_->addMessage(message.text, None, TextBorder::Black, message.leftImage, message.rightImage,
                                message.rightBorderOfYourTeam, message.leftBorderOfYourTeam);
}

void MatchHud::showKilledBy(const PlayerControllerHud::KilledByUser& killer, float seconds) {
    if (!killedBy_) return;
    KilledByScreen::UserData user;
    user.skinData = killer.skinnedCharacter;
    user.weapon = killer.weapon;
    user.username = killer.userName;
    // The cast goes by number, so the source's values must keep the order Suicide 0, Teammate 1,
    // Enemy 2.
    user.deadFrom = static_cast<KilledByScreen::DeathSource>(killer.deadFrom);
    // Negative levels and scores become 0 before the unsigned cast, which would otherwise turn -1
    // into 4294967295.
    user.level = Level(static_cast<std::uint32_t>(std::max(killer.level, 0)));
    user.score = static_cast<std::uint32_t>(std::max(killer.score, 0));
    user.isBot = killer.isBot;
    // Left carries a player or bot, Right a mob, as in `showKilledByMob`.
    killedBy_->toggleOn(Either<KilledByScreen::UserData, KilledByScreen::MobData>::Left(user), seconds);
}

void MatchHud::showKilledByMob(Handle<MobDataAsset> mob, float seconds) {
    if (killedBy_)
        killedBy_->toggleOn(Either<KilledByScreen::UserData, KilledByScreen::MobData>::Right({mob}), seconds);
}

Option<FillAndColor> MatchHud::heatFillAndColor(const Character& character) const {
    if (!window_->inventory) return None;
    const RangedWeaponState& weapon = character.inventory.ranged;
    // A weapon slot may have no asset; the overheat limit is then passed as zero.
    const RangedWeaponData* data = weapon.weapon.asset();
    return some(window_->inventory->heatFillAndColor(weapon, data ? data->overheatAt : FP{}));
}

} // namespace game
