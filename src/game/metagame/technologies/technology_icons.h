#pragma once

#include "core/collections/dictionary.h"
#include "game/metagame/technologies/technology.h"
#include "platform/engine/content/asset.h"

namespace game {

class TechnologyIcons final : public Asset {
public:
    /// By `Technology::Meta::iconName`.
    Dictionary<std::string, TechnologyIconTemplate> icons;
    QEL_FIELDS(icons)

    /// The icon of `type`, which for some kinds is the technology's own. Throws when the asset lacks it.
    const TechnologyIconTemplate& get(TechnologyType type, const Technology& technology) const {
        const std::string& name = Technology::metaFor(type).iconName;
        return name.empty() ? technology.iconTemplate : icons.at(name);
    }
};

} // namespace game
