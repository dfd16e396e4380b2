#pragma once

#include "menus/shop/shop_screen.h"

namespace menus::ShopSamples {

/// A player with 40 gems, four shop offers, a special offer and the VIP tiers. Variants: "none" drops the special
/// offer, "small" gives it three items and "offer1" to "offer5" that many; "gold" and "vip" scroll to those sections,
/// and "vip" holds the first tier. The VIP popup shows the first tier, or the second for "tier2".
ShopSession session(const std::string& variant);
void addPreviewSamples();

} // namespace menus::ShopSamples
