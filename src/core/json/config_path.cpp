/*
 * Builds and prints places in a document as chains of immutable steps, linked from the last back
 * to the first, so that paths with a common start share it. A borrowing path has no steps, just a
 * pointer to its parent and a view of text; copying, moving or reading it first goes through
 * `owned`, which makes the real chain. A base is a separate path that affects the printed form.
 */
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

ConfigPath::ConfigPath(const ConfigPath& other) : last_(other.last_), base_(other.base_) {
    // The borrowed pointer is never copied, so the new path does not depend on how long the parent
    // lives.
    if (other.parent_) *this = other.owned();
}

ConfigPath::ConfigPath(ConfigPath&& other) noexcept : last_(std::move(other.last_)), base_(std::move(other.base_)) {
    // A borrowing path may be moved up and out of the call that it was made for.
    if (other.parent_) *this = other.owned();
}

ConfigPath& ConfigPath::operator=(const ConfigPath& other) {
    if (this != &other) *this = ConfigPath(other);
    return *this;
}

ConfigPath& ConfigPath::operator=(ConfigPath&& other) noexcept {
    if (this == &other) return *this;
    // `owned` finishes before anything here is overwritten, so `other` may borrow from this very
    // path.
    if (other.parent_) return *this = other.owned();
    last_ = std::move(other.last_);
    base_ = std::move(other.base_);
    // This path may itself have been a borrowing one, and a leftover parent would hide the new
    // steps.
    parent_ = nullptr;
    text_ = {};
    return *this;
}

ConfigPath ConfigPath::owned() const {
    if (!parent_) return *this;
    // The parent may be borrowing too, so the chain is resolved from the outermost path inwards.
    const ConfigPath parent = parent_->owned();
    ConfigPath result;
    result.last_ = std::make_shared<const Step>(Step{parent.last_, std::string(text_)});
    result.base_ = parent.base_;
    return result;
}

std::vector<std::string> ConfigPath::path() const {
    if (parent_) return owned().path();
    // Splitting the joined text breaks a step such as "a.b" into two segments.
    return last_ ? Extensions::StringExts::split(pathStr(), '.') : std::vector<std::string>();
}

Option<std::string> ConfigPath::basedFrom() const {
    if (parent_) return owned().basedFrom();
    return base_ ? some(base_->pathStrWithBase()) : None;
}

ConfigPath ConfigPath::operator/(std::string_view text) const {
    if (parent_) return owned() / text;
    ConfigPath result;
    // The new step points at the old chain, which stays as it was, so siblings can grow from one
    // parent.
    result.last_ = std::make_shared<const Step>(Step{last_, std::string(text)});
    result.base_ = base_;
    return result;
}

ConfigPath ConfigPath::indexed(int index) const { return *this / ('[' + std::to_string(index) + ']'); }

ConfigPath ConfigPath::keyed(std::string_view key) const { return *this / format("[key={0}]", key); }

ConfigPath ConfigPath::baseOn(const ConfigPath& base) const {
    ConfigPath result = *this;
    // The stored copy is an ordinary path even if `base` borrows. It replaces any earlier base.
    result.base_ = std::make_shared<const ConfigPath>(base);
    return result;
}

std::string ConfigPath::pathStr() const {
    if (parent_) return owned().pathStr();
    std::string text;
    // Runs from the last step to the first, adding at the front: ".[2]", then ".b.[2]", then
    // "a.b.[2]". The first step gets no dot.
    for (const auto* step = last_.get(); step; step = step->previous.get()) {
        text.insert(0, step->previous ? '.' + step->text : step->text);
    }
    return text;
}

std::string ConfigPath::pathStrWithBase() const {
    if (parent_) return owned().pathStrWithBase();
    // Bases nest: "a" based on "y", itself based on "x", gives "((x).y).a".
    return base_ ? '(' + base_->pathStrWithBase() + ")." + pathStr() : pathStr();
}

std::string ConfigPath::ToString() const { return "ConfigPath[" + pathStrWithBase() + "]"; }

} // namespace qel::lib
