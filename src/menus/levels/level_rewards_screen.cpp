/*
 * Builds the level rewards track: a progress bar, a mark for each level up to the highest reward,
 * and a card for each level that has one. Everything that changes hangs on two values mapped from
 * the game state, the campaign stage and the claimed rewards, so bar, marks and cards follow the
 * game without being rebuilt. Clicking a card pushes a collect event; the card turns to its
 * collected look only when the claimed set contains its reward. The constructor lays out the
 * track, and `onEnter` scrolls it to the level that matters now.
 */
#include "menus/levels/level_rewards_screen.h"

#include "game/character/animations/skin_items.h"
#include "reactive/values/rx_val_ops.h"
#include "toolkit/nodes/ui_exts.h"

namespace menus {
namespace {

using Reward = LevelRewardType;

// Merges several lambdas into one visitor for `std::visit`, and the deduction guide below spares
// callers from naming the lambda types. Since `std::visit` needs an overload for every
// alternative, a new kind of reward does not compile until both visits in the card's constructor
// handle it.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// Returns null when the configuration has no character with this id. Both callers allow for that:
// the title falls back to "Hero" and the picture is left unset.
Handle<CharacterDataAsset> characterWithGuid(const GameConfigAsset& config, const UpgradableGuid& guid) {
    for (const auto& character : config.charactersData.characters) {
        if (character->guid == guid) return character;
    }
    return nullptr;
}

void place(SceneComponent& copy, float x, float y) { RectTransform::ensureOn(copy.node()).setAnchoredPosition({x, y}); }

} // namespace

// Visits the reward twice, first for the title and then for the panel that shows it. The
// subscription goes to the caller's tracker, so the card lives on until that tracker is disposed
// rather than ending by itself.
LevelRewardsItem::Init::Init(Handle<LevelRewardsItem> backing, IDisposableTracker& tracker, LevelReward reward,
                             RxVal<LevelAndClaimed> levelAndClaimed, const GameConfigAsset& gameConfig)
    : levelReward(std::move(reward)), rt(&RectTransform::ensureOn(backing->node())) {
    auto& card = *backing;
    card.header->setText(std::visit(Overloaded{[](const Reward::SoftCurrency&) { return std::string("Gold"); },
                                               [](const Reward::ResearchTokens&) { return std::string("Vials"); },
                                               [](const Reward::SkinTokens&) { return std::string("T-Shirts"); },
                                               [](const Reward::HardCurrency&) { return std::string("Gems"); },
                                               [](const Reward::Doublers&) { return std::string("Boosters"); },
                                               [](const Reward::StarterWeapon&) { return std::string("Weapon"); },
                                               [&](const Reward::Character& character) {
                                                   const auto found = characterWithGuid(gameConfig, character.id);
                                                   return found ? found->displayName : std::string("Hero");
                                               }},
                                    levelReward.reward.value));

    // Captures its own copy of the reward, so it does not refer back to this object. For a reward
    // at level 5, stage 4 shows `needsLevel`; from stage 5 on it is `canCollect`, or `collected`
    // once its id is claimed. The level is tested first, so a claimed id cannot show as collected
    // below its level.
    levelAndClaimed.subscribe(tracker, [backing, reward = levelReward](const LevelAndClaimed& now) {
        if (now.level.level < reward.level.level) {
            SceneNodeStateExts::apply(backing->needsLevel);
        } else if (now.claimed.contains(reward.id)) {
            SceneNodeStateExts::apply(backing->collected);
        } else {
            SceneNodeStateExts::apply(backing->canCollect);
        }
    });
    onClickCollect = UIExts::uiClick(card.collectButton);

    // All three panels are switched off first because the visit below only ever switches on the
    // one that fits the reward, whatever state the template was saved in.
    card.iconAndNumberPanel->setActive(false);
    card.characterDisplay->node().setActive(false);
    card.starterWeaponPanel->setActive(false);
    const auto iconAndNumber = [&](Handle<Sprite> icon, std::uint32_t amount) {
        card.iconAndNumberPanel->setActive(true);
        card.icon->setSprite(icon);
        card.number->setText(toText(amount));
    };
    std::visit(
        Overloaded{[&](const Reward::SoftCurrency& r) { iconAndNumber(gameConfig.softCurrencyIcon, r.amount); },
                   [&](const Reward::ResearchTokens& r) { iconAndNumber(gameConfig.researchTokenIcon, r.amount); },
                   [&](const Reward::SkinTokens& r) { iconAndNumber(gameConfig.skinTokenIcon, r.amount); },
                   [&](const Reward::HardCurrency& r) { iconAndNumber(gameConfig.hardCurrencyIcon, r.amount); },
                   [&](const Reward::Doublers& r) { iconAndNumber(gameConfig.doublersIcon, r.amount); },
                   [&](const Reward::Character& r) {
                       card.characterDisplay->node().setActive(true);
                       const auto character = characterWithGuid(gameConfig, r.id);
                       // The display is already on at this point; an unknown character, or one
                       // without a binding or an animation entry, leaves it without a skin being
                       // set rather than failing.
                       if (!character) return;
                       const auto binding = character->animationsBindingTemplate.get();
                       const auto& configs = CharacterAnimationsBinding::CharacterAnimationConfig::db();
                       const auto* config = configs.find(character);
                       if (!binding || !config) return;
                       const auto defaults = config->defaultPartsOfMissingTypes({});
                       card.characterDisplay->setSkinFull(*binding, defaults, {});
                   },
                   [&](const Reward::StarterWeapon& r) {
                       card.starterWeaponPanel->setActive(true);
                       // If no starting weapon has this id, the panel stays visible with the
                       // sprite it got from the template.
                       for (const auto& weapon : gameConfig.weapons.startingWeapons) {
                           if (weapon->guid == r.id) card.starterWeapon->setSprite(weapon->inventorySprite);
                       }
                   }},
        levelReward.reward.value);
}

// Picks out the parts of the logged-in session that the screen uses, so the screen depends on
// these values alone and not on the whole session.
LevelRewardsSession LevelRewardsSession::of(const LoggedInSession& session) {
    return {session.gameStateRx(), session.serverGameConfig().gameProgress.levelRewards, session.nextLevelRewardAt,
            session.levelRewardCharacterTutorialOpt, session.activeUiTutorialOpt};
}

// The order of the steps counts: the stage and the claimed set must exist before the marks and
// cards subscribe to them, and the cards must exist before the tutorial highlight can attach
// itself to the first one.
LevelRewardsScreen::Init::Init(Handle<LevelRewardsScreen> backing, IDisposableTracker& tracker,
                               LevelRewardsSession session, EventStream events, const GameConfigAsset& gameConfig,
                               RxVal<bool> popupActive)
    : GameScreen(backing, GameScreenType::LevelRewards),
      tracker_(tracker),
      session_(std::move(session)),
      events_(std::move(events)),
      popupActive_(std::move(popupActive)) {
    auto& screen = *backing;
    claimedRewards_ =
        session_.gameStateRx.map([](const std::shared_ptr<GameState>& state) { return state->user()->claimedRewards; });

    std::uint32_t highest = 0;
    for (const auto& reward : session_.rewards) highest = std::max(highest, reward.level.level);
    // One level beyond the highest reward. With rewards at levels 3 and 7, `last` is 8, the track
    // is 9 spacings wide and the loop below runs from 1 to 7. With no rewards `last` is 1, so the
    // track is 2 spacings wide and the loop does not run.
    const std::uint32_t last = (session_.rewards.empty() ? 0 : highest) + 1;
    const float width = screen.spacingPerLevel * static_cast<float>(last + 1);
    // The margin is added at both ends here, while the bar's panel below gets the plain width and
    // is only moved in by one margin.
    screen.itemsParent->setSizeWithCurrentAnchors(Axis::Horizontal, width + 2 * screen.margin);

    campaignStage_ = session_.gameStateRx.map(
        [](const std::shared_ptr<GameState>& state) { return Level(state->user()->campaignStage.s); });
    screen.levelsBarPanel->setInsetAndSizeFromParentEdge(Edge::Left, screen.margin, width);
    // The bar starts at 0 because its panel is already inset by the margin. Its right end thus
    // falls on the same x that `xPos` with margin gives for the current stage.
    campaignStage_.subscribe(tracker_, [backing](Level stage) {
        RectTransform::ensureOn(backing->levelsBar->node())
            .setInsetAndSizeFromParentEdge(Edge::Left, 0,
                                           backing->spacingPerLevel * static_cast<float>(stage.oneBased()));
    });

    // Joined into one value so that a card has a single subscription and looks at its state again
    // when either the stage or the claimed set changes.
    const auto levelAndClaimed =
        RxValOps::zip(campaignStage_, claimedRewards_, [](Level level, const ImmutableHashSet<std::int16_t>& claimed) {
            return LevelAndClaimed{level, claimed};
        });

    // One reward a level: the first one listed wins.
    std::map<std::uint32_t, LevelReward> byLevel;
    for (const auto& reward : session_.rewards) byLevel.try_emplace(reward.level.level, reward);

    // Heights come from the templates as they are placed in the scene; the copies differ from them
    // only in x.
    const float splitterY = screen.levelSplitterFat->rectTransform().anchoredPosition().y;
    const float labelY = screen.levelLabel->rectTransform().anchoredPosition().y;
    const float cardY = RectTransform::ensureOn(screen.levelRewardsItem->node()).anchoredPosition().y;
    const auto parent = Handle<SceneNode>(&screen.itemsParent->node());
    // Ascending order matters: it makes `cards_` sorted by level, and the tutorial further down
    // relies on the first card being the lowest one.
    for (std::uint32_t k = 1; k < last; ++k) {
        const auto reward = byLevel.find(k);
        const bool hasReward = reward != byLevel.end();
        const float x = xPos(Level(k), true);
        const auto splitter = instantiate(hasReward ? screen.levelSplitterFat : screen.levelSplitterSlim, parent);
        splitter->node().setActive(true);
        place(*splitter, x, splitterY);
        campaignStage_.subscribe(tracker_, [splitter, k, backing](Level stage) {
            // Strictly below the stage: at stage 5 the marks 1 to 4 are filled and mark 5 is not.
            splitter->setColor(k < stage.level ? backing->splitterColorFilled : backing->splitterColorNotFilled);
        });
        // A level without a reward ends here with just its slim mark, without label or card.
        if (!hasReward) continue;
        const auto label = instantiate(screen.levelLabel, parent);
        label->node().setActive(true);
        place(*label, x, labelY);
        label->setText(toText(k));

        const auto cardView = instantiate(screen.levelRewardsItem, parent);
        // Named by its level, as the label under it reads: a press by name then tells the cards apart.
        cardView->node().setName("Level" + toText(k));
        cardView->node().setActive(true);
        const auto card =
            std::make_shared<LevelRewardsItem::Init>(cardView, tracker_, reward->second, levelAndClaimed, gameConfig);
        cards_.push_back(card);
        card->rt->setAnchoredPosition({x, cardY});
        // A card is spent only by a push that the menu took; a refused one may be clicked again.
        auto clicked = std::make_shared<bool>(false);
        // The flag is shared through a pointer because the handler is stored as a constant copy of
        // its captures; it starts out false for each card, so one card's click does not block
        // another.
        card->onClickCollect.subscribe(tracker_, [events = events_, clicked, levelReward = reward->second](Unit) {
            if (*clicked) return;
            *clicked = events.push(makeEvent<ScreenEvents::CollectLevelReward>(levelReward));
        });
    }

    // The templates are hidden once the last copy has been made. Each copy is activated
    // explicitly, so it shows even if its template was saved inactive.
    screen.levelSplitterFat->node().setActive(false);
    screen.levelSplitterSlim->node().setActive(false);
    screen.levelLabel->node().setActive(false);
    screen.levelRewardsItem->node().setActive(false);
    screen.claimCharacterRewardTutorial->node().setActive(false);

    // Without a card there is nothing to point at; the option then stays empty and the tutorial
    // subscription below returns early each time.
    if (!cards_.empty()) {
        const auto& first = cards_.front();
        // Carries the same collect event as a click on the first card, so the tutorial claims
        // exactly the reward it highlights.
        const auto highlight = std::make_shared<UiTutorialClickButton::Init>(
            screen.claimCharacterRewardTutorial,
            Either<ScreenEventPtr, std::function<void()>>::Left(
                makeEvent<ScreenEvents::CollectLevelReward>(first->levelReward)),
            tracker_, events_);
        // Made a child of the card so that it sits on the card and moves with it.
        screen.claimCharacterRewardTutorial->transform().setParent(first->rt.get(), false);
        // Scrolling is off while the highlight is active, so the player cannot drag the
        // highlighted card out of view, and comes back when it ends.
        highlight->isActive.subscribe(tracker_, [backing](bool active) { backing->scrollRect->setEnabled(!active); });
        claimFirstRewardTutorialOpt_ =
            some(Tpl<std::shared_ptr<UiTutorialClickButton::Init>, LevelReward>{highlight, first->levelReward});
    }

    session_.levelRewardCharacterTutorialOpt.subscribe(
        tracker_, [highlight = claimFirstRewardTutorialOpt_.map([](const auto& pair) { return pair._1; }),
                   &tracker = tracker_, active = session_.activeUiTutorialOpt](
                      const Option<LevelRewardCharacterTutorial>& tutorial, const SubscriptionPtr& subscription) {
            // Other tutorial states leave the subscription in place, so the highlight can still
            // appear when the state changes to `ClaimLevelReward` while the screen exists.
            if (tutorial.isNone() || tutorial.get().state != LevelRewardCharacterTutorial::State::ClaimLevelReward ||
                highlight.isNone()) {
                return;
            }
            // Ended before the highlight is shown: the tutorial appears at most once for each
            // screen, and later changes of its state do not bring it up again.
            subscription->unsubscribe();
            highlight.get()->show();
            // Closing the highlight is what moves the tutorial on to `Finished`; one event is
            // enough, so this subscription does not stay.
            highlight.get()->onClose().subscribeForOneEvent(tracker, [active](Unit) {
                active.setValue(
                    some(UiTutorial(LevelRewardCharacterTutorial{LevelRewardCharacterTutorial::State::Finished})));
            });
        });
}

// Two origins are in use: with the margin, x is measured from the edge of the scrolled content,
// without it from the start of the bar. With a spacing of 100, a margin of 40 and a one-based
// level of 3, that is 340 or 300.
float LevelRewardsScreen::Init::xPos(Level level, bool withMargin) const {
    const float x = backing->spacingPerLevel * static_cast<float>(level.oneBased());
    return withMargin ? backing->margin + x : x;
}

void LevelRewardsScreen::Init::onEnter() {
    GameScreen::onEnter();
    const auto next = session_.nextLevelRewardAt.value();
    // With no next reward there is no target, and the scroll position stays as it was.
    if (next.isNone()) return;
    const Level stage = campaignStage_.value();
    // The lower of the two levels. At stage 4 with the next reward at 6 the view goes to 4; at
    // stage 8 with a reward still waiting at 6 it goes back to 6.
    const Level target = stage.level < next.get().level ? stage : next.get();
    auto& content = *backing->scrollRect->content;
    // Half of this width puts the target in the middle: in a view 800 wide, a target at x 1000
    // moves the content to -600, and so appears at 400.
    const float viewWidth = backing->scrollRect->viewRect().rect().width;
    // From the viewport's left edge, where the track is anchored; its local origin is the viewport's pivot.
    content.setAnchoredPosition({viewWidth / 2 - xPos(target, true), content.anchoredPosition().y});
}

// Marks are added when needed and hidden rather than destroyed, so they are reused. After
// `setLevel(3)` and then `setLevel(1)` three copies exist and one is active; 0 hides them all. The
// template is only copied and is not counted as a mark.
void LevelIndicator::setLevel(std::uint32_t value) {
    while (marks_.size() < value) {
        const auto copy = instantiate(levelTemplate, levelTemplate->parent());
        marks_.push_back(copy);
    }
    for (std::size_t i = 0; i < marks_.size(); ++i) marks_[i]->setActive(i < value);
}

} // namespace menus
