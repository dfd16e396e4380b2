#pragma once

#include <string>
#include <string_view>

#include "core/json/json_node.h"
#include "server/base.h"

namespace server {

/// A value of a request body or a content file is missing or of another form. The message names its path.
QEL_EXCEPTION(FieldException);

/// Typed, range-checked reads of one JSON object; every miss throws `FieldException` naming the path.
class JsonFields {
public:
    /// Throws when `node` is no object.
    JsonFields(const JsonNode& node, std::string path);

    bool has(std::string_view key) const { return object_->find(key) != nullptr; }
    const JsonNode& node(std::string_view key) const;
    JsonFields object(std::string_view key) const;
    const JsonList& list(std::string_view key) const;
    const std::string& text(std::string_view key) const;
    Option<std::string> optText(std::string_view key) const;
    bool boolean(std::string_view key) const;
    std::uint32_t u32(std::string_view key) const;
    std::int32_t i32(std::string_view key) const;
    std::int16_t i16(std::string_view key) const;
    double real(std::string_view key) const;

    const JsonObject& members() const { return *object_; }
    std::string pathOf(std::string_view key) const;
    [[noreturn]] void fail(std::string_view key, std::string_view problem) const;

private:
    JsonNode holder_;
    const JsonObject* object_;
    std::string path_;
};

/// The same reads for a lone node; `path` names it in errors.
std::uint32_t readU32(const JsonNode& node, std::string_view path);
std::int64_t readInteger(const JsonNode& node, std::string_view path);
const std::string& readText(const JsonNode& node, std::string_view path);

} // namespace server
