#pragma once

#include "menus/framework/popup.h"
#include "menus/framework/screen_events.h"
#include "menus/widgets/price_displays.h"
#include "menus/widgets/shop_offer_display.h"
#include "menus/widgets/tutorial_click_button.h"
#include "online/session/logged_in_session.h"

namespace menus {

/// One item offered for its price: a weapon, a character, skin parts, a shop offer or anything with an icon and a
/// label. Its buttons only push events; the menu pays, then turns the popup into its equip state or closes it.
class UnlockPopup final : public SceneComponent {
public:
    class Init;

    /// What the popup offers, and what each of its buttons does. Only its constructors set it.
    class UnlockPopupConfig {
    public:
        /// The character and a set of its skin parts.
        class CharacterSkinParts {
        public:
            CharacterSkinParts() = default;
            CharacterSkinParts(Handle<CharacterDataAsset> data, ImmutableHashSet<QGuid> skinParts)
                : _data(data), _skinParts(std::move(skinParts)) {}
            const Handle<CharacterDataAsset>& data() const { return _data; }
            const ImmutableHashSet<QGuid>& skinParts() const { return _skinParts; }
            // The leading underscores belong to the text form: "CharacterSkinParts(_data: ...".
            QEL_RECORD(CharacterSkinParts, _data, _skinParts)

        private:
            Handle<CharacterDataAsset> _data;
            ImmutableHashSet<QGuid> _skinParts;
        };

        using SpriteAndLabel = Tpl<Option<Handle<Sprite>>, std::string>;
        using Data = OneOf<Handle<RangedWeaponDataAsset>, SpriteAndLabel, Handle<CharacterDataAsset>, ConcreteShopOffer,
                           CharacterSkinParts>;
        template <class Cost>
        using Buy = Option<Tpl<Cost, EventAction>>;

        UnlockPopupConfig(Handle<CharacterDataAsset> character, UnlockCostSoft price, EventAction buy);
        UnlockPopupConfig(CharacterSkinParts skinParts, EventAction equip);
        UnlockPopupConfig(Handle<RangedWeaponDataAsset> weapon, EventAction equip);
        UnlockPopupConfig(Handle<CharacterDataAsset> character, EventAction equip);
        /// The offer's price decides which buy button it gets; none for another kind of price.
        UnlockPopupConfig(ConcreteShopOffer offer, EventAction buy, Option<EventAction> equip);
        UnlockPopupConfig(Handle<RangedWeaponDataAsset> weapon, UnlockCostSoft price, EventAction buy);
        UnlockPopupConfig(Option<Handle<Sprite>> icon, std::string label, UnlockCostHard price, EventAction buy,
                          bool autoClose, Option<std::string> infoPopupText);

        const Data& data() const { return data_; }
        const Buy<UnlockCostSkinTokens>& buySkin() const { return buySkin_; }
        const Buy<UnlockCostHard>& buyHard() const { return buyHard_; }
        const Buy<UnlockCostSoft>& buySoft() const { return buySoft_; }
        const Option<EventAction>& equip() const { return equip_; }
        bool autoClose() const { return autoClose_; }
        const Option<std::string>& infoPopupText() const { return infoPopupText_; }

    private:
        explicit UnlockPopupConfig(Data data) : data_(std::move(data)) {}

        Data data_;
        Buy<UnlockCostSkinTokens> buySkin_;
        Buy<UnlockCostHard> buyHard_;
        Buy<UnlockCostSoft> buySoft_;
        Option<EventAction> equip_;
        bool autoClose_ = true;
        Option<std::string> infoPopupText_;
    };

    Handle<SceneNode> title, closeButton, overlay, buttonSoft, buttonSkin, buttonHard, buttonEquip, infoPopupButton;
    Handle<PriceSkinTokenDisplay> priceSkin;
    Handle<PriceSoftDisplay> priceSoft;
    Handle<PriceHardDisplay> priceHard;
    ShopOfferDisplay offerDisplay;
    Handle<SceneNode> weaponPanel, spritePanel, textPanel;
    Handle<Image> spritePanelIcon;
    Handle<Text> weaponPanelLabel, spritePanelLabel, titleText, textPanelText;
    Handle<UiTutorialClickButton> tutorial;
    QEL_FIELDS(title, closeButton, overlay, buttonSoft, buttonSkin, buttonHard, buttonEquip, infoPopupButton, priceSkin,
               priceSoft, priceHard, offerDisplay, weaponPanel, spritePanel, textPanel, spritePanelIcon,
               weaponPanelLabel, spritePanelLabel, titleText, textPanelText, tutorial)
};
using UnlockPopupTemplate = TagTemplate<UnlockPopup>;

/// What the popup takes of the logged-in session.
struct UnlockPopupSession {
    GameStateRx gameStateRx;
    RxVal<Option<BuyStartingWeaponTutorial>> buyStartingWeaponTutorialOpt;
    RxRef<Option<UiTutorial>> activeUiTutorialOpt;

    static UnlockPopupSession of(const LoggedInSession& session) {
        return {session.gameStateRx(), session.buyStartingWeaponTutorialOpt, session.activeUiTutorialOpt};
    }
};

class UnlockPopup::Init final : public IPopup {
public:
    /// `createPopup` shows this popup again with the same configuration.
    Init(Handle<UnlockPopup> backing, const GameConfigAsset& gameConfig, UnlockPopupConfig config,
         UnlockPopupSession session, EventStream events, EventAction createPopup);
    Init(Handle<UnlockPopup> backing, const GameConfigAsset& gameConfig, UnlockPopupConfig config,
         const LoggedInSession& session, EventStream events, EventAction createPopup)
        : Init(backing, gameConfig, std::move(config), UnlockPopupSession::of(session), std::move(events),
               std::move(createPopup)) {}
    ~Init() override { tracker_.Dispose(); }

    /// Hides the popup and ends everything it follows, a pending tutorial highlight too.
    void close() override { tracker_.Dispose(); }

    const Handle<UnlockPopup> backing;

private:
    void setTitle(std::string_view label) const;
    void showWeaponPanel(const UpgradableGuid& guid) const;
    ScreenEventPtr buyEvent(IUnlockCostBase cost, const EventAction& buy) const;

    UnlockPopupConfig config_;
    EventStream events_;
    Option<EventAction> maybeSwitchToEquip_;
    DisposableTracker tracker_;
};

} // namespace menus
