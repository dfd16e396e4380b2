/*
 * Checks the skill tree screen without a server: a game state parsed from a sample login reply
 * sits in a reactive value, and edits and session actions are applied to it at once. session()
 * wires the screen to the fixture's members, openWeapon() or openCharacter() builds the Init, and
 * tests then click nodes and read back scene and state. Clicks arrive as events in handled; a
 * RunAction has no effect until runActions() executes it. Tests that need a research answered set
 * onHandled to play menu and server. After a change in place, touch() has to follow if an open
 * screen is to notice it.
 */
#include "../../online/records/login_reply.h"
#include "../support/menu_test.h"
#include "core/json/config.h"
#include "menus/skills/skill_tree_screen.h"
#include "online/records/state/game_state.h"
#include "platform/engine/content/resources.h"
#include "platform/engine/window/screen.h"
#include "progression/data/assets/game_config_asset.h"
#include "progression/data/database/kestrum_db.h"

namespace menus {
namespace {

using Owner = Either<Handle<CharacterDataAsset>, Handle<RangedWeaponDataAsset>>;

TEST(TechnologyDescriptionTest, FillsTheNumberAndPicksTheWording) {
    // Each case holds the template, the value, the plural flag and the expected text. %1 becomes
    // the value wherever it occurs, and %{one|many} takes its second wording when the flag is set.
    // In "%1% and %1%" the closing percent sign is plain text, so 5 gives "5% and 5%".
    const std::vector<std::tuple<std::string, std::string, bool, std::string>> cases{
        {"Heals %1 %{point|points}", "1", false, "Heals 1 point"},
        {"Heals %1 %{point|points}", "3", true, "Heals 3 points"},
        {"No number here.", "7", true, "No number here."},
        {"%1 %{shot|shots} and %{a bounce|bounces}", "2", true, "2 shots and bounces"},
        {"%1 %{shot|shots} and %{a bounce|bounces}", "1", false, "1 shot and a bounce"},
        {"%1% and %1%", "5", true, "5% and 5%"},
    };
    for (const auto& [text, value, plural, expected] : cases) {
        EXPECT_EQ(game::TechnologyIcon::DescriptionTemplate{text}.apply(value, plural), expected) << text;
    }
}

class SkillTreeTest : public testing::MenuTest {
protected:
    SkillTreeTest() {
        KestrumDB::Init();
        const auto login = Config::parseJson(fixtures::loginReply()).rightOrThrow();
        state.setValue(login.get("state", GameState::parser(MMR{1300})));
        // Twenty tokens cover both steps of the cost ladder in session(), 5 + 9 = 14, so tests can
        // research unless they lower the amount.
        state.value()->user()->researchTokens = 20;
    }

    SkillTreeScreenSession session() {
        // The first research costs 5 tokens and the ladder's next step is 9. The first floor is
        // open from Level(0), the second from Level(2). The lambdas capture the fixture, so a
        // screen opened with this session must not outlive it.
        return {
            .gameStateRx = state,
            .technologyCostLadder = {NonEmpty<>::toNonEmpty(ImmutableArray<UnlockCostResearchTokens>{{5}, {9}}).get()},
            .technologyLevelLadder = {NonEmpty<>::toNonEmpty(ImmutableArray<Level>{Level(0), Level(2)}).get()},
            .research = {researchTutorial, activeTutorial},
            .tree = {.techsCanBeAdditive = {false},
                     .techsCanBeAdditiveCampaign = {additiveCampaign},
                     .researchTalentTutorialOpt = researchTutorial,
                     .activeUiTutorialOpt = activeTutorial,
                     .editState =
                         [this](const std::function<void(GameState&)>& edit) {
                             // The edit changes the state object in place, which no subscriber
                             // notices by itself; the touch() after it makes the screen refresh.
                             edit(*state.value());
                             touch();
                         },
                     .queueAction =
                         [this](SessionActionPtr action) {
                             // Applied at once, where a live session would queue it, so a test can
                             // read the result straight after the click. The action is kept as
                             // well, for tests that check what was sent.
                             action->applyOnState(*state.value());
                             queued.push_back(action);
                         }},
            .setTechnologiesNotificationSeen = [this](const UpgradableGuid& guid) { seen.push_back(guid); },
        };
    }

    // A test may open several times over the same scene nodes, one Init after another; the earlier
    // one has to be gone before the next is built.
    std::shared_ptr<SkillTreeScreen::Init> openWeapon(bool starter = true) {
        return SkillTreeScreen::Init::applyWeapon(screen, events, session(), weapon, starter, popupActive, campaign);
    }
    std::shared_ptr<SkillTreeScreen::Init> openCharacter() {
        return SkillTreeScreen::Init::applyCharacter(screen, events, session(), character, campaign);
    }

    /// Tells the subscribers that the state changed in place.
    void touch() {
        // The pointer is copied first, so that setValue is not handed a reference to the very
        // value it replaces.
        const auto current = state.value();
        state.setValue(current);
    }

    // The number is the total XP, as the level formula takes it, not an amount to add. Subscribers
    // are told at the end, so an open screen follows.
    void setXp(const TechnologyFor& owner, std::uint32_t xp) {
        auto& game = *state.value();
        game.updateUpgradableState({owner.upgradableGuid(), XP{xp}, true});
        touch();
    }

    /// The click of a button, as the menu handles it a frame later.
    void clickNode(Handle<SceneNode> node) {
        nextFrame();
        click(node);
    }
    // Walks the whole list and removes nothing, so a second call repeats earlier actions unless
    // handled was cleared in between.
    void runActions() {
        for (const auto& event : handled) {
            if (const auto* run = dynamic_cast<const ScreenEvents::RunAction*>(event.get())) run->action();
        }
    }

