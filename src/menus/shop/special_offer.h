#pragma once

#include "core/math/vector.h"
#include "game/character/display/character_display.h"
#include "menus/framework/event_stream.h"
#include "platform/engine/text/text.h"
#include "platform/engine/ui/graphics/image.h"
#include "platform/engine/ui/layout/rect_transform.h"
#include "progression/metagame/economy/special_offer.h"
#include "reactive/trackers/disposable_tracker.h"
#include "reactive/values/rx_ref.h"
#include "toolkit/references/kestrum_option.h"

namespace online {
class LoggedInSession;
}

namespace menus {

/// One content of a special offer: a character or a picture, and rows of text under it.
class SpecialOfferItem final : public SceneComponent {
public:
    struct TextBox {
        Handle<Text> text_;
        Handle<SceneNode> container_;
        QEL_FIELDS(storedAs(text_, "_text"), storedAs(container_, "_container"))

        Handle<Text> text() const { return text_; }
        Handle<SceneNode> container() const { return container_; }
    };

    /// The character display of a character offer, the picture of any other.
    using CharacterOrImageDisplayEither = KestrumEither<Handle<game::CharacterDisplay>, Handle<Image>>;

    CharacterOrImageDisplayEither display_;
    std::vector<TextBox> textRows;
    QEL_FIELDS(storedAs(display_, "_display"), storedAs(textRows, "_textRows"))

    Either<Handle<game::CharacterDisplay>, Handle<Image>> display() const { return display_.value(); }

    /// Fills the rows in order with the present texts; the other rows hide, extra texts are dropped.
    void setText(const std::vector<Option<std::string>>& texts) const;
    /// One row: `{0}` of the template is the amount.
    void setText(std::string_view textTemplate, std::uint32_t amount) const;
};

/// Where the contents of an offer stand for one count of them.
struct SpecialOfferLayout {
    std::vector<Vector2> otherSlots;
    Vector2 characterSpot_;
    QEL_FIELDS(storedAs(otherSlots, "_otherSlots"), storedAs(characterSpot_, "_characterSpot"))

    Vector2 characterSpot() const { return characterSpot_; }
    /// The other slots, then the character spot.
    std::vector<Vector2> allSlots() const;
    bool operator==(const SpecialOfferLayout&) const = default;
    std::string ToString() const;
};

/// The player's time-limited bundle in the shop: title, contents on one of six arrangements, prices, countdown.
class SpecialOfferPanel final : public SceneComponent {
public:
    class Init;
    using Layout = SpecialOfferLayout;

    Handle<RectTransform> rt_;
    Handle<Text> textTitle, textExpiresIn, textPrice, textPriceCrossed;
    Handle<SpecialOfferItem> offerDefaultWeapon, offerBoosts, offerCoins, offerLootboxes, offerGems, offerCharSkin;
    Layout oneItem, twoItems, threeItems, fourItems, fiveItems, sixItems;
    /// The bundle is sold for money, which this build takes none of: a press on the button says so.
    Handle<SceneNode> buyButton;
    std::string notForSaleText, notForSaleInfo;
    QEL_FIELDS(storedAs(rt_, "_rt"), storedAs(textTitle, "_textTitle"), storedAs(textExpiresIn, "_textExpiresIn"),
               storedAs(textPrice, "_textPrice"), storedAs(textPriceCrossed, "_textPriceCrossed"),
               storedAs(offerDefaultWeapon, "_offerDefaultWeapon"), storedAs(offerBoosts, "_offerBoosts"),
               storedAs(offerCoins, "_offerCoins"), storedAs(offerLootboxes, "_offerLootboxes"),
               storedAs(offerGems, "_offerGems"), storedAs(offerCharSkin, "_offerCharSkin"),
               storedAs(oneItem, "_oneItem"), storedAs(twoItems, "_twoItems"), storedAs(threeItems, "_threeItems"),
               storedAs(fourItems, "_fourItems"), storedAs(fiveItems, "_fiveItems"), storedAs(sixItems, "_sixItems"),
               storedAs(buyButton, "_buyButton"), storedAs(notForSaleText, "_notForSaleText"),
               storedAs(notForSaleInfo, "_notForSaleInfo"))

    Handle<RectTransform> rt() const { return rt_; }
    /// The six contents in their fixed order.
    std::array<Handle<SpecialOfferItem>, 6> items() const;
    std::size_t slotsNow() const;
    const Layout& getLayout() const;
    void doLayout() const;
    /// Fills the title and the contents and lays them out.
    void fill(const game::SpecialOffer& offer) const;
};

class SpecialOfferPanel::Init final : public IDisposable<> {
public:
    Init(Handle<SpecialOfferPanel> backing, const GameConfigAsset& gameConfig, const LoggedInSession& session,
         EventStream events);
    Init(Handle<SpecialOfferPanel> backing, RxVal<Option<game::SpecialOffer>> specialOfferRx, EventStream events);
    ~Init() override { tracker.Dispose(); }

    void Dispose() override { tracker.Dispose(); }

    const Handle<SpecialOfferPanel> backing;
    DisposableTracker tracker;
    RxRef<UnixTime> now{UnixTime::now()};
};

} // namespace menus
