#pragma once

#include "menus/shop/shop_screen.h"

namespace menus::ShopSamples {

/// A player with 40 gems, four shop offers, a special offer ("none" drops it) and the VIP tiers.
ShopSession session(const std::string& variant);
void addPreviewSamples();

} // namespace menus::ShopSamples
