/*
 * Fills a description in two passes, number first and wording second: "%1 more %{shot|shots}" with
 * "2" and plural becomes "2 more shots".
 */
#include "progression/metagame/technologies/description_template.h"

namespace game {

const std::regex& DescriptionTemplate::PLURAL_RE() {
    static const auto& re = *new std::regex(R"(\%\{(.*?)\|(.*?)\})");
    return re;
}

std::string DescriptionTemplate::apply(std::string_view value, bool plural) const {
    std::string text = template_;
    constexpr std::string_view mark = "%1";
    // The search resumes behind the inserted value, so a "%1" inside the value itself is not
    // replaced again.
    for (size_t at = text.find(mark); at != text.npos; at = text.find(mark, at + value.size())) {
        text.replace(at, mark.size(), value);
    }
    return std::regex_replace(text, PLURAL_RE(), plural ? "$2" : "$1");
}

} // namespace game
