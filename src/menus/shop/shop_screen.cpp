/*
 * Builds the shop as one scroll list with a tab per section and turns presses into screen events.
 * Construction sets up the special offer and offers panels, copies a group per item list from one
 * template, sets up the VIP panels, and collects for each section a scroll target, a highlight
 * callback and the stream that starts a scroll; the scroll view receives them in section order at
 * the end. Afterwards scrollTo pushes a subject, and the screen's own subjects take the same path
 * as a tab press.
 */
#include "menus/shop/shop_screen.h"

#include "online/session/logged_in_session.h"
#include "online/session/session_action.h"
#include "reactive/streams/observable_ops.h"
#include "sim/state/helpers/list_exts.h"
#include "toolkit/async/async.h"
#include "toolkit/nodes/ui_exts.h"

namespace menus {
namespace {

using Kind = PurchaseForHardCurrencyKind;

// The index is capped before the cast to 16 bits: 65536 would otherwise wrap to 0 and ask for the
// first icon.
Handle<Sprite> iconAt(const std::vector<Handle<Sprite>>& icons, std::size_t i) {
    return detrix::IListExts::getClamped(icons, static_cast<std::uint16_t>(std::min<std::size_t>(i, 65535)));
}

// An item's position in the list picks its icon, so the icons have to follow the order of the
// items. The event carries that same icon beside the purchase, and the absent count keeps the
// count text hidden.
std::vector<ShopScreen::GroupData> forHardCurrency(const ImmutableList<ItemForHardCurrency>& items, Kind kind,
                                                   const std::vector<Handle<Sprite>>& icons) {
    std::vector<ShopScreen::GroupData> entries;
    std::size_t i = 0;
    for (const auto& item : items) {
        const auto icon = iconAt(icons, i++);
        entries.push_back({RxVal<std::string>::constant(toText(item.hardCurrency)), item.text(kind), item.badge, None,
                           true, icon, 1.f,
                           makeEvent<ScreenEvents::PurchaseForHardCurrencyClick>(
                               std::make_shared<const SessionAction::PurchaseForHardCurrency>(kind, item), icon)});
    }
    return entries;
}

} // namespace

ShopSession ShopSession::of(const LoggedInSession& session) {
    return {session.gameStateRx(), session.shopOffersRx, session.specialOfferRx, VipSession::of(session),
            session.serverGameConfig().hardCurrencyShopItems};
}

ShopScreen::Init::Init(Handle<ShopScreen> backing, IDisposableTracker& tracker, EventStream events, ShopSession session,
                       const GameConfigAsset& gameConfig)
    : GameScreen(backing, GameScreenType::Shop), events(std::move(events)), tracker_(tracker) {
    auto& screen = *backing;
    specialOfferPanel_ =
        std::make_shared<SpecialOfferPanel::Init>(screen.specialOffer, session.specialOfferRx, this->events);
    tracker_.track(specialOfferPanel_);
    offersPanel_ = std::make_shared<ShopOffersPanel::Init>(screen.offers, gameConfig,
                                                           ShopOffersSession{session.shopOffersRx, session.gameStateRx},
                                                           this->events, secondsRx, tracker_);

    std::vector<ScrollWithTabs::InitTab> tabs;
    const auto tabClicks = [](Handle<ScreenTab> tab) { return UIExts::uiClick(Handle<SceneNode>(&tab->node())); };
    const auto tabState = [](Handle<ScreenTab> tab) { return [tab](bool on) { tab->setState(on); }; };
    // The target is looked up on each call, since the special offer can be shown or hidden later:
    // the tab leads to it while its node is active and to the ordinary offers otherwise.
    tabs.push_back({[backing] {
                        return backing->specialOffer->node().activeSelf() ? backing->specialOffer->rt()
                                                                          : backing->offers->rt();
                    },
                    tabState(screen.tabOffers), ObservableOps::join<Unit>(toOffers, tabClicks(screen.tabOffers))});

    // The server configures no gem packs, and no event buys them: the group says where gems come from instead.
    buildGroup(tabs, screen.tabGems, {}, toGems, screen.tabGemsTitle, screen.noGemPacksText);
    const auto& items = session.hardCurrencyShopItems;
    buildGroup(tabs, screen.tabGold, forHardCurrency(items.gold, Kind::SoftCurrency, screen.goldIcons), toGold,
               screen.tabGoldTitle);
    buildGroup(tabs, screen.tabResearchTokens,
               forHardCurrency(items.researchTokens, Kind::ResearchTokens, screen.researchTokenIcons), toResearchTokens,
               screen.tabResearchTokensTitle);
    buildGroup(tabs, screen.tabSkinTokens, forHardCurrency(items.skinTokens, Kind::SkinTokens, screen.skinTokenIcons),
               toSkinTokens, screen.tabSkinTokensTitle);
    buildGroup(tabs, screen.tabBoosts, forHardCurrency(items.doublers, Kind::Doubler, screen.boostIcons), toDoublers,
               screen.tabBoostsTitle);
    screen.buttonGroupBoxes->transform().setAsLastSibling();

    const Handle<SceneNode> vip = screen.vipPanel;
    // No subject is joined in, so of the screen's own streams only a press on the tab leads to the
    // VIP section.
    tabs.push_back({[vip] { return Handle<RectTransform>(&RectTransform::ensureOn(*vip)); }, tabState(screen.tabVip),
                    tabClicks(screen.tabVip)});
    screen.vip1->initVip1(session.vip, tracker_, this->events);
    screen.vip2->initVip2(session.vip, tracker_, this->events);
    screen.vipPanel->transform().setAsLastSibling();

    // The template goes only after the last buildGroup, which copies it each time.
    destroy(Handle<Object>(&screen.buttonGroupTemplate->node()));
    screen.scrollWithTabs->init(tracker_, std::move(tabs));
    // A press on a gliding list lands a frame later than the frame seen, on another pack at a low frame rate: a
    // purchase of what the player did not press.
    screen.scrollWithTabs->holdPressesWhileGliding();
}

// Copies the group template, fills it with one button per entry and appends its tab, so the order
// of the calls is the order of the tabs and of `groups`.
void ShopScreen::Init::buildGroup(std::vector<ScrollWithTabs::InitTab>& tabs, Handle<ScreenTab> tab,
                                  const std::vector<GroupData>& entries, const Subject<Unit>& subject,
                                  const std::string& title, const std::string& emptyText) {
    const auto original = backing->buttonGroupTemplate;
    const auto group = instantiate(original, original->node().parent());
    group->title()->setText(title);
    // A title over nothing reads as a shop that failed to load.
    if (const auto empty = group->empty()) {
        // A group with neither entries nor a text, such as gold from an empty server list, shows
        // just its title.
        empty->node().setActive(entries.empty() && !emptyText.empty());
        empty->setText(emptyText);
    }
    groups_.push_back(group);
    const auto templateButton = group->button();
    // Added for an empty group too, so that entries(i) belongs to groups()[i].
    auto& copies = entries_.emplace_back();
    for (const auto& entry : entries) {
        const auto button = instantiate(templateButton, templateButton->node().parent());
        copies.push_back(button);
        entry.price.subscribe(tracker_, [price = button->price()](const std::string& text) { price->setText(text); });
        button->label()->setText(entry.label);
        button->badge()->setup(entry.badge);
        button->countText()->node().setActive(entry.count.isSome());
        if (entry.count) button->countText()->setText(format("x{0}", entry.count.get()));
        button->icon()->setSprite(entry.sprite);
        button->icon()->transform().setLocalScale({entry.spriteScale, entry.spriteScale, entry.spriteScale});
        button->gemIcon()->setActive(entry.useGemIcon);
        // The handler keeps its own copies of the stream and the event, because the entries are
        // temporaries of the constructor's call and are gone by the time of a press.
        UIExts::uiClick(Handle<SceneNode>(&button->node()))
            .subscribe(tracker_, [events = events, evt = entry.evt](Unit) { events.push(evt); });
    }
    tabs.push_back({[group] { return group->rt(); }, [tab](bool on) { tab->setState(on); },
                    ObservableOps::join<Unit>(subject, UIExts::uiClick(Handle<SceneNode>(&tab->node())))});
    // The button that came with the group is the pattern for the copies, so it is destroyed after
    // the loop; an empty group is left without a button.
    destroy(Handle<Object>(&templateButton->node()));
}

ShopScreen::Init& ShopScreen::Init::scrollTo(const Subject<Unit>& subject) {
    // A second call before the next frame cancels the first, so just the last section asked for is
    // scrolled to.
    if (pendingScroll_) pendingScroll_->Dispose();
    pendingScroll_ = ASync::NextFrame([subject] { subject.push(); });
    return *this;
}

bool ShopScreen::Init::handleBack() {
    events.push(makeEvent<ScreenEvents::SimpleButton>(ScreenEvents::SimpleButton::Type::Battle));
    return true;
}

void ShopScreen::Init::onLeave() {
    GameScreen::onLeave();
    backing->scrollWithTabs->stopAnimation();
}

} // namespace menus
