/*
 * Builds sample reward data and opens the reward screen with it inside the menus preview. The
 * variant name travels from the preview's callback through open to data, which returns either a
 * match result or a list with one rewards entry. For a variant other than the match, a top bar is
 * created first, because its counter texts become the landing targets of the flying tokens. The
 * screen's Init is then built from data, texts and particles, entered, and handed to the preview
 * to keep. The "held" variant adds a per-frame check that stops the game time.
 */
#include "menus/rewards/reward_screen_preview.h"

#include "menus/framework/menus_preview.h"
#include "platform/engine/content/resources.h"
#include "platform/engine/loop/time.h"
#include "progression/data/database/kestrum_db.h"
#include "toolkit/async/async.h"

namespace menus::RewardScreenSamples {
namespace {

using Screen = MatchRewardScreen;

// Callers such as matchData dereference the result at once, so a path given here has to name an
// existing database entry of type T.
template <class T>
Handle<T> asset(std::string_view path) {
    return game::KestrumDB::findByPath(path).as<T>();
}

// The scores in matchData fall between these thresholds: 380 is past the major one at 300, 520
// past the major one at 500, and neither reaches 600, so the last level stays open.
MatchRewards scoreTable() {
    // Two minor thresholds below the first box, then two boxes with one level each.
    const auto at = [](std::uint32_t score, std::uint32_t keys, bool major) {
        return MatchRewards::Table::value_type{MatchScore{score}, MatchReward{ChestKeys{keys}, major}};
    };
    return MatchRewards(MatchRewards::Table{at(100, 1, false), at(200, 1, false), at(300, 2, true), at(400, 1, false),
                                            at(500, 3, true), at(600, 1, false)},
                        ChestKeys{1});
}

Screen::MatchRewardsData matchData() {
    Screen::MatchRewardsData data;
    data.matchCompletedInfo = scoreTable();
    auto& stats = data.charStats;
    stats.characterDataAsset = asset<game::CharacterDataAsset>("db/characters/marlo");
    stats.characterName = stats.characterDataAsset->displayName;
    stats.characterLevelFormula = stats.characterDataAsset->levelFormula;
    stats.researchTokensPerLevelUp = {1.5f, 2};
    stats.initialCharacterXP = 30;
    stats.characterXPtoGive = 95;
    stats.maybeWeapon = some(asset<game::RangedWeaponDataAsset>("db/weapons/pistol"));
    // Each tuple is a path, the experience the weapon has and the experience it gets. The pistol
    // is also the weapon in maybeWeapon above, so it appears in both places.
    for (const auto& [path, now, give] :
         {std::tuple{"db/weapons/pistol", 60u, 120u}, std::tuple{"db/weapons/shotgun", 20u, 45u},
          std::tuple{"db/weapons/frost_gun", 280u, 90u}})
        stats.weaponsWithXps.push_back({asset<game::RangedWeaponDataAsset>(path)->link(), now, give});
    data.matchScore = {MatchScore{380}, MatchScore{520}, 12, online::MatchFinished::WinStatus::Won};
    data.characterXp = stats.characterXPtoGive;
    // Worked out from the same table that the screen receives, so the total agrees with the
    // thresholds. The 12 repeats the third value of matchScore; change both together.
    data.totalKeysGiven = ChestKeys{data.matchCompletedInfo.keysFor(data.matchScore.totalScore, 12)};
    // Picked to cross a rank: in rankTable 1180 lies in the range 1000 to 1199 and 1224 in the
    // range 1200 to 1399.
    data.maybeMmrChange = some(online::MatchFinished::MMRChange{MMR{1180}, MMR{1224}});
    return data;
}

// 14 owned plus 12 added makes 26 of the 30 needed, so the bar moves but ends short of its
// maximum.
TokensStep::UpgradableTokenItem characterTokens() {
    TokensStep::UpgradableTokenItem item;
    item.countAdded = 12;
    item.countOwn = 14;
    item.upgradable =
        TokensStep::UpgradableTokenItem::CharacterData{asset<game::CharacterDataAsset>("db/characters/floe"), {}};
    item.countNeededToUnlock = some(30);
    return item;
}

// Leaves countNeededToUnlock unset, the case in which setupUpgradable makes a bar without a
// maximum.
TokensStep::UpgradableTokenItem weaponTokens() {
    TokensStep::UpgradableTokenItem item;
    item.countAdded = 7;
    item.countOwn = 3;
    item.upgradable = asset<game::RangedWeaponDataAsset>("db/weapons/rocket_launcher");
    return item;
}

// Only the first number of each pair grows with the scale; the second stays fixed.
Screen::RewardsData currencies(std::int32_t scale) {
    Screen::RewardsData data;
    data.soft = {120 * scale, 2400};
    data.hard = {15 * scale, 80};
    data.skinTokens = {5 * scale, 12};
    data.researchTokens = {12 * scale, 40};
    data.doublers = {2 * scale, 1};
    return data;
}

} // namespace

// Each range starts one above the end of the one before it. Keep it so, or a rating could fall
// into a gap or into two ranks.
MMRRankTable rankTable() {
    return MMRRankTable{ImmutableList<URange>(
        {URange(0, 999), URange(1000, 1199), URange(1200, 1399), URange(1400, 1599), URange(1600, 4000)})};
}

// An empty name counts as "match". An unknown name throws, and since open calls this before it
// activates the root, the screen is not entered then.
Screen::MatchRewardsDataOrRewardsData data(std::string_view variant) {
    if (variant.empty() || variant == "match") return {matchData()};
    std::vector<Screen::RewardsData> entries;
    if (variant == "rewards") {
        auto entry = currencies(1);
        entry.maybeChest =
            some(Screen::ChestAndCount{game::GameConfigAsset::instance()->chests.chest("gold").get(), 2});
        entry.upgradables = ImmutableList<TokensStep::UpgradableTokenItem>({characterTokens()});
        entries.push_back(entry);
    } else if (variant == "tokens") {
        Screen::RewardsData entry;
        entry.upgradables = ImmutableList<TokensStep::UpgradableTokenItem>({characterTokens(), weaponTokens()});
        entries.push_back(entry);
    } else if (variant == "currencies") {
        entries.push_back(currencies(1));
    } else if (variant == "flight" || variant == "held") {
        // Enough soft currency for every token of the limit, all in the air at once.
        Screen::RewardsData entry;
        // "flight" and "held" share this entry; addPreviewSample tells them apart by calling
        // holdTheFlight for the second.
        entry.soft = {3000, 2400};
        entries.push_back(entry);
    } else {
        throw ArgumentException(format("No reward sample named {0}", variant));
    }
    return {Screen::RewardsDatas{ImmutableList<Screen::RewardsData>(std::move(entries))}};
}

// The names become paths such as "Bar/Balances/Soft/Amount", and each must exist in the top bar,
// as the found node is dereferenced directly. The result is filled by position, so the order has
// to follow the fields of CounterTexts.
Screen::CounterTexts counterTexts(Handle<SceneNode> topBar) {
    const auto amount = [&](std::string_view balance) {
        return topBar->find(format("Bar/Balances/{0}/Amount", balance))->getComponent<Text>();
    };
    return {amount("Doublers"), amount("Soft"), amount("Hard"), amount("Research"), amount("Skin")};
}

Screen::CurrencyParticles currencyParticles(const MatchRewardScreen& screen, const Screen::CounterTexts& texts) {
    const auto particle = [](Handle<RectTransform> start, Handle<Text> end) {
        game::TokenParticle p;
        p.startPosition = start;
        if (end) {
            // A landing marker of its own, since markers are hidden once used.
            const auto marker = SceneNode::create("Landing");
            marker->transform().setParent(&end->node().transform(), false);
            p.endPosition = marker->addComponent<RectTransform>();
        } else {
            // Without a top bar the texts are empty handles, and the token's end is its own start.
            p.endPosition = start;
        }
        return p;
    };
    const auto& from = screen.particleStartPositions();
    // Also filled by position, but in a different order from counterTexts: doublers come third
    // here and first there.
    return {particle(from.softCurrencyPosition(), texts.soft), particle(from.hardCurrencyPosition(), texts.hard),
            particle(from.doublersPosition(), texts.doublers), particle(from.skinTokensPosition(), texts.skinTokens),
            particle(from.researchTokensPosition(), texts.researchTokens)};
}

std::shared_ptr<Screen::Init> open(Handle<SceneNode> root, std::string_view variant, Handle<SceneNode> topBar) {
    // Has to come before data, whose samples look their assets up in the database.
    game::KestrumDB::Init();
    const auto screen = root->getComponent<MatchRewardScreen>();
    const auto texts = topBar ? counterTexts(topBar) : Screen::CounterTexts{};
    const bool doubled = variant.empty() || variant == "match";
    auto init = std::make_shared<Screen::Init>(screen, data(variant), texts, currencyParticles(*screen, texts), doubled,
                                               rankTable(), game::GameConfigAsset::instance(), true);
    root->setActive(true);
    init->onEnter();
    return init;
}

void holdTheFlight(Handle<MatchRewardScreen> screen, IDisposableTracker& tracker) {
    tracker.track(ASync::EveryFrame([screen] {
        // Returning false ends the check, here because the screen is gone.
        if (!screen) return false;
        const auto controller = screen->currenciesStep->particlesController;
        int inFlight = 0;
        for (const auto& particle : controller->node().getComponentsInChildren<game::RewardParticle>(false))
            inFlight += particle->node().activeInHierarchy() ? 1 : 0;
        // Waits on while fewer tokens are active than the limit. A sample that never puts that
        // many in the air would never be held, which is why "held" gives 3000 soft currency.
        if (inFlight < controller->particlesLimit) return true;
        Time::setTimeScale(0);
        return false;
    }));
}

void addPreviewSample() {
    MenusPreview::addSample("templates/menus/rewards/match_reward_screen",
                            [](Handle<SceneNode> root, const std::string& variant, MenusPreview& preview) {
                                Handle<SceneNode> topBar;
                                // Plain rewards fly to the top bar, which shows above them.
                                if (!variant.empty() && variant != "match")
                                    topBar = instantiate(Resources::require<SceneNode>("templates/menus/bars/top_bar"),
                                                         root);
                                // Unbound, the bar's menu and invitation would stand open.
                                if (topBar) {
                                    topBar->find("Menu")->setActive(false);
                                    topBar->find("Bar/Discord")->setActive(false);
                                }
                                // Comes after the top bar is made, since open reads the counters
                                // from it.
                                const auto screen = open(root, variant, topBar);
                                // The preview shares ownership; otherwise the Init would be
                                // destroyed when this callback returns.
                                preview.keep.push_back(screen);
                                if (variant == "held")
                                    holdTheFlight(root->getComponent<MatchRewardScreen>(), preview.tracker);
                            });
}

} // namespace menus::RewardScreenSamples
