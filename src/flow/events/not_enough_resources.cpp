/*
 * Tells the player which resource is short and by how much, and offers the way to the matching
 * part of the shop. A lack arrives as one of four cases carrying the amount needed. The handler
 * for that case subtracts what the session holds at that moment and passes the kind and the
 * difference to one shared popup builder.
 */
#include "core/math/color_exts.h"
#include "flow/events/event_stream_handling.h"
#include "online/records/state/game_state.h"

namespace flow {

std::string EventStreamHandling::addColor(std::string_view text, const Color& color) {
    return format("<color=#{0}>{1}</color>", ColorExts::toHex(Color32(color)), text);
}

void EventStreamHandling::onNotEnoughResources(const NotEnoughResources& lack) {
    lack.voidFold([this](std::uint32_t needed) { onNotEnoughResearchTokens(needed); },
                  [this](std::uint32_t needed) { onNotEnoughSkinTokens(needed); },
                  [this](std::uint32_t needed) { onNotEnoughSoftCurrency(needed); },
                  [this](std::uint32_t needed) { onNotEnoughHardCurrency(needed); });
}

void EventStreamHandling::onNotEnoughSkinTokens(std::uint32_t needed) {
    // The need is widened before the subtraction, so that it is done in signed 64 bits and not in
    // the unsigned 32 bits of the argument. With 50 needed and 30 held, the popup says 20 more.
    notEnoughPopup(NotEnoughResources::Kind::SkinTokens, std::int64_t{needed} - session().skinTokens());
}

void EventStreamHandling::onNotEnoughResearchTokens(std::uint32_t needed) {
    notEnoughPopup(NotEnoughResources::Kind::ResearchTokens,
                   std::int64_t{needed} - session().gameState()->user()->researchTokens);
}

void EventStreamHandling::onNotEnoughSoftCurrency(std::uint32_t needed) {
    notEnoughPopup(NotEnoughResources::Kind::SoftCurrency, std::int64_t{needed} - session().softCurrency());
}

void EventStreamHandling::onNotEnoughHardCurrency(std::uint32_t needed) {
    notEnoughPopup(NotEnoughResources::Kind::HardCurrency, std::int64_t{needed} - session().hardCurrency());
}

void EventStreamHandling::notEnoughPopup(NotEnoughResources::Kind kind, std::int64_t missing) {
    const GameConfigAsset& config = *session().gameConfig();
    struct Look {
        const char* title;
        Handle<Sprite> icon;
        ShopSection section;
    };
    // Choosing title, icon and shop section in one lambda lets the result be const and keeps the
    // three in step. A value outside the four kinds leaves the switch and fails below it.
    const Look look = [&]() -> Look {
        using enum NotEnoughResources::Kind;
        switch (kind) {
            case SkinTokens: return {"Not enough t-shirts", config.skinTokenIcon, ShopSection::toSkinTokens};
            case ResearchTokens: return {"Not enough vials", config.researchTokenIcon, ShopSection::toResearchTokens};
            case SoftCurrency: return {"Not enough gold", config.softCurrencyIcon, ShopSection::toGold};
            case HardCurrency: return {"Not enough gems", config.hardCurrencyIcon, ShopSection::toGems};
        }
        fail<ArgumentOutOfRangeException>(format("NotEnoughResources kind {0}", static_cast<int>(kind)));
    }();
    // Copied out so that the button's callback holds its own value: it runs after this function
    // has returned, when look is gone.
    const ShopSection section = look.section;
    showMessagePopup(
        {.message = look.title,
         .icon = some(look.icon),
         .info = some(format("You need {0} more", addColor(toText(missing), host_.resourceColor(kind)))),
         .confirmButton = some(MessagePopup::Button{"Purchase", SessionCallback(whileAlive([this, section] {
                                                        // The order matters: the history is back at its root
                                                        // before the shop replaces the current screen,
                                                        // however deep the player was when the popup opened.
                                                        sc().backToRoot();
                                                        replaceScreen(host_.shopScrolledTo(section));
                                                    }))})});
}

} // namespace flow
