#pragma once

namespace menus {

/// The shop's, the offers', the special offer's and the VIP panels' components, with the menus preview's samples.
void registerShopTypes();

} // namespace menus
