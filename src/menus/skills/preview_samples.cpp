/*
 * Builds made-up player states and sessions so that the skill tree screen and the unlock popup can
 * be shown in the menus preview without a logged-in player. A sample function loads its assets,
 * wraps a parsed game state in a reactive reference, creates the screen or popup on the given root
 * and then opens what the variant asks for. The game state object is shared between the session
 * and its edit function, so edits show up through that one reference. Created objects are handed
 * to `preview.keep`, which holds them after the function returns.
 */
#include "core/json/config.h"
#include "menus/framework/menus_preview.h"
#include "menus/skills/registration.h"
#include "menus/skills/skill_tree_screen.h"
#include "menus/skills/unlock_popup.h"
#include "platform/engine/content/resources.h"
#include "progression/data/database/kestrum_db.h"

namespace menus {
namespace {

/// A player with a few of the owner's technologies and some experience on it.
std::shared_ptr<GameState> sampleState(const TechnologyFor& owner, std::uint32_t xp) {
    // Doubled braces are literal braces for `format`; only `{0}` and `{1}` are filled in. The
    // owner's guid goes in twice, as the player's character and as the one upgradable, which also
    // receives the experience. A brace added to this text has to be doubled as well.
    const auto json = format(R"({{"state": {{
        "user": {{"nickname": "Kestrel", "softCurrency": 1200, "hardCurrency": 40, "availableAdSpins": 0,
                 "skinTokens": 5, "researchTokens": 12, "character": "{0}",
                 "chestKeys": {{"poolKeys": 0, "spinKeys": 0, "lastChestKeysChange": 0}}, "nextOffersRefresh": 0,
                 "dailyQuestRefresh": 0, "doublers": 0, "dailyQuests": {{"e": [null, 0, 0], "m": [null, 0, 0], "h": [null, 0, 0]}}, "tutorialsPassed": 0,
                 "claimedRewards": [], "mmr": 1000, "expandedStorageLevel": 0, "campaignStage": 0}},
        "upgradables": [{{"guid": "{0}", "xp": {1}, "unlocked": true}}],
        "technologies": [], "selectedStartingWeapons": {{}}, "skinParts": {{}}}}}})",
                             owner.upgradableGuid().asString(), xp);
    // Text that does not parse as JSON throws here, so a mistake in the sample shows at once.
    const auto root = Config::parseJson(json).rightOrThrow();
    auto state = root.get("state", GameState::parser(MMR{1000}));
    // The second slot of the first floors unlocked, the first of them active.
    const auto& floors = owner.technologies().levels;
    // The size check lets a tree with fewer than two floors through. The second argument is true
    // for floor 0 only, so floor 1 gets an unlocked but inactive technology.
    for (std::size_t floor = 0; floor < floors.size() && floor < 2; ++floor) {
        state->unlockTechnology(floors[floor].slot2, floor == 0);
    }
    return state;
}

SkillTreeScreenSession sampleSession(RxRef<std::shared_ptr<GameState>> state) {
    // The ladders are built from lists that must not be empty, since `get` is called on the result
    // of `toNonEmpty`. The tutorial values are all none, so no tutorial is under way in the
    // preview.
    return {
        .gameStateRx = state,
        .technologyCostLadder =
            {NonEmpty<>::toNonEmpty(ImmutableArray<UnlockCostResearchTokens>{{5}, {8}, {12}}).get()},
        .technologyLevelLadder =
            {NonEmpty<>::toNonEmpty(ImmutableArray<Level>{Level(0), Level(1), Level(3), Level(5), Level(8)}).get()},
        .research = {RxVal<Option<ResearchTalentTutorial>>::constant(None), RxRef<Option<UiTutorial>>(None)},
        .tree = {.techsCanBeAdditive = {false},
                 .techsCanBeAdditiveCampaign = {true},
                 .researchTalentTutorialOpt = RxVal<Option<ResearchTalentTutorial>>::constant(None),
                 .activeUiTutorialOpt = RxRef<Option<UiTutorial>>(None),
                 .editState =
                     [state](const std::function<void(GameState&)>& edit) {
                         // The edit changes the state object in place, and the same pointer is
                         // then written back to announce it. That works together with the
                         // comparison given where the reference is created, which never finds two
                         // values equal.
                         const auto current = state.value();
                         edit(*current);
                         state.setValue(current);
                     },
                 .queueAction = [](SessionActionPtr) {}},
        .setTechnologiesNotificationSeen = nullptr,
    };
}

