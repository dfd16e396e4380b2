#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/values/option.h"

namespace qel::lib {

/// A place in a JSON document. Extending a path shares what it already holds.
class ConfigPath {
public:
    ConfigPath() = default;
    explicit ConfigPath(const std::vector<std::string>& path, const Option<std::string>& basedFrom = None);
    static ConfigPath root() { return {}; }

    /// `parent / text` that costs nothing until it is copied, extended or printed. Only for a path that is handed
    /// down a call while `parent` and `text` live; every copy of it is an ordinary path.
    static ConfigPath borrowing(const ConfigPath& parent, std::string_view text) { return ConfigPath(parent, text); }

    ConfigPath(const ConfigPath& other);
    ConfigPath(ConfigPath&& other) noexcept;
    ConfigPath& operator=(const ConfigPath& other);
    ConfigPath& operator=(ConfigPath&& other) noexcept;
    ~ConfigPath() = default;

    /// The segments, outermost first.
    std::vector<std::string> path() const;
    /// The text of the path that this one is relative to.
    Option<std::string> basedFrom() const;

    /// Adds the pieces of `text` between its dots, empty ones included.
    ConfigPath operator/(std::string_view text) const;
    ConfigPath indexed(int index) const;
    ConfigPath keyed(std::string_view key) const;
    ConfigPath baseOn(const ConfigPath& base) const;

    /// `a.b.[2]`.
    std::string pathStr() const;
    /// `(base).a.b.[2]`.
    std::string pathStrWithBase() const;
    std::string ToString() const;

private:
    struct Step;

    ConfigPath(const ConfigPath& parent, std::string_view text) : parent_(&parent), text_(text) {}
    /// The ordinary path that a borrowing one stands for; itself for an ordinary one.
    ConfigPath owned() const;

    std::shared_ptr<const Step> last_;
    std::shared_ptr<const ConfigPath> base_;
    /// Set for a borrowing path, which holds nothing else.
    const ConfigPath* parent_ = nullptr;
    std::string_view text_;
};

} // namespace qel::lib
