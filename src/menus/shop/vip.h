#pragma once

#include "menus/framework/event_stream.h"
#include "menus/framework/popup.h"
#include "menus/shop/shop_widgets.h"
#include "online/records/config/server_game_config.h"
#include "reactive/values/rx_val.h"
#include "toolkit/references/tag_template.h"

namespace online {
class LoggedInSession;
}

namespace menus {

/// What the VIP panels read of the logged-in session.
struct VipSession {
    RxVal<VipLevel> vipLevel;
    Vip vip1, vip2;

    static VipSession of(const LoggedInSession& session);
    /// The configuration of a level; none for level 0.
    Option<Vip> vip(VipLevel level) const;
};

/// One VIP level: its badge, its prices and whether the player holds it; a click opens the VIP popup for it.
class VipPanel final : public SceneComponent {
public:
    Handle<SceneNode> viewButton, clickArea;
    Handle<Text> buttonText, priceText, priceTextSmall;
    Handle<ShopBadge> shopBadge;
    /// What the status reads while the level is not the player's.
    std::string inactiveText = "View";
    QEL_FIELDS(storedAs(viewButton, "_viewButton"), storedAs(clickArea, "_clickArea"),
               storedAs(buttonText, "_buttonText"), storedAs(priceText, "_priceText"),
               storedAs(priceTextSmall, "_priceTextSmall"), storedAs(shopBadge, "_shopBadge"),
               storedAs(inactiveText, "_inactiveText"))

    void initVip1(const VipSession& session, IDisposableTracker& tracker, EventStream events);
    void initVip2(const VipSession& session, IDisposableTracker& tracker, EventStream events);

private:
    void init(const Vip& config, VipLevel level, const VipSession& session, IDisposableTracker& tracker,
              EventStream events);
};

/// The perks of one VIP level, over an overlay; the close button and the overlay go back.
class VipPopup final : public SceneComponent {
public:
    class Init;

    Handle<SceneNode> closeButton, overlay;
    Handle<Text> title;
    /// {0} the level.
    std::string titleTemplate = "VIP {0}";
    Handle<Text> description;
    Handle<VipPanel> vip1, vip2;
    QEL_FIELDS(storedAs(closeButton, "_closeButton"), storedAs(overlay, "_overlay"), storedAs(title, "_title"),
               storedAs(titleTemplate, "_titleTemplate"), storedAs(description, "_description"),
               storedAs(vip1, "_vip1"), storedAs(vip2, "_vip2"))
};
using VipPopupTemplate = TagTemplate<VipPopup>;

class VipPopup::Init final : public IPopup {
public:
    Init(Handle<VipPopup> backing, EventStream events, const LoggedInSession& session, IDisposableTracker& tracker)
        : Init(backing, std::move(events), VipSession::of(session), tracker) {}
    Init(Handle<VipPopup> backing, EventStream events, VipSession session, IDisposableTracker& tracker);

    void show(VipLevel level) const;
    void close() override { backing->node().setActive(false); }

    const Handle<VipPopup> backing;

private:
    VipSession session_;
};

} // namespace menus