    // Finds a button of the weapon's tree only, since it looks the slot up in weaponOwner. The
    // reference returned belongs to the tree and ends with it.
    const SkillTreeButtonData& buttonAt(const SkillTree::Init& tree, std::uint32_t floor, TechRow row) const {
        for (const auto& data : tree.allButtons()) {
            // Compared by address: the button data refers to the slot object inside the weapon's
            // asset, so identity is enough and equal-looking slots cannot be mixed up.
            if (&data.slot.get() == &weaponOwner.technologies().levels[floor][row]) return data;
        }
        throw std::runtime_error("no such button");
    }

    Handle<SkillTreeScreen> screen = open<SkillTreeScreen>("templates/menus/skills/skill_tree_screen");
    Handle<RangedWeaponDataAsset> weapon = Resources::require<RangedWeaponDataAsset>("db/weapons/shotgun");
    Handle<CharacterDataAsset> character = Resources::require<CharacterDataAsset>("db/characters/floe");
    // Built from weapon, so it has to stay declared after it.
    TechnologyFor weaponOwner{Owner::Right(weapon)};
    // The comparer calls no two values equal, so setting the same pointer again still notifies.
    // With ordinary equality touch() would be silent, because editing the object does not change
    // the pointer to it.
    RxRef<std::shared_ptr<GameState>> state{nullptr, [](const auto&, const auto&) { return false; }};
    // campaign is an input that tests flip, while popupActive is written by the screen and read by
    // the tests.
    RxRef<bool> campaign{false}, popupActive{false};
    // Read when session() is called, so a test changes it before opening the screen. Being true
    // against the fixed false of the normal rule, it makes the two rules differ.
    bool additiveCampaign = true;
    RxRef<Option<ResearchTalentTutorial>> researchTutorial{None};
    RxRef<Option<UiTutorial>> activeTutorial{None};
    std::vector<SessionActionPtr> queued;
    std::vector<UpgradableGuid> seen;
};

TEST_F(SkillTreeTest, TechnologyIconsFallBackToTheKindsEntryAndAreEmptyWhenMissing) {
    const auto& loaded = *screen->skillTree->techIcons;
    const auto entry = [&](const char* name) { return *loaded.icons.find(name); };
    // A set with just two kinds, taken from the loaded icons, so that the other kinds are missing
    // from it.
    game::TechnologyIcons icons;
    icons.icons.add("Damage", entry("Damage"));
    icons.icons.add("RangedWeaponImpact", entry("RangedWeaponImpact"));
    const auto of = [](TechnologyType type, game::TechnologyIconTemplate own = {}) {
        Technology technology;
        technology.type = type;
        technology.iconTemplate = std::move(own);
        return technology;
    };
    // Told apart by their wording; none for an empty template.
    const auto wording = [](const game::TechnologyIconTemplate& icon) {
        return icon ? some(icon.get()->description) : Option<std::string>(None);
    };
    // Damage uses its kind's entry even when the technology brings its own template.
    // RangedWeaponImpact prefers its own, here the one of "Range", and falls back to the kind's
    // entry without one. A kind with neither gives an empty icon, not an error.
    const std::vector<std::tuple<Technology, Option<std::string>>> cases{
        {of(TechnologyType::Damage), wording(entry("Damage"))},
        {of(TechnologyType::Damage, entry("Range")), wording(entry("Damage"))},
        {of(TechnologyType::RangedWeaponImpact, entry("Range")), wording(entry("Range"))},
        {of(TechnologyType::RangedWeaponImpact), wording(entry("RangedWeaponImpact"))},
        {of(TechnologyType::MaxAmmo), None},
        {of(TechnologyType::RangedWeaponProjectile), None},
    };
    for (const auto& [technology, expected] : cases) {
        SCOPED_TRACE(toText(technology.type));
        EXPECT_EQ(wording(icons.get(technology)), expected);
    }
}

TEST_F(SkillTreeTest, EachChoiceOfShotOrBlastSaysWhatItDoes) {
    const auto& icons = *screen->skillTree->techIcons;
    int choices = 0;
    for (const auto& owned : KestrumDB::AllOf<GameConfigAsset>().front()->weapons.allWeapons()) {
        const TechnologyFor owner{Owner::Right(owned)};
        for (const auto& row : owner.technologies().levels) {
            // Made anew for each row: two rows may share a wording, two choices within one row may
            // not.
            std::set<std::string> said;
            for (const TechnologySlot* slot : row.slots()) {
                const Technology& technology = slot->technology;
                // Only technologies whose kind names no icon are compared; the others are skipped
                // and not counted.
                if (!technology.meta().iconName.empty()) continue;
                SCOPED_TRACE(format("{0} {1}", owned->displayName, toText(technology.type)));
                ++choices;
                // Its own wording, not the kind's stand-in, and none shared with another choice of the row.
                const auto& icon = icons.get(technology);
                ASSERT_TRUE(icon);
                const std::string text = technology.description(icon.get()->descriptionTemplate());
                EXPECT_NE(text, icons.icons.find(toText(technology.type))->get()->description);
                // insert reports false for a text already in the set, which is how a wording
                // shared within the row is found.
                EXPECT_TRUE(said.insert(text).second) << text;
            }
        }
    }
    // Without this the test would pass if the filter above skipped every slot.
    EXPECT_GT(choices, 0);
}

TEST_F(SkillTreeTest, BuildsOneButtonPerSlotAndASeparatorBetweenFloors) {
    const auto shown = openWeapon();
    const auto& tree = *shown->tree();
    const auto floors = weaponOwner.technologies().levels.size();
    // Three slots per floor, so a weapon with 4 floors gives 12 buttons.
    EXPECT_EQ(tree.allButtons().size(), floors * 3);
    const auto content = screen->skillTree->buttonsParent;
    int separators = 0;
    for (const auto* child : content->node().childPointers()) {
        // The parent holds buttons and separators alike, and may hold inactive nodes, so both the
        // name and the flag are checked.
        if (child->activeSelf() && child->name().starts_with("Separator")) {
            ++separators;
            const auto* rect = RectTransform::of(*child);
            // A separator stands halfway between the first and the last row: with rows at 100 and
            // -100 its y is 0.
            EXPECT_FLOAT_EQ(rect->anchoredPosition().y,
                            (tree.rowToYPos(TechRow::_0) + tree.rowToYPos(TechRow::_2)) / 2);
        }
    }
    EXPECT_EQ(separators, static_cast<int>(floors) - 1);
    const float startX = tree.floorPosX(TechFloor{0});
    // The margin before the first floor is repeated after the last, with one spacing per gap. With
    // a margin of 100, a spacing of 200 and 4 floors the width is 200 + 600 = 800.
    EXPECT_FLOAT_EQ(content->rect().width, startX * 2 + screen->skillTree->spacing * static_cast<float>(floors - 1));
    // Rows run from 0 to 2; a value cast from outside that range is refused rather than given a
    // position.
    EXPECT_THROW(tree.rowToYPos(static_cast<TechRow>(3)), ArgumentOutOfRangeException);

    shown->Dispose();
    // One frame passes before the count, so that nodes whose removal waits for the end of the
    // frame are gone too.
    step();
    int left = 0;
    for (const auto* child : content->node().childPointers()) left += child->activeSelf() ? 1 : 0;
    EXPECT_EQ(left, 0) << "the buttons and separators go with the view";
}

TEST_F(SkillTreeTest, ButtonsFollowTheLevelAndTheRulesWithoutARebuild) {
    setXp(weaponOwner, 0);
    const auto shown = openWeapon();
    const auto& tree = *shown->tree();
    // The second floor needs level 2 of the weapon.
    const auto& upper = buttonAt(tree, 1, TechRow::_2);
    EXPECT_TRUE(upper.button->isLocked());
    EXPECT_EQ(screen->skillTree->levelRequirement->node().activeSelf(), false);
    // Returns the background colour, not the state: isLocked() is true for both locked states and
    // could not show whether their looks differ.
    const auto stateOf = [&] { return upper.button->background->color(); };
    const Color boundedLook = stateOf();
    // Climbs in steps of 10 to the first total that reaches level 2. The bound ends the loop if
    // the formula never gets there, and the assertion after it reports that case.
    std::uint32_t xp = 0;
    while (xp < 1000000 && weaponOwner.levelFormula().apply(XP{xp}).level.level < 2) xp += 10;
    ASSERT_LT(xp, 1000000u);
    setXp(weaponOwner, xp);
    EXPECT_TRUE(upper.button->isLocked());
    EXPECT_EQ(stateOf(), boundedLook) << "both locked states share the locked look";

    // A second slot unlocked: active only where the rule lets a row's technologies act together.
    const auto& slot = weaponOwner.technologies().levels[0].slot2;
    // Unlocked directly in the state and then announced with touch(), so the open tree has to
    // update the button it already built.
    state.value()->unlockTechnology(slot, false);
    touch();
    const auto& second = buttonAt(tree, 0, TechRow::_1);
    EXPECT_FALSE(second.button->isLocked());
    // The rules differ here, false normally and true for the campaign, so a caption names the one
    // in force: the tournament's first, the campaign's once the flag flips.
    EXPECT_FALSE(screen->skillTree->campaignText->node().activeSelf());
    EXPECT_TRUE(screen->skillTree->tournamentText->node().activeSelf());
    campaign.setValue(true);
    EXPECT_TRUE(screen->skillTree->campaignText->node().activeSelf());
    EXPECT_FALSE(screen->skillTree->tournamentText->node().activeSelf());
}

TEST_F(SkillTreeTest, CaptionsStayHiddenWhenBothRulesAgree) {
    // Both rules are now false, so there is no difference to explain. It has to be set before
    // openWeapon() reads it.
    additiveCampaign = false;
    const auto shown = openWeapon();
    for (const bool selected : {false, true}) {
        campaign.setValue(selected);
        EXPECT_FALSE(screen->skillTree->campaignText->node().activeSelf());
        EXPECT_FALSE(screen->skillTree->tournamentText->node().activeSelf());
    }
}

TEST_F(SkillTreeTest, ResearchButtonAndMarkerFollowWhatIsLeftAndAffordable) {
    struct Case {
        std::int32_t tokens;
        bool unlockAll;
        bool buttonShown, dotShown;
    };
    // The first unlock costs 5: exactly that much is enough.
    for (const auto& c : {Case{20, false, true, true}, Case{4, false, true, false}, Case{5, false, true, true},
                          Case{20, true, false, false}}) {
        // No touch() is needed, since the screen is opened afterwards and reads the state as it
        // then is.
        state.value()->user()->researchTokens = c.tokens;
        // These unlocks stay in the fixture's state for good, which is why the case that needs
        // them is the last one.
        if (c.unlockAll) {
            for (const auto& slots : weaponOwner.technologies().levels) {
                for (const auto* slot : slots.slots()) state.value()->unlockTechnology(*slot, false);
            }
        }
        const auto shown = openWeapon();
        EXPECT_EQ(screen->skillTree->buyButton->activeSelf(), c.buttonShown) << c.tokens << c.unlockAll;
        // The marker counts as shown only if its own node is active and its image is active along
        // with its parents. With 4 tokens against a price of 5 the button stays but the marker
        // goes; with nothing left to research both go.
        EXPECT_EQ(
            screen->skillTree->researchDot->node().getComponentInChildren<Image>(true)->node().activeInHierarchy() &&
                screen->skillTree->researchDot->node().activeSelf(),
            c.dotShown)
            << c.tokens << c.unlockAll;
    }
}

TEST_F(SkillTreeTest, LockedButtonsOpenNothingAndUnlockedOnesOpenThePopupThroughTheStream) {
    const auto shown = openWeapon();
    const auto& tree = *shown->tree();
    const auto& locked = buttonAt(tree, 0, TechRow::_2);
    clickNode(Handle<SceneNode>(&locked.button->node()));
    // A locked button pushes an event too. It is the action inside that opens nothing, so it is
    // run before the popup is checked.
    ASSERT_EQ(handled.size(), 1u);
    runActions();
    EXPECT_FALSE(shown->popup()->isActive().value());

    // Drops the locked button's action, so that the next runActions() runs just the new click.
    handled.clear();
    const auto& first = buttonAt(tree, 0, TechRow::_0);
    clickNode(Handle<SceneNode>(&first.button->node()));
    runActions();
    EXPECT_TRUE(shown->popup()->isActive().value());
    EXPECT_TRUE(popupActive.value());
    // The first slot of a row is in effect: active, so neither panel shows.
    EXPECT_FALSE(screen->popup->unlockPanel->activeSelf());
    EXPECT_FALSE(screen->popup->activatePanel->activeSelf());
    // The expected text takes its template from the icon the popup itself shows, so the check
    // holds whatever the wording is.
    EXPECT_EQ(screen->popup->description->text(),
              weaponOwner.technologies().levels[0].slot1.technology.description(
                  screen->popup->skillIcon->activeIcon()->getComponent<game::TechnologyIcon>()->descriptionTemplate()));
}

TEST_F(SkillTreeTest, PopupShowsThePanelsOfEachState) {
    const auto shown = openWeapon();
    auto& popup = *shown->popup();
    const auto& slots = weaponOwner.technologies().levels[1];
    // Points into the weapon's asset at the second slot of the second floor; nothing is copied.
    const TechnologyWithFloor place{TechnologySlotsRef{&slots}, TechRow::_1, TechFloor{1}};
    const auto& icon = *screen->skillTree->techIcons->icons.find("Damage");
    // At most one of the three parts shows per state: the price for a technology still to be
    // researched, the activation for one researched but not in effect, the level text for one out
    // of reach, and none for an active one.
    struct Case {
        SkillTreeButtonState state;
        bool unlock, activate, info;
    };
    for (const auto& c : {Case{SkillTreeButtonState::Unlocked, false, true, false},
                          Case{SkillTreeButtonState::Active, false, false, false},
                          Case{SkillTreeButtonState::Locked, true, false, false},
                          Case{SkillTreeButtonState::LockedLevelBounded, false, false, true}}) {
        // Starts each case from a closed popup. On the first pass nothing is open yet, and close()
        // has to accept that.
        popup.close();
        popup.open(c.state, place, {9}, icon, Level(4), EventAction());
        EXPECT_EQ(screen->popup->unlockPanel->activeSelf(), c.unlock) << toText(c.state);
        EXPECT_EQ(screen->popup->activatePanel->activeSelf(), c.activate) << toText(c.state);
        EXPECT_EQ(screen->popup->infoText->node().activeSelf(), c.info) << toText(c.state);
        // The price is filled in for each state, also where the panel that holds it is hidden.
        EXPECT_EQ(screen->popup->priceTokens->text(), "9");
    }
    // Left over from the last case, the level-bounded one. Levels count from 0 in the data and
    // from 1 on screen, so Level(4) reads as 5.
    EXPECT_EQ(screen->popup->infoText->text(), "Reach level 5");
}

TEST_F(SkillTreeTest, PopupButtonsPushTheirEvents) {
    const auto shown = openWeapon();
    auto& popup = *shown->popup();
    const auto& slots = weaponOwner.technologies().levels[0];
    const TechnologyWithFloor place{TechnologySlotsRef{&slots}, TechRow::_1, TechFloor{0}};
    const auto& icon = *screen->skillTree->techIcons->icons.find("Damage");

    popup.open(SkillTreeButtonState::Unlocked, place, {5}, icon, Level(0), EventAction());
    clickNode(screen->popup->activateButton);
    ASSERT_EQ(handled.size(), 1u);
    const auto* activate = dynamic_cast<const SessionAction::ActivateTechnology*>(handled[0].get());
    ASSERT_NE(activate, nullptr);
    // Compared by address: the event has to name the very slots the popup was opened on. The row
    // then picks one of them.
    EXPECT_EQ(activate->slots.slots, &slots);
    EXPECT_EQ(activate->row, TechRow::_1);
    // The click closes the popup itself, without waiting for the activation to be applied.
    EXPECT_FALSE(popup.isActive().value());

    popup.open(SkillTreeButtonState::Locked, place, {5}, icon, Level(0), EventAction());
    clickNode(screen->popup->unlockButton);
    ASSERT_EQ(handled.size(), 2u);
    const auto* unlock = dynamic_cast<const ScreenEvents::TechnologyAction*>(handled[1].get());
    ASSERT_NE(unlock, nullptr);
    EXPECT_EQ(unlock->technology, place);
    EXPECT_EQ(unlock->type, UpgradableType::StartingWeapon);
    EXPECT_EQ(unlock->upgradable, weaponOwner.upgradableGuid());

    // Each popup is opened alone before its back press, so each true answer belongs to that popup.
    // A true means the press was used up and must not leave the screen as well.
    popup.open(SkillTreeButtonState::Unlocked, place, {5}, icon, Level(0), EventAction());
    EXPECT_TRUE(shown->handleBack());
    EXPECT_FALSE(popup.isActive().value());
    shown->popupUnlockRandom()->open({5});
    EXPECT_TRUE(shown->handleBack());
    EXPECT_FALSE(shown->popupUnlockRandom()->isActive().value());
    EXPECT_FALSE(shown->handleBack()) << "with no popup open the screen controller goes back";
}

TEST_F(SkillTreeTest, ResearchPlaysTheRouletteWithEventsBlockedThenRecordsAndOpensThePopup) {
    const auto shown = openWeapon();
    const auto& tree = *shown->tree();
    const auto& picked = weaponOwner.technologies().levels[2].slot3;
    const std::int32_t tokensBefore = state.value()->user()->researchTokens;
    // The menu pays and asks the server, which picks the third slot of the third floor.
    onHandled = [&](const ScreenEventPtr& event) {
        // Answers inside the push itself: it pays first, as the menu does, then reports the pick,
        // so the roulette is already running when the click returns.
        if (const auto* research = dynamic_cast<const ScreenEvents::UnlockRandomTechnology*>(event.get())) {
            EXPECT_EQ(research->unlockCost.tokens, 5u);
            state.value()->useCurrency(IUnlockCostBase(research->unlockCost));
            research->onSuccess(picked.guid);
        }
    };
    clickNode(screen->skillTree->buyButton);
    // The buy button only pushes a RunAction; running it opens the research popup. The popup's own
    // button pushes the research event directly and needs no such step.
    runActions();
    ASSERT_TRUE(shown->popupUnlockRandom()->isActive().value());
    EXPECT_EQ(screen->popupUnlockRandom->priceTokens->text(), "5");
    clickNode(screen->popupUnlockRandom->unlockButton);
    EXPECT_FALSE(shown->popupUnlockRandom()->isActive().value());
    ASSERT_TRUE(tree.animationPlaying().value());
    EXPECT_FALSE(screen->skillTree->buyButton->activeSelf());

    handled.clear();
    // A new frame is started first, so the refusal can only come from the running roulette and not
    // from an event already taken in this frame.
    nextFrame();
    EXPECT_FALSE(events.push(ScreenEvents::Back::instance)) << "every event waits for the roulette";
    // An upper limit in seconds, both slides plus 12 for the roulette; the loop leaves earlier
    // once the animation ends. With slides of 0.5 it allows 13 seconds, or about 130 steps of 0.1.
    const float total = screen->skillTree->leftSlideDuration.seconds() * 2 + 12;
    for (float t = 0; t < total && tree.animationPlaying().value(); t += 0.1f) step(1, 0.1f);
    ASSERT_FALSE(tree.animationPlaying().value());
    EXPECT_TRUE(screen->skillTree->buyButton->activeSelf());
    EXPECT_EQ(state.value()->technologyStateWoDefaultTechs(picked), TechnologyStateKind::Active);
    EXPECT_EQ(state.value()->user()->researchTokens, tokensBefore - 5);
    // The unlock itself is not queued, since the server made it; the activation of the pick is the
    // one action left to send.
    ASSERT_EQ(queued.size(), 1u);
    const auto* activate = dynamic_cast<const SessionAction::ActivateTechnologyV2*>(queued[0].get());
    ASSERT_NE(activate, nullptr);
    EXPECT_EQ(activate->guid.GUID(), picked.guid.asString());
    EXPECT_FALSE(buttonAt(tree, 2, TechRow::_2).button->isLocked());
    // Equal factors on both axes show that the button is not left squeezed part way through its
    // flip.
    const Vector3 flipped = buttonAt(tree, 2, TechRow::_2).button->rectTransform().localScale();
    EXPECT_EQ(flipped.x, flipped.y) << "the flip ends whole";
    EXPECT_TRUE(shown->popup()->isActive().value()) << "the popup opens on the new technology";
    EXPECT_EQ(screen->skillTree->rootTransform->offsetMin().x, 544) << "the tree slides back";
    nextFrame();
    EXPECT_TRUE(events.push(ScreenEvents::Back::instance));
}

TEST_F(SkillTreeTest, ACancelledResearchRefreshesAndReopensThePopup) {
    const auto shown = openWeapon();
    // Plays a menu whose research did not go through: nothing is paid and no technology is named.
    onHandled = [&](const ScreenEventPtr& event) {
        if (const auto* research = dynamic_cast<const ScreenEvents::UnlockRandomTechnology*>(event.get())) {
            research->onCancel();
        }
    };
    shown->tree()->openUnlockRandomPopup();
    clickNode(screen->popupUnlockRandom->unlockButton);
    // The click closes the popup and the cancel, which arrives within the same click, opens it
    // again, so it is already open here.
    EXPECT_TRUE(shown->popupUnlockRandom()->isActive().value());
    EXPECT_FALSE(shown->tree()->animationPlaying().value());
}

TEST_F(SkillTreeTest, APickOutsideTheTreeSkipsTheFlipAndChangesNothing) {
    const auto shown = openWeapon();
    bool after = false;
    // A random id matches no slot in the tree. The callback must run all the same, or whatever
    // waits for the roulette would hang.
    shown->tree()->playRandomUnlockAnimation(QGuid::random().asString(), [&] { after = true; });
    // At most 400 steps of 0.1, that is 40 seconds, so an animation that never ends fails below
    // instead of looping on.
    for (int i = 0; i < 400 && shown->tree()->animationPlaying().value(); ++i) step(1, 0.1f);
    EXPECT_TRUE(after);
    EXPECT_FALSE(shown->tree()->animationPlaying().value());
    for (const auto& data : shown->tree()->allButtons()) {
        const Vector3 scale = data.button->rectTransform().localScale();
        EXPECT_EQ(scale.x, scale.y) << "no button was flipped";
    }
}

TEST_F(SkillTreeTest, DisposingMidRouletteLetsEventsThroughAndStillRecordsTheUnlock) {
    auto shown = openWeapon();
    const auto& picked = weaponOwner.technologies().levels[1].slot3;
    onHandled = [&](const ScreenEventPtr& event) {
        if (const auto* research = dynamic_cast<const ScreenEvents::UnlockRandomTechnology*>(event.get())) {
            research->onSuccess(picked.guid);
        }
    };
    shown->tree()->openUnlockRandomPopup();
    clickNode(screen->popupUnlockRandom->unlockButton);
    // Just 0.15 seconds pass, so the screen goes away while the roulette is still turning.
    step(3, 0.05f);
    shown.reset();
    step(2);
    nextFrame();
    // The roulette blocks the stream of events, which outlives the screen; had the block not been
    // lifted on disposal, every later event would be refused.
    EXPECT_TRUE(events.push(ScreenEvents::Back::instance));
    // The server had already answered, so the unlock must reach the state even though the
    // animation that normally leads up to it was cut short.
    EXPECT_EQ(state.value()->technologyStateWoDefaultTechs(picked), TechnologyStateKind::Active);
}

TEST_F(SkillTreeTest, ResearchTutorialHighlightIsBuiltOnceAndAdvancesTheTutorial) {
    const auto shown = openWeapon();
    const auto highlight = screen->skillTree->researchTutorial;
    EXPECT_FALSE(highlight->node().activeSelf());
    // A tutorial in another step shows nothing; the highlight reacts to Research alone.
    researchTutorial.setValue(some(ResearchTalentTutorial{ResearchTalentTutorial::State::PickFirstStarterWeapon}));
    EXPECT_FALSE(highlight->node().activeSelf());
    researchTutorial.setValue(some(ResearchTalentTutorial{ResearchTalentTutorial::State::Research}));
    EXPECT_TRUE(highlight->node().activeSelf());
    EXPECT_TRUE(screen->popupUnlockRandom->tutorial->node().activeSelf());
    // The click does two things: it moves the tutorial on to ConfirmResearch at once, and it
    // pushes the action that opens the popup, which runActions() runs below.
    click(Handle<SceneNode>(&highlight->clickReceiver->node()));
    EXPECT_FALSE(highlight->node().activeSelf());
    EXPECT_EQ(activeTutorial.value(),
              some(UiTutorial(ResearchTalentTutorial{ResearchTalentTutorial::State::ConfirmResearch})));
    runActions();
    EXPECT_TRUE(shown->popupUnlockRandom()->isActive().value());

    // The popup's highlight is the research's last step: it unlocks as its button does.
    std::vector<std::string> researched;
    // The research is recorded but not answered, so no roulette starts and the tutorial is all
    // that moves.
    onHandled = [&](const ScreenEventPtr& event) {
        if (dynamic_cast<const ScreenEvents::UnlockRandomTechnology*>(event.get())) researched.push_back("research");
    };
    nextFrame();
    click(Handle<SceneNode>(&screen->popupUnlockRandom->tutorial->clickReceiver->node()));
    EXPECT_EQ(researched.size(), 1u);
    EXPECT_EQ(activeTutorial.value(),
              some(UiTutorial(ResearchTalentTutorial{ResearchTalentTutorial::State::Finished})));
    // By now the first Research value has been used up, so sending it again must not bring the
    // highlight back.
    researchTutorial.setValue(some(ResearchTalentTutorial{ResearchTalentTutorial::State::Research}));
    EXPECT_FALSE(highlight->node().activeSelf()) << "built only at the first Research value";
}

TEST_F(SkillTreeTest, EquipButtonShowsForAStartingWeaponTheCharacterDoesNotCarry) {
    const auto characterGuid = state.value()->user()->characterGuid;
    // carried is the weapon put into the character's hands before opening; None leaves the state
    // as it is.
    struct Case {
        bool starter;
        Option<Handle<RangedWeaponDataAsset>> carried;
        bool shown;
    };
    const auto other = Resources::require<RangedWeaponDataAsset>("db/weapons/pistol");
    for (const auto& c : {Case{false, None, false}, Case{true, some(weapon), false}, Case{true, some(other), true}}) {
        if (c.carried) {
            // Written without touch(), as the screen is opened only afterwards.
            state.value()->setStartingWeapon(characterGuid,
                                             TechnologyFor{Owner::Right(c.carried.get())}.upgradableGuid());
        }
        handled.clear();
        const auto shown = openWeapon(c.starter);
        EXPECT_EQ(screen->equipButton->activeSelf(), c.shown) << c.starter;
        EXPECT_TRUE(screen->weapon->activeSelf());
        EXPECT_FALSE(screen->character->activeSelf());
        EXPECT_EQ(shown->screenType(), GameScreenType::WeaponSkillTree);
        if (c.shown) {
            clickNode(screen->equipButton);
            ASSERT_EQ(handled.size(), 1u);
            // Events are compared through their text, which stands for both the type and what it
            // carries.
            EXPECT_EQ(screenEventText(*handled[0]), screenEventText(ScreenEvents::EquipFromSkillTree(weapon)));
        } else if (!c.starter) {
            // This case runs first, before another open could have added a click handler to the
            // same node.
            EXPECT_FALSE(screen->equipButton->getComponent<UIClickForwarder>()) << "no equip handling";
        }
        clickNode(screen->weaponStats);
        ASSERT_FALSE(handled.empty());
        // Looks at the last event, because with the equip button shown its own event comes before
        // this one.
        EXPECT_EQ(screenEventText(*handled.back()),
                  screenEventText(ScreenEvents::StatsClick(Owner::Right(weapon), true)));
    }
}

// The header carries the armory's own tile, as owned, with the weapon's level: the same look as in the armory.
TEST_F(SkillTreeTest, WeaponHeaderShowsTheArmoryTileAsOwnedWithItsLevel) {
    std::uint32_t xp = 0;
    while (weaponOwner.levelFormula().apply(XP{xp}).level.level < 1) xp += 10;
    setXp(weaponOwner, xp);
    const auto shown = openWeapon(true);
    const ArmoryButton& tile = *screen->weaponItem;
    EXPECT_TRUE(tile.unlocked->activeSelf());
    EXPECT_FALSE(tile.locked->activeSelf());
    EXPECT_EQ(tile.weaponName->text(), weapon->displayName);
    EXPECT_EQ(tile.icon->sprite(), weapon->inventorySprite);
    EXPECT_EQ(tile.weaponBackground->sprite(), tile.weaponBackgroundStarter) << "a starting weapon";
    // Here too the level counts from 0 inside: the loop stops at level 1, which the bar shows as
    // 2.
    EXPECT_EQ(tile.unlockedProgressBar->text().text(), "LVL 2");
}

TEST_F(SkillTreeTest, CharacterTreeShowsTheCharacterAndMarksItsTechnologiesSeenOnLeave) {
    {
        // The screen lives only in this block, so that the check after it sees the scene once the
        // Init is gone.
        const auto shown = openCharacter();
        EXPECT_FALSE(screen->weapon->activeSelf());
        EXPECT_TRUE(screen->character->activeSelf());
        // A character's tree reports the same screen type as a weapon's.
        EXPECT_EQ(shown->screenType(), GameScreenType::WeaponSkillTree);
        EXPECT_EQ(screen->charName->text(), character->displayName);
        ASSERT_TRUE(screen->charDisplay->currentChar().isSome());
        clickNode(screen->charStats);
        ASSERT_EQ(handled.size(), 1u);
        // Leaving, not opening, marks the technologies as seen, and it does so once, under the
        // character's own id.
        shown->onLeave();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0], TechnologyFor{Owner::Left(character)}.upgradableGuid());
    }
    EXPECT_TRUE(screen->charDisplay->currentChar().isNone()) << "the view is cleared with the screen";
}

