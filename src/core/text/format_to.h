#pragma once

#include "core/text/format.h"

namespace qel::lib {

/// `format` appended to `out`. With a string lent by `StringBuilderPool`, a text rebuilt often needs no new one.
void formatArgsTo(std::string& out, std::string_view text, std::initializer_list<FormatArg> args);

template <class... Args>
void formatTo(std::string& out, std::string_view text, const Args&... args) {
    formatArgsTo(out, text, {FormatArg(args)...});
}

} // namespace qel::lib
