/*
 * Writes a price into its label, with zero shown as FREE.
 */
#include "menus/widgets/price_displays.h"

namespace menus {

void PriceDisplay::setAmount(std::uint32_t value) const { amount->setText(value == 0 ? "FREE" : toText(value)); }

} // namespace menus
