/*
 * Builds the menu's screens and popups and feeds them the player's session, the game configuration
 * and the reward animations. The component part instantiates popups from templates and keeps their
 * handles, while the constructor of the runtime part creates the main screen and game modes popup
 * at once and stores factories for the rest. A first strict() call on a stored factory makes that
 * screen under the container. Reward screens share the particles in ScreensData: making the screen
 * aims them at the top bar's counters, and reward lists are then turned into steps that carry a
 * running total of what the player owns.
 */
#include "flow/scene/screens.h"

#include "core/collections/immutable_list.h"
#include "core/values/rng.h"
#include "game/character/animations/game_config_init.h"
#include "platform/engine/ui/layout/rect_transform.h"
#include "progression/data/names.h"
#include "toolkit/console/dconsole.h"
#include "toolkit/console/dconsole_registrar.h"
#include "toolkit/screens/screen_exts.h"

namespace flow {
namespace {

// Does nothing when the scene has no resizer or the component's node has no RectTransform, so
// callers need no checks of their own. The callers run it only when they make a screen or popup,
// which keeps each rect from being added again on later uses.
void keepInSafeAreaOnRight(const Handle<ResizeToSafeAreaOffsets>& resizer, const SceneComponent& component) {
    if (!resizer.get()) return;
    if (const auto rect = component.node().getComponent<RectTransform>()) resizer->addToNegativeOffsetRight(rect);
}

void keepInSafeAreaOnAllSides(const Handle<ResizeToSafeAreaOffsets>& resizer, const SceneComponent& component) {
    if (!resizer.get()) return;
    if (const auto rect = component.node().getComponent<RectTransform>()) resizer->addToNegativeOffsetAll(rect);
}

/// Over the screens of the container, also those made after the popup.
template <class A>
Handle<A> toFront(Handle<A> popup) {
    // Sibling order decides what covers what, so the move is repeated at each request: a screen
    // instantiated since the last one would otherwise lie over the popup. A missing popup is
    // passed through untouched.
    if (popup) popup->node().transform().setAsLastSibling();
    return popup;
}

/// What fits in a counter: more than the signed 32-bit maximum shows as that maximum.
std::int32_t clampedCount(std::uint32_t amount) {
    // The minimum is taken while the value is still unsigned, because casting first would turn a
    // large amount negative. For example 3000000000 becomes 2147483647, while 250 stays 250.
    return static_cast<std::int32_t>(std::min<std::uint32_t>(amount, std::numeric_limits<std::int32_t>::max()));
}

/// A landing marker of its own under `counter`, since a particle hides its markers.
Handle<RectTransform> landingMarker(const Handle<Text>& counter) {
    // Parented to the counter so that it moves along with it. Hiding this extra node leaves the
    // counter's own text visible, which would not be so if the counter itself were the particle's
    // end.
    const auto marker = SceneNode::create("Landing");
    marker->transform().setParent(&counter->node().transform(), false);
    return marker->addComponent<RectTransform>();
}

/// The particle leaves from `start` and lands on `counter` unless the scene names a landing marker.
void aimParticle(TokenParticle& particle, const Handle<RectTransform>& start, const Handle<Text>& counter) {
    // The start is overwritten on each call, but an end that is already set is kept, whether it
    // came from the scene or from an earlier call. Without a counter the end falls back to the
    // start, so the particle still has both positions.
    particle.startPosition = start;
    if (!particle.endPosition) particle.endPosition = counter ? landingMarker(counter) : start;
}

} // namespace

// The values are matched to the fields by position, so their order must follow the declaration:
// soft, hard, skin tokens, doublers, research tokens. Swapping two would compile and silently mix
// up currencies. With 100 soft currency owned and 50 added, the result holds 150.
IntermediateUserState IntermediateUserState::operator+(const MatchRewardScreen::RewardsData& data) const {
    return {softCurrency + data.soft.countAdded, hardCurrency + data.hard.countAdded,
            skinTokens + data.skinTokens.countAdded, doublers + data.doublers.countAdded,
            researchTokens + data.researchTokens.countAdded};
}

Handle<MessagePopup> Screens::messagePopup() {
    if (!messagePopup_.get()) {
        // Making the popup and adding it to the safe area belong together in this branch; later
        // calls skip both and only bring the popup to the front.
        messagePopup_ = make(messagePopupTemplate);
        keepInSafeAreaOnAllSides(resizeToSafeAreaOffsets, *messagePopup_);
    }
    return toFront(messagePopup_);
}

Handle<UnlockPopup> Screens::unlockPopup() {
    if (!unlockPopup_.get()) {
        unlockPopup_ = make(unlockPopupTemplate);
        keepInSafeAreaOnAllSides(resizeToSafeAreaOffsets, *unlockPopup_);
    }
    return toFront(unlockPopup_);
}

Handle<ReplaysPopup> Screens::replaysPopup() {
    if (!replaysPopup_.get()) replaysPopup_ = make(replaysPopupTemplate);
    return toFront(replaysPopup_);
}

// Unlike the popups above, the banner is not moved to the front when it is requested again. Its
// animations are not bound here either; the runtime part's method of the same name does that.
Handle<PartyNotification> Screens::partyNotification() {
    if (!partyNotification_.get()) partyNotification_ = make(partyNotificationTemplate);
    return partyNotification_;
}

Handle<InboxPopup> Screens::inboxPopup() {
    if (!inboxPopup_.get()) inboxPopup_ = make(inboxPopupTemplate);
    return toFront(inboxPopup_);
}

// Expects a tracker, a game configuration and a session that are not null, since all three are
// dereferenced here. The configuration must also list at least one character. The factories stored
// below capture this object and run later, so it has to stay in place and outlive their first use.
Screens::Init::Init(Args args)
    : backing(args.backing),
      events(args.events),
      cfg(args.cfg),
      gameConfig(args.cfg->game),
      session(args.session),
      selectedCharacter(args.selectedCharacter),
      screensData(args.screensData),
      tracker_(*args.tracker) {
    auto& tracker = tracker_;
    (void)DConsole::instance().registrarOnShow(tracker, "Customization",
                                               [testAllItems = testAllItems](DConsole&, DConsoleRegistrar& registrar) {
                                                   // The toggle works on the flag that
                                                   // characterCustomization reads when it builds a
                                                   // screen, so a change shows on the next
                                                   // customisation screen opened.
                                                   registrar.registerToggle("Test all skin items", testAllItems);
                                               });
    // These two nodes are part of the scene rather than made from templates, so they are switched
    // off before their runtime parts are built.
    backing->gameModesPopup->node().setActive(false);
    backing->mainScreen->node().setActive(false);
    // The playground map is optional in the configuration; without one the popup gets a default
    // MapGuid instead.
    const Handle<MapAsset> playground = gameConfig->playgroundMap;
    gameModesPopup_ =
        std::make_shared<GameModesPopup::Init>(backing->gameModesPopup, events, GameModesSession::from(*session),
                                               tracker, playground.get() ? playground->guid : MapGuid());
    // The main screen shows the first configured character while the stored one is unknown.
    const auto firstCharacter = cfg->characters.front();
    // The first character is captured by value, so the mapping stays valid after the constructor
    // returns. It also follows later changes: once the selection holds a known character, that one
    // replaces the fallback.
    const auto character = selectedCharacter.map([firstCharacter](const Option<CharacterDataAsset::Init>& selected) {
        return selected.getOrElse(firstCharacter);
    });
    // Converts the matchmaking manager's progress into the display widget's own type, keeping none
    // as none, so the widget does not depend on the manager.
    const auto progress = args.matchmakingProgress.map([](const Option<MatchmakingManager::ProgressTime>& p) {
        return p ? some(MatchmakingStateDisplay::ProgressTime{p.get().secondsPassed, p.get().eta})
                 : Option<MatchmakingStateDisplay::ProgressTime>();
    });
    // Has to come after the game modes popup, whose unlock flag, campaign selection and reference
    // are all passed in here.
    mainScreen_ = std::make_shared<MainScreen::Init>(
        backing->mainScreen, tracker, events, character, MainScreenSession::from(*session), *gameConfig,
        GameNotifications::instance(), progress, args.matchmakingState, gameModesPopup_->canUnlockAny,
        args.showMessagePopup, *gameModesPopup_, args.dropDownMenuExtended, args.isPopupActive,
        args.joinDiscordDisplayed, gameModesPopup_->campaignSelected, args.activeScreen);
    // Copied into a local handle for the factories below. Values from args that a factory needs
    // are likewise captured by copy, because args is gone by the time the factory runs.
    const Handle<Transform> container = backing->screensContainer;
    loadingScreen_ = backing->loading.lazyMap(
        container, [](Handle<LoadingScreen> screen) { return std::make_shared<LoadingScreen::Init>(screen); });
    // Only the component is kept here, since initErrorScreen wraps it in a new runtime part for
    // each message. The skill tree and customisation screens further down follow the same pattern.
    errorScreen_ = backing->error.lazyMap(container, [](Handle<ErrorScreen> screen) { return screen; });
    auto& settings = GameSettings::instance();
    const Handle<ResizeToSafeAreaOffsets> safeArea = backing->resizeToSafeAreaOffsets;
    armoryScreen_ = backing->armoryScreen.lazyMap(container, [this](Handle<ArmoryScreen> screen) {
        return std::make_shared<ArmoryScreen::Init>(screen, tracker_, events, gameConfig->weapons, *session);
    });
    characterSelectionScreen_ =
        backing->characterSelection.lazyMap(container, [this, safeArea](Handle<CharacterSelectionScreen> screen) {
            // Done inside the factory because the screen's rect does not exist until then; it also
            // limits the registration to one per screen.
            keepInSafeAreaOnAllSides(safeArea, *screen);
            const auto first = cfg->characters.front();
            const auto character = selectedCharacter.map(
                [first](const Option<CharacterDataAsset::Init>& selected) { return selected.getOrElse(first); });
            return std::make_shared<CharacterSelectionScreen::Init>(screen, tracker_, events, *session, *cfg,
                                                                    character);
        });
    settingsScreen_ = backing->settings.lazyMap(container, [this, &settings](Handle<SettingsScreen> screen) {
        return std::make_shared<SettingsScreen::Init>(screen, tracker_, settings, *gameConfig,
                                                      SettingsSession::of(*session), events);
    });
    socialScreen_ = backing->social.lazyMap(
        container, [this, showMessagePopup = args.showMessagePopup](Handle<SocialScreen> screen) {
            // The rank table and the configuration handle are held by the callback itself, which
            // looks up a rating in two steps: the table gives the rank's index, and the
            // configuration gives the icon for that index.
            const auto table = session->serverGameConfig().mmrRanks;
            const Handle<GameConfigAsset> config = gameConfig;
            return std::make_shared<SocialScreen::Init>(
                screen, tracker_, SocialSession::of(*session), showMessagePopup, events,
                [table, config](MMR mmr) { return config->getIconForRank(table.getIndex(mmr)); });
        });
    levelRewards_ = backing->levelRewards.lazyMap(container, [this, safeArea, popupActive = args.isPopupActive](
                                                                 Handle<LevelRewardsScreen> screen) {
        keepInSafeAreaOnAllSides(safeArea, *screen);
        return std::make_shared<LevelRewardsScreen::Init>(screen, tracker_, *session, events, *gameConfig, popupActive);
    });
    leaderboards_ = backing->leaderboards.lazyMap(container, [this, safeArea](Handle<LeaderboardsScreen> screen) {
        keepInSafeAreaOnAllSides(safeArea, *screen);
        return std::make_shared<LeaderboardsScreen::Init>(
            screen, tracker_, LeaderboardsSource::of(session->serverApi()), gameConfig, session->userId(),
            session->serverGameConfig().mmrRanks, events);
    });
    spinWheelScreen_ = backing->spinWheel.lazyMap(
        container, [this, safeArea, spins = args.spinCountLastVisit](Handle<SpinWheelScreen> screen) {
            keepInSafeAreaOnAllSides(safeArea, *screen);
            // A prize flies from the wheel to the top bar's counter, unless the scene names another.
            ScreensData& data = *screensData;
            const auto texts = counterTexts();
            // A counter named in ScreensData wins over the top bar's. The particle is aimed before
            // it is wrapped in the result, since the wheel would otherwise receive it without its
            // positions. Aiming also changes the entry in ScreensData itself.
            const auto kind = [&](TokenParticle& particle, const Handle<Text>& named, const Handle<Text>& bar) {
                const Handle<Text> counter = named ? named : bar;
                aimParticle(particle, screen->particlesStartPosition, counter);
                return SpinWheelScreensData::Kind{some(particle), counter};
            };
            // The wheel takes its kinds by position: soft currency, research tokens, doublers,
            // skin tokens. This differs from the order used in currencyParticles and counterTexts,
            // so the lines must not be copied between them unchanged.
            SpinWheelScreensData wheel{
                kind(data.addSoftCurrencyParticleSpinWheel_, data.textSoftCurrency(), texts.soft),
                kind(data.addResearchTokensParticleSpinWheel_, data.textResearchTokens(), texts.researchTokens),
                kind(data.addDoublersParticleSpinWheel_, data.textDoublers(), texts.doublers),
                kind(data.addSkinTokensParticleSpinWheel_, data.textSkinTokens(), texts.skinTokens)};
            return std::make_shared<SpinWheelScreen::Init>(screen, tracker_, events, SpinWheelSession::of(*session),
                                                           std::move(wheel), spins, *gameConfig);
        });
    shopScreen_ = backing->shop.lazyMap(container, [this](Handle<ShopScreen> screen) {
        return std::make_shared<ShopScreen::Init>(screen, tracker_, events, *session, *gameConfig);
    });
    vipPopup_ = backing->vipPopup.lazyMap(container, [this](Handle<VipPopup> popup) {
        return std::make_shared<VipPopup::Init>(popup, events, *session, tracker_);
    });
    statsPopupInit_ = backing->statsPopup.lazyMap(container, [this, safeArea](Handle<StatsPopup> popup) {
        keepInSafeAreaOnAllSides(safeArea, *popup);
        return std::make_shared<StatsPopup::Init>(popup, events, tracker_, gameConfig, session,
                                                  gameModesPopup_->campaignSelected);
    });
    feedbackPopupInit_ = backing->feedbackPopup.lazyMap(container, [this, safeArea](Handle<FeedbackPopup> popup) {
        keepInSafeAreaOnRight(safeArea, *popup);
        return std::make_shared<FeedbackPopup::Init>(popup, events, tracker_, session->serverGameConfig().feedback);
    });
    skillTreeScreen_ = backing->skillTree.lazyMap(container, [safeArea](Handle<SkillTreeScreen> screen) {
        keepInSafeAreaOnRight(safeArea, *screen);
        // The screen itself is offset on the right, but its popups are offset on the left. The
        // resizer is checked here because this loop calls it directly instead of through the
        // helpers, and empty popup entries are skipped.
        if (safeArea.get()) {
            for (const auto& popup : screen->popups())
                if (popup) safeArea->addToNegativeOffsetLeft(popup);
        }
        return screen;
    });
    characterCustomizationScreen_ = backing->characterCustomization.lazyMap(
        container, [](Handle<CharacterCustomizationScreen> screen) { return screen; });
    // The reward screen stays hidden until a sequence shows it; its currencies fly from its own markers.
    matchRewardScreen_ = ScreenExts::disableOnInitC(
        backing->matchRewardScreen.lazyMap(container, [this, safeArea](Handle<MatchRewardScreen> screen) {
            keepInSafeAreaOnAllSides(safeArea, *screen);
            const auto& from = screen->particleStartPositions();
            // If the scene has no top bar these texts are empty, and each particle without a
            // landing marker of its own then ends where it starts.
            const auto texts = counterTexts();
            ScreensData& data = *screensData;
            // The particles are changed in place in the shared ScreensData, which is where
            // currencyParticles later reads them, so this factory has to run before those values
            // are used.
            aimParticle(data.addSoftCurrencyParticle_, from.softCurrencyPosition(), texts.soft);
            aimParticle(data.addHardCurrencyParticle_, from.hardCurrencyPosition(), texts.hard);
            aimParticle(data.addSkinTokensParticle_, from.skinTokensPosition(), texts.skinTokens);
            aimParticle(data.addResearchTokensParticle_, from.researchTokensPosition(), texts.researchTokens);
            aimParticle(data.addDoublersParticle_, from.doublersPosition(), texts.doublers);
            return screen;
        }));
}

std::shared_ptr<SkillTreeScreen::Init> Screens::Init::weaponSkillTree(Handle<RangedWeaponDataAsset> weapon,
                                                                      RxRef<bool> weaponSkillTreePopupActive) {
    // A weapon counts as a starter when its handle is in the configured starting list. The tree is
    // then applied to the one shared skill tree component, which characterSkillTree uses too, so
    // each call sets up that same component for a new subject.
    const auto& starting = gameConfig->weapons.startingWeapons;
    const bool isStarterWeapon = std::find(starting.begin(), starting.end(), weapon) != starting.end();
    return SkillTreeScreen::Init::applyWeapon(skillTreeScreen_->strict(), events, SkillTreeScreenSession::of(session),
                                              weapon, isStarterWeapon, std::move(weaponSkillTreePopupActive),
                                              gameModesPopup_->campaignSelected);
}

std::shared_ptr<SkillTreeScreen::Init> Screens::Init::characterSkillTree(Handle<CharacterDataAsset> character) {
    return SkillTreeScreen::Init::applyCharacter(skillTreeScreen_->strict(), events,
                                                 SkillTreeScreenSession::of(session), character,
                                                 gameModesPopup_->campaignSelected);
}

std::shared_ptr<CharacterCustomizationScreen::Init> Screens::Init::characterCustomization(
    const CharacterDataAsset::Init& character, bool showSelectButton) {
    // The skin item flag is read once, at this call, and a new runtime part is put over the shared
    // component each time.
    return std::make_shared<CharacterCustomizationScreen::Init>(characterCustomizationScreen_->strict(), events,
                                                                session, gameConfig, character, showSelectButton,
                                                                testAllItems.value());
}

Handle<PartyNotification> Screens::Init::partyNotification() {
    const Handle<PartyNotification> banner = backing->partyNotification();
    // The flag keeps init from running twice on one banner, which would bind its animations again.
    // It is set only when a banner exists, so a call that got none leaves the binding to a later
    // call.
    if (banner.get() && !partyNotificationBound_) {
        partyNotificationBound_ = true;
        banner->init(tracker_);
    }
    return banner;
}

MatchRewardScreen::CounterTexts Screens::Init::counterTexts() const {
    const Handle<TopBar> bar = backing->topBar;
    if (!bar) return {};
    // Filled by position: doublers, soft, hard, research tokens, skin tokens. The handles are all
    // of the same type, so the compiler would not notice a wrong order.
    return {bar->doublersNumber, bar->softText, bar->hardText, bar->researchTokensText, bar->skinTokensText};
}

MatchRewardScreen::CurrencyParticles Screens::Init::currencyParticles() const {
    const ScreensData& data = *screensData;
    // Also positional, in the order soft, hard, doublers, skin tokens, research tokens. The reward
    // screen's factory must have aimed these particles first for their positions to be set.
    return {data.addSoftCurrencyParticle(), data.addHardCurrencyParticle(), data.addDoublersParticle(),
            data.addSkinTokensParticle(), data.addResearchTokensParticle()};
}

std::shared_ptr<MatchRewardScreen::Init> Screens::Init::chestRewards(Option<game::ChestAndCount> chest,
                                                                     const Rewards& rewards) {
    // The shorter overloads lead to the last one: chest and rewards become one element, and that
    // element becomes a sequence of one.
    return chestRewards(RewardsWithMaybeChest{std::move(chest), rewards});
}

std::shared_ptr<MatchRewardScreen::Init> Screens::Init::chestRewards(const RewardsWithMaybeChest& rewards) {
    return chestRewards(ChestRewardScreenArgs{{rewards}});
}

std::shared_ptr<MatchRewardScreen::Init> Screens::Init::chestRewards(const ChestRewardScreenArgs& args) {
    // Starts from what the session says the player owns now, and requires a loaded user. The copy
    // in owned advances through the sequence while the user's own amounts stay untouched.
    const auto& user = *session->gameState()->user();
    IntermediateUserState owned{user.softCurrency, user.hardCurrency, user.skinTokens, user.doublers,
                                user.researchTokens};
    std::vector<MatchRewardScreen::RewardsData> datas;
    for (const auto& element : args.rewards) {
        // Pairs the amount added with the amount owned before it, so that a counter can run from
        // one to the other. The added amount is clamped first, as rewards are unsigned and the
        // step is signed.
        const auto item = [](std::uint32_t added, std::int32_t own) {
            return CurrencyStep::TokenItem{clampedCount(added), own};
        };
        const Rewards& r = element.rewards;
        MatchRewardScreen::RewardsData data;
        if (element.maybeChest) {
            const auto& chest = element.maybeChest.get();
            data.maybeChest = some(MatchRewardScreen::ChestAndCount{chest.chest, chest.count});
        }
        data.soft = item(r.softCurrency, owned.softCurrency);
        data.hard = item(r.hardCurrency, owned.hardCurrency);
        data.doublers = item(r.doublers, owned.doublers);
        data.skinTokens = item(r.skinTokens, owned.skinTokens);
        data.researchTokens = item(r.researchTokens, owned.researchTokens);
        // Must follow the five items above, which need the total from before this element, and
        // must precede the move of data. With 100 soft currency owned and rewards of 50 and 30,
        // the items are 50 on top of 100 and 30 on top of 150, leaving 180.
        owned = owned + data;
        datas.push_back(std::move(data));
    }
    // Fetched before the particles are read, because the first use of the screen is what aims
    // them.
    const auto screen = matchRewardScreen();
    // The Right side selects the plain reward sequence without match results. The false stands
    // where matchRewards passes its doubled flag, so plain rewards are not shown as doubled.
    return std::make_shared<MatchRewardScreen::Init>(
        screen,
        MatchRewardScreen::MatchRewardsDataOrRewardsData{
            Either<MatchRewardScreen::MatchRewardsData, MatchRewardScreen::RewardsDatas>::Right(
                MatchRewardScreen::RewardsDatas{toImmutableList(datas)})},
        counterTexts(), currencyParticles(), false, session->serverGameConfig().mmrRanks, gameConfig, true);
}

std::shared_ptr<MatchRewardScreen::Init> Screens::Init::matchRewards(const MatchRewardScreenArgs& args) {
    GameState& state = *session->gameState();
    // The player's own statistics must be present, as they are dereferenced without a check.
    const MatchResults::PlayerStats& stats = *args.myStats;
    const UpgradableGuid characterGuid(stats.character);
    Handle<CharacterDataAsset> character;
    // Looks up the played character by guid. If the configuration no longer knows it, the first
    // configured character takes its place, so the lines below can use the handle without
    // checking.
    for (const auto& known : cfg->characters)
        if (known.asset->guid == characterGuid) character = known.asset;
    if (!character) character = cfg->characters.front().asset;

    MatchRewardScreen::CharacterStatsData charStats;
    for (const auto& [weapon, xp] : stats.weaponXPs.map) {
        // Each entry holds the weapon, the XP that the game state has for it at this moment and
        // the XP from the match statistics. A weapon with 200 stored and 50 earned is listed with
        // 200 and 50, not with their sum.
        charStats.weaponsWithXps.push_back({weapon, state.upgradableState(UpgradableGuid(weapon)).xp.value, xp});
    }
    charStats.characterLevelFormula = character->levelFormula;
    charStats.researchTokensPerLevelUp = args.researchTokensPerLevelUp;
    // Uses the guid of the character found above rather than the one in the statistics, so after a
    // fallback the XP, skin parts and weapon all belong to the character shown.
    charStats.initialCharacterXP = state.upgradableState(character->guid).xp.value;
    charStats.characterXPtoGive = args.charXPtoGive;
    charStats.characterDataAsset = character;
    const auto parts = state.getSkinParts(*character);
    charStats.items.assign(parts->active.begin(), parts->active.end());
    const auto weapon = state.getStartingWeapon(character->guid);
    // The lookup may fail, in which case the weapon stays none and the screen is still built.
    if (weapon.isRight()) charStats.maybeWeapon = some(weapon.unsafeGetRight());
    charStats.characterName = character->displayName;

    MatchRewardScreen::MatchRewardsData data;
    data.matchCompletedInfo = session->serverGameConfig().matchCompletedInfo;
    // Moved, so charStats must be complete by here and must not be read afterwards.
    data.charStats = std::move(charStats);
    data.matchScore = args.args;
    data.characterXp = args.charXPtoGive;
    data.totalKeysGiven = args.totalKeysGiven;
    data.maybeMmrChange = args.maybeMmrChange;
    // The Left side selects the match results, with the score, character XP, keys and rating
    // change, in contrast to the Right side used by chestRewards.
    return std::make_shared<MatchRewardScreen::Init>(
        matchRewardScreen(),
        MatchRewardScreen::MatchRewardsDataOrRewardsData{
            Either<MatchRewardScreen::MatchRewardsData, MatchRewardScreen::RewardsDatas>::Left(std::move(data))},
        counterTexts(), currencyParticles(), args.isDoubled, session->serverGameConfig().mmrRanks, gameConfig, true);
}

std::string Screens::Init::randomNickname() const {
    // Only one number is drawn, so the generator's next state is dropped.
    const auto [next, number] = Rng::now().nextIntInRangeT(10, 99);
    (void)next;
    const auto& names = gameConfig->startingPlayerNames;
    // Without a configured list of names the base is the word Player, giving for example Player42.
    // The number has two digits in both cases.
    return names.get() ? names->random() + std::to_string(number) : "Player" + std::to_string(number);
}

std::shared_ptr<SelectUsernameScreen::Init> Screens::Init::createSelectUsernameScreen(
    const Option<std::string>& initialName) {
    // Instantiated on every call and not kept, unlike the lazily made screens, so each request
    // gets a fresh component. A random nickname is generated only when no initial name is given.
    const auto screen = backing->selectUsername.instantiate(backing->screensContainer);
    return std::make_shared<SelectUsernameScreen::Init>(screen, gameConfig->maxNicknameLength, events,
                                                        initialName ? initialName.get() : randomNickname());
}

std::shared_ptr<NewGameModeUnlockedScreen::Init> Screens::Init::newGameModeUnlocked(TeamGameMode mode) {
    // Also a new instance for each call, so a screen made for one mode is not reused for another.
    const auto screen = backing->newGameModeUnlocked.instantiate(backing->screensContainer);
    return std::make_shared<NewGameModeUnlockedScreen::Init>(screen, events, mode);
}

std::shared_ptr<ErrorScreen::Init> Screens::Init::initErrorScreen(const std::string& message,
                                                                  const std::string& technical) {
    // Reuses the one error component, made on first use, under a new runtime part that carries
    // this message and its technical text.
    return std::make_shared<ErrorScreen::Init>(errorScreen_->strict(), events, message, technical);
}

} // namespace flow
