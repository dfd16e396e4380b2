#include "sim/state/fields/frame_differ.h"

namespace detrix::FrameDiffer {

void appendLine(std::string& text, int depth, std::string_view name, const std::string* valueText) {
    text.append(static_cast<size_t>(2 * depth), ' ').append(name);
    if (valueText) text.append(": ").append(*valueText);
    text += '\n';
}

std::string_view takeFieldName(std::string_view& names) {
    std::string_view name = takeListedName(names);
    // An entity lists its header and its own fields through accessors.
    if (name.ends_with("()")) name.remove_suffix(2);
    return name;
}

} // namespace detrix::FrameDiffer
