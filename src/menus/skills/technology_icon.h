#pragma once

#include "platform/engine/text/text.h"
#include "progression/metagame/technologies/description_template.h"
#include "progression/metagame/technologies/technology.h"

// The icon is named by the game's technology data, so it lives in the game's namespace; only the menus draw it.

namespace game {

/// The picture of one kind of technology, copied into skill buttons, with the wording of its description.
class TechnologyIcon final : public SceneComponent {
public:
    using DescriptionTemplate = ::game::DescriptionTemplate;

    /// The description template, as the designer wrote it.
    std::string description;
    Handle<kestrum::Text> numberText;
    QEL_FIELDS(description, numberText)

    DescriptionTemplate descriptionTemplate() const { return {description}; }
    void setNumber(std::string_view text) const;
};

} // namespace game
