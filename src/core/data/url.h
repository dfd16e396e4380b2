#pragma once

#include <string>
#include <string_view>

#include "core/fields/fields.h"
#include "core/values/option.h"

namespace qel::lib {

/// A URL as unchecked text.
class Url {
public:
    Url() = default;
    explicit Url(std::string url) : url_(std::move(url)) {}
    static Url a(std::string url) { return Url(std::move(url)); }

    const std::string& url() const { return url_; }
    const std::string& asString() const { return url_; }
    operator const std::string&() const { return url_; }

    Url operator+(const Url& other) const { return Url(url_ + other.url_); }
    /// Puts a slash between the two unless this one ends with it.
    Url operator/(std::string_view segment) const;

    bool operator==(const Url&) const = default;
    int GetHashCode() const { return hashOf(url_); }
    std::string ToString() const;
    QEL_FIELDS(url_)

private:
    std::string url_;
};

QEL_EXCEPTION(UriFormatException);

/// An absolute URI (RFC 3986), with scheme and host in lower case and no default port.
class Uri {
public:
    Uri() = default;
    /// Throws `UriFormatException`.
    explicit Uri(std::string_view text);

    const std::string& scheme() const { return scheme_; }
    /// What stands before the `@`; may be empty.
    const std::string& userInfo() const { return userInfo_; }
    const std::string& host() const { return host_; }
    /// The port given, else the scheme's default, else -1.
    int port() const;
    const std::string& path() const { return path_; }
    /// With the leading `?` or `#`; may be empty.
    const std::string& query() const { return query_; }
    const std::string& fragment() const { return fragment_; }

    bool operator==(const Uri&) const = default;
    int GetHashCode() const { return hashOf(ToString()); }
    std::string ToString() const;

private:
    void readAuthority(std::string_view authority);

    std::string scheme_, userInfo_, host_, path_, query_, fragment_;
    int explicitPort_ = -1;
    bool hasAuthority_ = false;
};

namespace UrlExts {

inline Url toUrl(const Uri& uri) { return Url(uri.ToString()); }

} // namespace UrlExts
} // namespace qel::lib
