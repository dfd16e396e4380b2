/*
 * Fills the VIP panels and drives the popup that holds two of them. Both panels go through one
 * `init`, which ties the button text to the player's current level and turns clicks into an event
 * carrying the panel's own level. The popup wires its panels once, in the constructor, and `show`
 * then only switches between them and writes the texts. In `VipSession` the level is a live value,
 * while the two configurations are held by value.
 */
#include "menus/shop/vip.h"

#include "menus/framework/screen_events.h"
#include "online/session/logged_in_session.h"
#include "toolkit/nodes/ui_exts.h"

namespace menus {

VipSession VipSession::of(const LoggedInSession& session) {
    return {session.vipLevel, session.serverGameConfig().vip1, session.serverGameConfig().vip2};
}

Option<Vip> VipSession::vip(VipLevel level) const {
    switch (level) {
        case VipLevel::_1: return some(vip1);
        case VipLevel::_2: return some(vip2);
        // `show` turns this none into the text "Unknown vip".
        default: return None;
    }
}

void VipPanel::initVip1(const VipSession& session, IDisposableTracker& tracker, EventStream events) {
    init(session.vip1, VipLevel::_1, session, tracker, std::move(events));
}

void VipPanel::initVip2(const VipSession& session, IDisposableTracker& tracker, EventStream events) {
    init(session.vip2, VipLevel::_2, session, tracker, std::move(events));
}

void VipPanel::init(const Vip& config, VipLevel level, const VipSession& session, IDisposableTracker& tracker,
                    EventStream events) {
    // The server sends no VIP prices: the labels stay blank.
    priceText->setText("");
    priceTextSmall->setText("");
    const Handle<VipPanel> self(this);
    // The levels are compared for equality, not for rank: a player at level 2 reads "Active" on
    // the second panel and `inactiveText` on the first.
    session.vipLevel.subscribe(tracker, [self, level](VipLevel current) {
        self->buttonText->setText(current == level ? std::string("Active") : self->inactiveText);
    });
    shopBadge->setup(config.badge);
    // The button and the larger click area share one handler, so both open the popup at this
    // panel's level.
    const auto open = [events, level](Unit) { events.push(makeEvent<ScreenEvents::ShowVipPopup>(level)); };
    UIExts::uiClick(viewButton).subscribe(tracker, open);
    UIExts::uiClick(clickArea).subscribe(tracker, open);
}

VipPopup::Init::Init(Handle<VipPopup> backing, EventStream events, VipSession session, IDisposableTracker& tracker)
    : backing(backing), session_(std::move(session)) {
    backing->node().setActive(false);
    const auto back = [events](Unit) { events.push(ScreenEvents::Back::instance); };
    UIExts::uiClick(backing->closeButton).subscribe(tracker, back);
    UIExts::uiClick(backing->overlay).subscribe(tracker, back);
    backing->vip1->initVip1(session_, tracker, events);
    backing->vip2->initVip2(session_, tracker, events);
}

// At level 1 the first panel is on and the second off. A level that is neither 1 nor 2 hides both
// panels, though the popup itself still opens.
void VipPopup::Init::show(VipLevel level) const {
    backing->node().setActive(true);
    backing->vip1->node().setActive(level == VipLevel::_1);
    backing->vip2->node().setActive(level == VipLevel::_2);
    backing->title->setText(format(backing->titleTemplate, static_cast<int>(level)));
    const auto config = session_.vip(level);
    backing->description->setText(config ? config.get().description : std::string("Unknown vip"));
}

} // namespace menus
