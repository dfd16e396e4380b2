/*
 * Writes the icon's number, skipping icons without a number text.
 */
#include "menus/skills/technology_icon.h"

namespace game {

void TechnologyIcon::setNumber(std::string_view text) const {
    if (numberText) numberText->setText(text);
}

} // namespace game