// A tree wider than its view shows a bar along its foot, so that a cut column reads as one to scroll to; the bar
// measures the visible share and is gone while every column fits.
TEST_F(SkillTreeTest, TheTreeShowsThatItScrollsExactlyWhenColumnsAreCut) {
    // Whether a tree fits depends on the width, so the window is fixed to a size where the
    // weapon's fits and the character's does not.
    Screen::setWindowSize(1920, 1080);
    for (const bool wide : {false, true}) {
        SCOPED_TRACE(wide);
        const auto shown = wide ? openCharacter() : openWeapon();
        step(2);
        const auto& scroll = *screen->skillTree->scrollRect;
        const float view = scroll.viewRect().rect().width, content = scroll.content->rect().width;
        // Checks that premise before the bar: if the trees grow or shrink, the failure shows here
        // with both widths.
        ASSERT_EQ(content > view, wide) << content << " in " << view;
        const auto thumb = scroll.indicator;
        ASSERT_TRUE(thumb);
        EXPECT_EQ(thumb->node().activeSelf(), wide);
        if (wide) {
            // The bar's share of the view equals the view's share of the content: a view of 800
            // over a content of 1000 gives 0.8.
            EXPECT_NEAR(thumb->rect().width / view, view / content, 0.01f);
        }
        // Disposed and given a frame, so that the old columns are gone before the next tree is
        // built under the same parent.
        shown->Dispose();
        step();
    }
}

