#pragma once

#include "menus/framework/game_screen.h"
#include "menus/framework/screen_events.h"
#include "menus/shop/shop_offers.h"
#include "menus/shop/special_offer.h"
#include "menus/shop/vip.h"
#include "menus/widgets/tabs.h"
#include "online/records/config/server_game_config.h"
#include "reactive/streams/subject.h"
#include "toolkit/references/tag_template.h"

namespace menus {

/// One entry of a shop group: what it gives, its price and an optional badge.
class ShopScreenButton final : public SceneComponent {
public:
    Handle<Text> label_, countText_, price_;
    Handle<SceneNode> gemIcon_;
    Handle<ShopBadge> badge_;
    Handle<Image> icon_;
    QEL_FIELDS(storedAs(label_, "_label"), storedAs(countText_, "_countText"), storedAs(price_, "_price"),
               storedAs(gemIcon_, "_gemIcon"), storedAs(badge_, "_badge"), storedAs(icon_, "_icon"))

    Handle<Text> label() const { return label_; }
    Handle<Text> countText() const { return countText_; }
    Handle<Text> price() const { return price_; }
    Handle<SceneNode> gemIcon() const { return gemIcon_; }
    Handle<ShopBadge> badge() const { return badge_; }
    Handle<Image> icon() const { return icon_; }
};

/// A titled group of shop entries: the template from which each group is copied.
class ShopScreenButtonGroup final : public SceneComponent {
public:
    Handle<RectTransform> rt_;
    Handle<ShopScreenButton> button_;
    Handle<Text> title_;
    /// Optional: the line that stands in the place of the entries of a group with nothing to sell.
    Handle<Text> empty_;
    QEL_FIELDS(storedAs(rt_, "_rt"), storedAs(button_, "_button"), storedAs(title_, "_title"),
               storedAs(empty_, "_empty"))

    Handle<RectTransform> rt() const { return rt_; }
    Handle<ShopScreenButton> button() const { return button_; }
    Handle<Text> title() const { return title_; }
    Handle<Text> empty() const { return empty_; }
};

/// What the shop reads of the logged-in session.
struct ShopSession {
    GameStateRx gameStateRx;
    RxVal<ConcreteShopOffers> shopOffersRx;
    RxVal<Option<game::SpecialOffer>> specialOfferRx;
    VipSession vip;
    HardCurrencyShopItems hardCurrencyShopItems;

    static ShopSession of(const LoggedInSession& session);
};

/// The shop: the offers, five groups of entries and the VIP panels in one vertical scroll view, with a tab a section.
class ShopScreen final : public SceneComponent {
public:
    class Init;

    Handle<ShopScreenButtonGroup> buttonGroupTemplate;
    Handle<SceneNode> buttonGroupBoxes;
    Handle<SpecialOfferPanel> specialOffer;
    Handle<ShopOffersPanel> offers;
    Handle<SceneNode> vipPanel;
    Handle<VipPanel> vip1, vip2;
    std::vector<Handle<Sprite>> gemIcons, goldIcons, researchTokenIcons, skinTokenIcons, boostIcons;
    Handle<ScreenTab> tabOffers, tabGems, tabGold, tabResearchTokens, tabSkinTokens, tabBoosts, tabVip;
    std::string tabGemsTitle = "Gems", tabGoldTitle = "Gold", tabResearchTokensTitle = "Vials",
                tabSkinTokensTitle = "T-Shirts", tabBoostsTitle = "Boosters";
    /// What the gems' group says in the place of gem packs, which the game sells none of: where gems come from.
    std::string noGemPacksText;
    Handle<ScrollWithTabs> scrollWithTabs;
    QEL_FIELDS(storedAs(buttonGroupTemplate, "_buttonGroupTemplate"), storedAs(buttonGroupBoxes, "_buttonGroupBoxes"),
               storedAs(specialOffer, "_specialOffer"), storedAs(offers, "_offers"), storedAs(vipPanel, "_vipPanel"),
               storedAs(vip1, "_vip1"), storedAs(vip2, "_vip2"), storedAs(gemIcons, "_gemIcons"),
               storedAs(goldIcons, "_goldIcons"), storedAs(researchTokenIcons, "_researchTokenIcons"),
               storedAs(skinTokenIcons, "_skinTokenIcons"), storedAs(boostIcons, "_boostIcons"),
               storedAs(tabOffers, "_tabOffers"), storedAs(tabGems, "_tabGems"), storedAs(tabGold, "_tabGold"),
               storedAs(tabResearchTokens, "_tabResearchTokens"), storedAs(tabSkinTokens, "_tabSkinTokens"),
               storedAs(tabBoosts, "_tabBoosts"), storedAs(tabVip, "_tabVip"), storedAs(tabGemsTitle, "_tabGemsTitle"),
               storedAs(tabGoldTitle, "_tabGoldTitle"), storedAs(tabResearchTokensTitle, "_tabResearchTokensTitle"),
               storedAs(tabSkinTokensTitle, "_tabSkinTokensTitle"), storedAs(tabBoostsTitle, "_tabBoostsTitle"),
               storedAs(noGemPacksText, "_noGemPacksText"), storedAs(scrollWithTabs, "_scrollWithTabs"))

