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

    std::shared_ptr<const Step> last_;
    std::shared_ptr<const ConfigPath> base_;
};

} // namespace qel::lib