// The tree opens at its first floor at any width, centred in its view where it is narrower, and the research roulette,
// which slides the header away, leaves every column where it was.
TEST_F(SkillTreeTest, TheTreeOpensAtItsFirstFloorAndStaysPutThroughTheRoulette) {
    // The midpoint of the left and right edges in world space, so rects under different parents
    // can be compared.
    const auto centreX = [](const RectTransform& rect) {
        const auto corners = rect.worldCorners();
        return (corners[0].x + corners[2].x) / 2;
    };
    onHandled = [&](const ScreenEventPtr& event) {
        if (const auto* research = dynamic_cast<const ScreenEvents::UnlockRandomTechnology*>(event.get())) {
            state.value()->useCurrency(IUnlockCostBase(research->unlockCost));
            research->onSuccess(weaponOwner.technologies().levels[1].slot2.guid);
        }
    };
    for (const auto& size : {Vector2(2340, 1080), Vector2(1920, 1080), Vector2(1024, 768)}) {
        SCOPED_TRACE(size.x);
        Screen::setWindowSize(static_cast<int>(size.x), static_cast<int>(size.y));
        // The previous round's action belongs to a disposed screen and must not be run again by
        // runActions().
        handled.clear();
        const auto shown = openWeapon();
        step(2);
        const auto& scroll = *screen->skillTree->scrollRect;
        // A tree that fits is centred; one that does not has its left edge on the view's left
        // edge, which leaves the first floor uncut.
        if (scroll.content->rect().width < scroll.viewRect().rect().width) {
            EXPECT_NEAR(centreX(*scroll.content), centreX(scroll.viewRect()), 1) << "the tree centred in its view";
        } else {
            EXPECT_NEAR(scroll.content->worldCorners()[0].x, scroll.viewRect().worldCorners()[0].x, 1)
                << "the first floor in view";
        }

        const auto& first = buttonAt(*shown->tree(), 0, TechRow::_0).button->rectTransform();
        const float before = centreX(first);
        clickNode(screen->skillTree->buyButton);
        runActions();
        clickNode(screen->popupUnlockRandom->unlockButton);
        ASSERT_TRUE(shown->tree()->animationPlaying().value());
        // Keeps the largest shift seen in any frame. Comparing only the start and the end would
        // miss a column that moved away and came back.
        float furthest = 0;
        // Up to 600 frames of a sixtieth of a second give the roulette 10 seconds; the check after
        // the loop reports one that takes longer.
        for (int frame = 0; frame < 600 && shown->tree()->animationPlaying().value(); ++frame) {
            step(1, 1 / 60.f);
            furthest = std::max(furthest, std::abs(centreX(first) - before));
        }
        EXPECT_FALSE(shown->tree()->animationPlaying().value());
        EXPECT_LT(furthest, 1) << "the first column moved during the roulette";
        shown->Dispose();
        step();
    }
}

