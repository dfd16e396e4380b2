#pragma once

#include <initializer_list>

#include "core/text/to_text.h"

namespace qel::lib {

/// Refers to a value of any type for the length of one call.
class FormatArg {
public:
    template <class T>
    explicit FormatArg(const T& value) : value_(&value), text_(&textOf<T>) {}

    std::string text(std::string_view pattern) const { return text_(value_, pattern); }

private:
    template <class T>
    static std::string textOf(const void* value, std::string_view pattern) {
        return lib::toText(*static_cast<const T*>(value), pattern);
    }

    const void* value_;
    std::string (*text_)(const void*, std::string_view);
};

std::string formatArgs(std::string_view text, std::initializer_list<FormatArg> args);

/// Replaces each `{index}`, `{index:pattern}` or `{index,width:pattern}` by that argument's `toText`; a negative
/// width pads on the right. `{{` and `}}` are braces. Unused arguments are allowed; a malformed text throws
/// `FormatException`.
template <class... Args>
std::string format(std::string_view text, const Args&... args) {
    return formatArgs(text, {FormatArg(args)...});
}

namespace detail {

template <class Error>
[[noreturn, gnu::cold, gnu::noinline]] void throwFormatted(std::string_view text,
                                                           std::initializer_list<FormatArg> args) {
    throw Error(args.size() == 0 ? std::string(text) : formatArgs(text, args));
}

} // namespace detail

/// Throws an `Error` with the formatted message. With no arguments `text` is the message as it stands.
template <class Error = Exception, class... Args>
[[noreturn, gnu::cold]] void fail(std::string_view text, const Args&... args) {
    detail::throwFormatted<Error>(text, {FormatArg(args)...});
}

} // namespace qel::lib
