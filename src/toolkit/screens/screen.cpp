/*
 * Builds the names that screens carry in analytics and logs, and reads the Escape key as the
 * default back press.
 */
#include "toolkit/screens/screen.h"

#include "core/exts/string_exts.h"
#include "platform/engine/input/input.h"

namespace vrk {

std::string IScreenExts::analyticsScreenName(const IScreen<>& screen) {
    return Extensions::StringExts::joinOpt(screen.baseScreenName(), screen.nameSuffix(), " ");
}

std::string detail::spaceOutCamelCase(std::string_view text) {
    std::string spaced;
    spaced.reserve(text.size() + 4);
    for (size_t i = 0; i < text.size(); ++i) {
        spaced += text[i];
        const bool lowerThenUpper =
            i + 1 < text.size() && text[i] >= 'a' && text[i] <= 'z' && text[i + 1] >= 'A' && text[i + 1] <= 'Z';
        if (lowerThenUpper) {
            spaced += ' ';
            // Copies the capital and steps past it; a capital cannot start another pair, so none
            // is missed. "FAQScreen" stays whole.
            spaced += text[++i];
        }
    }
    return spaced;
}

bool detail::escapeWentDown() { return Input::getKeyDown(KeyCode::Escape); }

} // namespace vrk