    /// One entry as the shop shows it.
    struct GroupData {
        RxVal<std::string> price;
        std::string label;
        Option<ShopBadgeData> badge;
        Option<std::uint32_t> count;
        bool useGemIcon = false;
        Handle<Sprite> sprite;
        float spriteScale = 1;
        ScreenEventPtr evt;
        QEL_RECORD(GroupData, price, label, badge, count, useGemIcon, sprite, spriteScale, evt)
    };
};
using ShopScreenTemplate = TagTemplate<ShopScreen>;

class ShopScreen::Init final : public GameScreen<ShopScreen> {
public:
    Init(Handle<ShopScreen> backing, IDisposableTracker& tracker, EventStream events, const LoggedInSession& session,
         const GameConfigAsset& gameConfig)
        : Init(backing, tracker, std::move(events), ShopSession::of(session), gameConfig) {}
    Init(Handle<ShopScreen> backing, IDisposableTracker& tracker, EventStream events, ShopSession session,
         const GameConfigAsset& gameConfig);

    ~Init() override {
        if (pendingScroll_) pendingScroll_->Dispose();
    }

    /// Returns this screen at once; the view glides to the subject's section from the next frame on.
    Init& scrollTo(const Subject<Unit>& subject);
    /// Back goes to the battle screen.
    bool handleBack() override;
    void onLeave() override;
    void Dispose() override {}

    const EventStream events;
    const Subject<Unit> toOffers, toGems, toGold, toResearchTokens, toSkinTokens, toDoublers;

    const ShopOffersPanel::Init& offersPanel() const { return *offersPanel_; }
    /// The groups in tab order: gems, gold, research tokens, skin tokens, boosters.
    const std::vector<Handle<ShopScreenButtonGroup>>& groups() const { return groups_; }
    /// The entries of the group at `i` of `groups`, in list order.
    const std::vector<Handle<ShopScreenButton>>& entries(std::size_t i) const { return entries_.at(i); }

private:
    void buildGroup(std::vector<ScrollWithTabs::InitTab>& tabs, Handle<ScreenTab> tab,
                    const std::vector<GroupData>& entries, const Subject<Unit>& subject, const std::string& title,
                    const std::string& emptyText = {});

    IDisposableTracker& tracker_;
    std::shared_ptr<SpecialOfferPanel::Init> specialOfferPanel_;
    std::shared_ptr<ShopOffersPanel::Init> offersPanel_;
    std::vector<Handle<ShopScreenButtonGroup>> groups_;
    std::vector<std::vector<Handle<ShopScreenButton>>> entries_;
    FrameRoutinePtr pendingScroll_;
};

} // namespace menus
