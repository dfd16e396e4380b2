/*
 * Makes up the data that the shop previews show. session() gathers a game state parsed from JSON
 * text, a row of offers, an optional special offer, the currency packs and the VIP texts into one
 * ShopSession, with the variant's name changing parts of it. The samples hand that session to the
 * real shop screen and VIP popup, so what is drawn comes from their own code.
 */
#include "menus/shop/preview_samples.h"

#include "core/json/config.h"
#include "menus/framework/menus_preview.h"
#include "progression/data/assets/game_config_asset.h"
#include "progression/data/database/kestrum_db.h"

namespace menus::ShopSamples {
namespace {

std::shared_ptr<GameState> state(UnixTime refresh) {
    // Goes through the game state's own parser, so the keys have to be those it reads. Doubled
    // braces come out as single ones, and the lone {0} is replaced by the refresh time in seconds.
    const auto json = format(R"({{"state": {{
        "user": {{"nickname": "Kestrel", "softCurrency": 1200, "hardCurrency": 40, "availableAdSpins": 0,
                 "skinTokens": 5, "researchTokens": 12, "character": "00000000-0000-0000-0000-000000000000",
                 "chestKeys": {{"poolKeys": 0, "spinKeys": 0, "lastChestKeysChange": 0}}, "nextOffersRefresh": {0},
                 "dailyQuestRefresh": 0, "doublers": 0,
                 "dailyQuests": {{"e": [null, 0, 0], "m": [null, 0, 0], "h": [null, 0, 0]}}, "tutorialsPassed": 0,
                 "claimedRewards": [], "mmr": 1000, "expandedStorageLevel": 0, "campaignStage": 0}},
        "upgradables": [], "technologies": [], "selectedStartingWeapons": {{}}, "skinParts": {{}}}}}})",
                             refresh.secondsSinceEpoch);
    // Text that is not valid JSON throws here, so a slip in the sample shows at once.
    return Config::parseJson(json).rightOrThrow().get("state", GameState::parser(MMR{1000}));
}

ShopBadgeData badge(std::string text, Color background) { return {std::move(text), background, {0.11f, 0.09f, 0.19f}}; }

ImmutableList<ItemForHardCurrency> items(std::initializer_list<std::pair<std::uint32_t, std::uint32_t>> amounts) {
    std::vector<ItemForHardCurrency> list;
    for (const auto& [amount, price] : amounts) list.push_back({amount, price, None});
    // The third entry gets the badge: among packs of 10, 40, 100 and 250 it is the 100. A list of
    // two or fewer goes without.
    if (list.size() > 2) list[2].badge = some(badge("BEST", {1, 0.82f, 0.25f}));
    return ImmutableList<ItemForHardCurrency>(list);
}

} // namespace