// The weapon's two level bars in the header, the panel's and its tile's, are bars of one height at any window size:
// the tile stretches to fill the panel, and its bar stood as a block as tall as a quarter of it.
TEST_F(SkillTreeTest, TheWeaponTilesLevelBarIsAsTallAsThePanelsAtAnySize) {
    // The left edge from bottom to top in world space, which includes any scaling by parents, so
    // the two bars are measured alike.
    const auto heightOf = [](const SceneNode& node) {
        const auto corners = RectTransform::of(node)->worldCorners();
        return corners[1].y - corners[0].y;
    };
    for (const auto& size : {Vector2(800, 600), Vector2(1024, 768), Vector2(1280, 720), Vector2(1920, 1080)}) {
        SCOPED_TRACE(size.x);
        Screen::setWindowSize(static_cast<int>(size.x), static_cast<int>(size.y));
        const auto shown = openWeapon();
        step(2);
        const float panel = heightOf(screen->xpBar->node());
        const float tile = heightOf(screen->weaponItem->unlockedProgressBar->node());
        // A range instead of equality: with the panel's bar at 20, the tile's may be between 10
        // and 25.
        EXPECT_GT(tile, 0.5f * panel);
        EXPECT_LT(tile, 1.25f * panel) << tile << " against " << panel;
        shown->Dispose();
        step();
    }
}

