#pragma once

#include "core/collections/dictionary.h"
#include "platform/engine/content/asset.h"
#include "progression/metagame/technologies/technology.h"

namespace game {

class TechnologyIcons final : public Asset {
public:
    /// By `Technology::Meta::iconName`.
    Dictionary<std::string, TechnologyIconTemplate> icons;
    QEL_FIELDS(icons)

    /// The icon of `technology`: its kind's entry, or for a kind whose technologies bring their own, that one. An
    /// empty template when the asset lacks it.
    const TechnologyIconTemplate& get(const Technology& technology) const {
        static const auto& none = *new TechnologyIconTemplate();
        const std::string& name = technology.meta().iconName;
        if (name.empty() && technology.iconTemplate) return technology.iconTemplate;
        // A technology that brings no icon of its own shows the entry named after its kind.
        const auto* entry = icons.find(name.empty() ? toText(technology.type) : name);
        return entry ? *entry : none;
    }
};

} // namespace game