ShopSession session(const std::string& variant) {
    // Called ahead of the config asset that the lines below read.
    game::KestrumDB::Init();
    const auto& config = *GameConfigAsset::instance();
    const auto now = UnixTime::now();
    const auto character = config.charactersData.characters.at(1);
    // Needs at least one starting weapon in the config, since back() has no meaning on an empty
    // list.
    const auto weapon = config.weapons.startingWeapons.back();
    // One offer of each of four kinds, with a zero price, soft and hard prices, and both with and
    // without a discount, so a single preview covers these cases.
    const ImmutableArray<Option<ConcreteShopOffer>> offers{
        some(ConcreteShopOffer{SoftCurrencyOffer{500, UnlockCostHard{0}, Discount{20}}}),
        some(ConcreteShopOffer{CharacterOffer{character->guid, UnlockCostSoft{4000}, Discount{0}}}),
        some(ConcreteShopOffer{WeaponOffer{weapon->guid, UnlockCostSoft{2500}, Discount{30}}}),
        some(ConcreteShopOffer{ResearchTokensOffer{25, UnlockCostHard{60}, Discount{0}}}),
    };
    Option<game::SpecialOffer> special = None;
    if (variant != "none") {
        game::SpecialOfferVariant contents;
        contents.character = some(game::SpecialOfferCharacter{character->guid, {}});
        contents.startingWeapon = some(game::SpecialOfferStartingWeapon{weapon->guid});
        // "small" leaves out the doublers and the soft currency, so the character, the weapon and
        // 120 hard currency remain.
        contents.doubler = variant == "small" ? 0 : 3;
        contents.hardCurrency = 120;
        contents.softCurrency = variant == "small" ? 0 : 1;
        // "offer1" to "offer5": that many of the character, the weapon, boosts, coins and gems, one layout each.
        if (variant.size() == 6 && variant.starts_with("offer") && variant[5] >= '1' && variant[5] <= '5') {
            // The condition has limited the last character to '1' to '5', so this gives 1 to 5.
            // "offer3" keeps the character and the weapon, has 3 doublers, and sets both
            // currencies to 0.
            const int count = variant[5] - '0';
            if (count < 2) contents.startingWeapon = None;
            contents.doubler = count >= 3 ? 3 : 0;
            contents.softCurrency = count >= 4 ? 2000 : 0;
            contents.hardCurrency = count >= 5 ? 120 : 0;
        }
        // Ends 30 hours from now, so the time left is the same whenever the preview runs.
        special = some(game::SpecialOffer{7, "Starter bundle", contents, now + std::int64_t{30 * 3600}, 2});
    }
    HardCurrencyShopItems shopItems{items({{500, 10}, {1500, 28}, {5000, 85}}), items({{1, 5}, {5, 22}, {12, 48}}),
                                    items({{10, 8}, {40, 30}, {100, 70}, {250, 160}}),
                                    items({{5, 6}, {20, 22}, {60, 60}})};
    // The next refresh is 15154 seconds away, which is 4 hours, 12 minutes and 34 seconds. The
    // comparison answers false for every pair, so two states never count as equal, not even when
    // they are the same pointer.
    const RxRef<std::shared_ptr<GameState>> gameState(state(now + std::int64_t{4 * 3600 + 754}),
                                                      [](const auto&, const auto&) { return false; });
    // Just "vip" owns a VIP level; every other variant is at level 0.
    return {gameState, RxRef<ConcreteShopOffers>(ConcreteShopOffers{offers}),
            RxRef<Option<game::SpecialOffer>>(special),
            VipSession{RxVal<VipLevel>::constant(variant == "vip" ? VipLevel::_1 : VipLevel::_0),
                       Vip{some(badge("POPULAR", {0.31f, 0.85f, 0.54f})),
                           "Ten percent more gold from every match.\nOne extra daily quest reroll."},
                       Vip{some(badge("BEST VALUE", {1, 0.82f, 0.25f})),
                           "Twenty percent more gold and vials from every match.\nA chest key every day."}},
            shopItems};
}

void addPreviewSamples() {
    MenusPreview::addSample("templates/menus/shop/shop_screen",
                            [](Handle<SceneNode> root, const std::string& variant, MenusPreview& preview) {
                                const auto screen = std::make_shared<ShopScreen::Init>(
                                    root->getComponent<ShopScreen>(), preview.tracker, preview.events, session(variant),
                                    *GameConfigAsset::instance());
                                screen->onEnter();
                                // These variants share the plain session and differ in where the
                                // screen is scrolled to, except "vip", which session() also gives
                                // a VIP level.
                                if (variant == "gold") screen->scrollTo(screen->toGold);
                                if (variant == "gems") screen->scrollTo(screen->toGems);
                                if (variant == "vip") screen->scrollTo(screen->toDoublers);
                                preview.keep.push_back(screen);
                            });
    MenusPreview::addSample("templates/menus/shop/vip_popup", [](Handle<SceneNode> root, const std::string& variant,
                                                                 MenusPreview& preview) {
        // Takes the VIP part of the "vip" session whichever tier is asked for, so the player owns
        // level 1 in both popups.
        const auto popup = std::make_shared<VipPopup::Init>(root->getComponent<VipPopup>(), preview.events,
                                                            session("vip").vip, preview.tracker);
        // "tier2": a number given with --pref is stored as one, and the preview reads the sample as text.
        popup->show(variant == "2" || variant == "tier2" ? VipLevel::_2 : VipLevel::_1);
        preview.keep.push_back(popup);
    });
}

} // namespace menus::ShopSamples