// The technology and research popups stand in the middle of the window, whatever columns the tree shows below them.
TEST_F(SkillTreeTest, ThePopupsStandInTheMiddleOfTheWindow) {
    for (const auto& size : {Vector2(1920, 1080), Vector2(2340, 1080), Vector2(1024, 768)}) {
        SCOPED_TRACE(size.x);
        Screen::setWindowSize(static_cast<int>(size.x), static_cast<int>(size.y));
        const auto shown = openWeapon();
        for (const auto& popup :
             {Handle<SceneNode>(&screen->popup->node()), Handle<SceneNode>(&screen->popupUnlockRandom->node())}) {
            // Activated directly instead of through open(), as only the layout matters here. Each
            // popup is hidden again before the other is measured.
            popup->setActive(true);
            step();
            const auto corners = popup->find("Panel")->getComponent<RectTransform>()->worldCorners();
            // The horizontal centre is compared: a window 1920 wide puts it at 960, give or take
            // 1.
            EXPECT_NEAR((corners[0].x + corners[2].x) / 2, size.x / 2, 1) << popup->name();
            popup->setActive(false);
        }
        shown->Dispose();
        step();
    }
}

TEST_F(SkillTreeTest, ButtonLooksAndIcons) {
    const auto shown = openWeapon();
    auto& button = *buttonAt(*shown->tree(), 0, TechRow::_0).button;
    const auto icon = screen->skillTree->techIcons->icons.find("Range")->get();
    button.setSkin(some(std::string("12%")), icon);
    // The second call has to replace the icon made by the first. The step lets the old node go
    // before the active children are counted, and one must remain.
    button.setSkin(None, icon);
    step();
    int icons = 0;
    for (const auto* child : button.iconParent().node().childPointers()) icons += child->activeSelf() ? 1 : 0;
    EXPECT_EQ(icons, 1);
    EXPECT_FALSE(button.textPanel().activeSelf());
    EXPECT_EQ(button.text->text(), "12%") << "no number leaves the text as it was";

    button.setState(SkillTreeButtonState::Unlocked);
    EXPECT_TRUE(button.activeIcon()->activeSelf());
    EXPECT_FALSE(button.questionMark->node().activeSelf());
    // Gives the button the locked look for the roulette without touching its state, so code that
    // asks isLocked() meanwhile still gets the real answer.
    button.setStateForAnimation(true);
    EXPECT_FALSE(button.isLocked()) << "the roulette's look leaves the state";
    EXPECT_FALSE(button.activeIcon()->activeSelf());
    EXPECT_TRUE(button.questionMark->node().activeSelf());
    EXPECT_FALSE(button.textPanelParent().activeSelf());
    EXPECT_EQ(button.background->color(), button.stateLockedPick.backgroundColor);
    // A value outside the enum is refused with an exception rather than drawn in some default
    // look.
    EXPECT_THROW(button.setState(static_cast<SkillTreeButtonState>(7)), ArgumentOutOfRangeException);
}

} // namespace
} // namespace menus