/// Variants: "character", "popup" (an unlocked technology), "level" (a floor not reached), "research" (the research
/// popup), "roulette" (the research animation under way), "tournament"; the weapon's tree by default.
void skillTreeSample(Handle<SceneNode> root, const std::string& variant, MenusPreview& preview) {
    KestrumDB::Init();
    const auto screenComponent = root->getComponent<SkillTreeScreen>();
    const bool character = variant == "character";
    const auto weapon = Resources::require<RangedWeaponDataAsset>("db/weapons/shotgun");
    const auto hero = Resources::require<CharacterDataAsset>("db/characters/floe");
    // The owner is one of two kinds: a character on the left side, a weapon on the right. The same
    // choice decides below between `applyCharacter` and `applyWeapon`.
    const TechnologyFor owner =
        character ? TechnologyFor{Either<Handle<CharacterDataAsset>, Handle<RangedWeaponDataAsset>>::Left(hero)}
                  : TechnologyFor{Either<Handle<CharacterDataAsset>, Handle<RangedWeaponDataAsset>>::Right(weapon)};
    // The comparison always answers false, so writing back the same pointer after an edit still
    // counts as a change. With a plain pointer comparison the old and new values would be equal.
    const RxRef<std::shared_ptr<GameState>> state(sampleState(owner, 420),
                                                  [](const auto&, const auto&) { return false; });
    const RxRef<bool> campaign(variant != "tournament");
    std::shared_ptr<SkillTreeScreen::Init> screen =
        character ? SkillTreeScreen::Init::applyCharacter(screenComponent, preview.events, sampleSession(state), hero,
                                                          campaign)
                  : SkillTreeScreen::Init::applyWeapon(screenComponent, preview.events, sampleSession(state), weapon,
                                                       true, RxRef<bool>(false), campaign);
    // The screen is a local here, so the preview has to share its ownership for it to live on
    // after this function.
    preview.keep.push_back(screen);
    preview.keep.push_back(std::make_shared<RxRef<bool>>(campaign));
    const auto& buttons = screen->tree()->allButtons();
    // Looks a button up by the address of its technology slot, not by equal contents. This relies
    // on the buttons referring to the slots inside the owner's own tree. When none matches, the
    // first button is returned, so the tree must have at least one.
    const auto buttonIn = [&](std::uint32_t floor, TechRow row) {
        for (const auto& data : buttons) {
            if (&data.slot.get() == &owner.technologies().levels[floor][row]) return data;
        }
        return buttons.front();
    };
    if (variant == "popup") buttonIn(0, TechRow::_1).openPopup();
    // Opens the popup directly with a hand-made locked state, without going through a button, so
    // the look does not depend on the sample's experience. The floor is given as an index: in a
    // tree of five floors the last one is 4. The icon named here must exist in the tree's icon
    // set, as the result of `find` is dereferenced unchecked.
    if (variant == "level") {
        const auto& slots = owner.technologies().levels.back();
        screen->popup()->open(SkillTreeButtonState::LockedLevelBounded,
                              {TechnologySlotsRef{&slots}, TechRow::_2,
                               TechFloor{static_cast<std::uint32_t>(owner.technologies().levels.size() - 1)}},
                              {8}, *screenComponent->skillTree->techIcons->icons.find("ProjectileSize"), Level(7),
                              EventAction());
    }
    // The popup is opened directly with a cost of 5, the same number as the first step of the cost
    // ladder in `sampleSession`.
    if (variant == "research") screen->popupUnlockRandom()->open({5});
    if (variant == "roulette") {
        // The animation gets a fixed slot, the third of the last floor, and a completion callback
        // that does nothing.
        const auto& last = owner.technologies().levels.back();
        screen->tree()->playRandomUnlockAnimation(last.slot3.guid.asString(), [] {});
    }
}

/// Variants: "character" (a coin price), "equip", "offer" (coins for gems, at a discount), "sprite" (an icon and a
/// label for gems, with the information button), "text"; a weapon for coins by default.
void unlockPopupSample(Handle<SceneNode> root, const std::string& variant, MenusPreview& preview) {
    KestrumDB::Init();
    const auto weapon = Resources::require<RangedWeaponDataAsset>("db/weapons/rocket_launcher");
    const auto hero = Resources::require<CharacterDataAsset>("db/characters/marlo");
    // The weapon owns the sample state in every variant, including the one that offers the
    // character; it is needed only to build the state.
    const TechnologyFor owner{Either<Handle<CharacterDataAsset>, Handle<RangedWeaponDataAsset>>::Right(weapon)};
    const RxRef<std::shared_ptr<GameState>> state(sampleState(owner, 0),
                                                  [](const auto&, const auto&) { return false; });
    const EventAction nothing([] {});
    using Config = UnlockPopup::UnlockPopupConfig;
    // The variant picks a `Config` constructor, and the arguments decide what the popup offers: a
    // weapon with a cost is a purchase, a weapon without one is the equip case. An unknown variant
    // name falls through to the weapon for 900 coins.
    const Config config =
        variant == "character" ? Config(hero, UnlockCostSoft{1500}, nothing)
        : variant == "equip"   ? Config(weapon, nothing)
        : variant == "offer"
            ? Config(ConcreteShopOffer{SoftCurrencyOffer{500, UnlockCostHard{50}, Discount{20}}}, nothing, None)
        : variant == "sprite"
            ? Config(some(Resources::require<Sprite>("art/icons/chests/gold")), "Bigger chest storage",
                     UnlockCostHard{40}, nothing, false, some(std::string("Holds 5 more keys.")))
        : variant == "text" ? Config(None, "Skip the wait", UnlockCostHard{10}, nothing, true, None)
                            : Config(weapon, UnlockCostSoft{900}, nothing);
    const UnlockPopupSession session{state, RxVal<Option<BuyStartingWeaponTutorial>>::constant(None),
                                     RxRef<Option<UiTutorial>>(None)};
    // The popup object has no other owner, so it lives as long as the preview keeps it.
    preview.keep.push_back(std::make_shared<UnlockPopup::Init>(
        root->getComponent<UnlockPopup>(), *GameConfigAsset::instance(), config, session, preview.events, nothing));
}

} // namespace

void addSkillSamples() {
    // The path names the template, and the function receives its root node. That root must carry
    // the component the function asks for, because the result of `getComponent` is used without a
    // check.
    MenusPreview::addSample("templates/menus/skills/skill_tree_screen", skillTreeSample);
    MenusPreview::addSample("templates/menus/skills/unlock_popup", unlockPopupSample);
}

} // namespace menus
