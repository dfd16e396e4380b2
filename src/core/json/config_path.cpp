#include "core/json/config_path.h"

#include "core/exts/string_exts.h"

namespace qel::lib {

struct ConfigPath::Step {
    std::shared_ptr<const Step> previous;
    /// One or more segments, joined by dots.
    std::string text;
};

ConfigPath::ConfigPath(const std::vector<std::string>& path, const Option<std::string>& basedFrom) {
    for (const auto& segment : path) *this = *this / segment;
    if (basedFrom) *this = baseOn(root() / basedFrom.get());
}

std::vector<std::string> ConfigPath::path() const {
    return last_ ? Extensions::StringExts::split(pathStr(), '.') : std::vector<std::string>();
}

Option<std::string> ConfigPath::basedFrom() const { return base_ ? some(base_->pathStrWithBase()) : None; }

ConfigPath ConfigPath::operator/(std::string_view text) const {
    ConfigPath result;
    result.last_ = std::make_shared<const Step>(Step{last_, std::string(text)});
    result.base_ = base_;
    return result;
}

ConfigPath ConfigPath::indexed(int index) const { return *this / ('[' + std::to_string(index) + ']'); }

ConfigPath ConfigPath::keyed(std::string_view key) const { return *this / format("[key={0}]", key); }

ConfigPath ConfigPath::baseOn(const ConfigPath& base) const {
    auto result = *this;
    result.base_ = std::make_shared<const ConfigPath>(base);
    return result;
}

std::string ConfigPath::pathStr() const {
    std::string text;
    for (const auto* step = last_.get(); step; step = step->previous.get()) {
        text.insert(0, step->previous ? '.' + step->text : step->text);
    }
    return text;
}

std::string ConfigPath::pathStrWithBase() const {
    return base_ ? '(' + base_->pathStrWithBase() + ")." + pathStr() : pathStr();
}

std::string ConfigPath::ToString() const { return "ConfigPath[" + pathStrWithBase() + "]"; }

} // namespace qel::lib
