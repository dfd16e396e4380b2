/*
 * Hands the shop's component types to the engine's registry in a single call, and adds the preview
 * samples only after that call has returned.
 */
#include "menus/shop/registration.h"

#include "menus/shop/preview_samples.h"
#include "platform/engine/content/registration.h"

namespace menus {

void registerShopTypes() {
    kestrum::registerObjectTypes<ShopBadge, ShinyButton, ShopScreenButton, ShopScreenButtonGroup, ShopScreen,
                                 ShopOffersItem, ShopOffersPanel, SpecialOfferItem, SpecialOfferPanel, VipPanel,
                                 VipPopup>();
    ShopSamples::addPreviewSamples();
}

} // namespace menus
