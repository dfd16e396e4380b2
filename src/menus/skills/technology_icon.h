#pragma once

#include <regex>

#include "game/metagame/technologies/technology.h"
#include "platform/engine/text/text.h"

// The icon is named by the game's technology data, so it lives in the game's namespace; only the menus draw it.

namespace game {

/// The picture of one kind of technology, copied into skill buttons, with the wording of its description.
class TechnologyIcon final : public SceneComponent {
public:
    /// A description with "%1" for the number and %{singular|plural} for a choice of wording.
    struct DescriptionTemplate {
        std::string template_;
        QEL_RECORD(DescriptionTemplate, template_)

        /// %{singular|plural}: the two alternatives are the shortest texts that complete the match.
        static const std::regex& PLURAL_RE();

        /// Puts `value` in place of each "%1", then picks the singular or plural of each choice.
        std::string apply(std::string_view value, bool plural) const;
    };

    /// The description template, as the designer wrote it.
    std::string description;
    Handle<kestrum::Text> numberText;
    QEL_FIELDS(description, numberText)

    DescriptionTemplate descriptionTemplate() const { return {description}; }
    void setNumber(std::string_view text) const;
};

} // namespace game
