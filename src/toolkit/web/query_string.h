/*
 * Builds a query string pair by pair, encoding each key and value as append adds it, so that the
 * text held is already in its final form.
 */
#pragma once

#include "core/collections/immutable_list.h"
#include "core/values/tpl.h"
#include "toolkit/base.h"

namespace vrk {

/// Percent-encoded `a=1&b=2`, without the '?'.
class QueryString {
public:
    // The extractors go through std::invoke, so member pointers work as well as lambdas.
    static QueryString build(const auto& qsParams, auto extractKey, auto extractValue) {
        QueryString query;
        for (const auto& param : qsParams)
            query.append(std::invoke(extractKey, param), std::invoke(extractValue, param));
        return query;
    }
    /// From pairs of any kind.
    static QueryString build(const auto& qsParams) {
        QueryString query;
        for (const auto& [key, value] : qsParams) query.append(key, value);
        return query;
    }
    /// A '+' stays a '+'.
    static ImmutableList<Tpl<std::string, std::string>> parseKV(std::string_view str);

    // Takes plain text: an already encoded "%41" would become "%2541".
    void append(std::string_view key, std::string_view value);
    const std::string& queryString() const { return text_; }
    const std::string& asString() const { return text_; }
    std::string ToString() const { return format("{0}({1})", "QueryString", text_); }

private:
    std::string text_;
};

} // namespace vrk
