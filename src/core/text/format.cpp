#include "core/text/format.h"

#include <cstdlib>

#include "core/exts/number_parsing.h"
#include "core/text/format_to.h"

namespace qel::lib {
namespace {

bool readWhole(std::string_view text, std::int16_t& value) {
    while (text.starts_with(' ')) text.remove_prefix(1);
    const auto parsed = parseWhole<std::int16_t>(text);
    if (parsed) value = parsed.get();
    return parsed.isSome();
}

/// Splits `text` at the first `separator`: keeps what is before it and returns what is after.
std::string_view cutAt(std::string_view& text, char separator) {
    const auto at = text.find(separator);
    if (at == std::string_view::npos) return {};
    const std::string_view tail = text.substr(at + 1);
    text = text.substr(0, at);
    return tail;
}

bool appendPlaceholder(std::string& out, std::string_view placeholder, std::initializer_list<FormatArg> args) {
    const std::string_view pattern = cutAt(placeholder, ':');
    const std::string_view widthText = cutAt(placeholder, ',');
    std::int16_t index = 0;
    std::int16_t width = 0;
    if (!readWhole(placeholder, index) || index < 0 || index >= std::ssize(args)) return false;
    if (!widthText.empty() && !readWhole(widthText, width)) return false;

    const std::string value = args.begin()[index].text(pattern);
    const auto padding = std::max<std::ptrdiff_t>(std::abs(width) - std::ssize(value), 0);
    out.append(width > 0 ? padding : 0, ' ').append(value).append(width < 0 ? padding : 0, ' ');
    return true;
}

} // namespace

std::string formatArgs(std::string_view text, std::initializer_list<FormatArg> args) {
    std::string out;
    formatArgsTo(out, text, args);
    return out;
}

void formatArgsTo(std::string& out, std::string_view text, std::initializer_list<FormatArg> args) {
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (c != '{' && c != '}') {
            out += c;
        } else if (at + 1 < text.size() && text[at + 1] == c) {
            out += text[at++];
        } else {
            const auto close = c == '{' ? text.find('}', at) : std::string_view::npos;
            if (close == std::string_view::npos || !appendPlaceholder(out, text.substr(at + 1, close - at - 1), args)) {
                fail<FormatException>("Bad placeholder at offset {0} of '{1}', given {2} arguments.", at, text,
                                      args.size());
            }
            at = close;
        }
    }
}

} // namespace qel::lib
