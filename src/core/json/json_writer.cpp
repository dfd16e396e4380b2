#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/exts/number_parsing.h"
#include "core/json/json.h"
#include "core/text/utf8.h"

namespace qel::lib::Json {
namespace {

std::string withDigits(double value, int digits) {
    char buffer[32];
    std::string text(buffer, std::to_chars(buffer, std::end(buffer), value, std::chars_format::general, digits).ptr);
    std::ranges::replace(text, 'e', 'E');
    return text;
}

template <class Real>
std::string realText(Real value, int usualDigits, int allDigits) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    auto text = withDigits(value, usualDigits);
    return parsePlainReal<Real>(text).exists(value) ? text : withDigits(value, allDigits);
}

class Serializer {
public:
    void writeValue(const JsonNode& node) {
        using enum JsonNode::Kind;
        switch (node.kind()) {
            case Null: text += "null"; break;
            case Bool: text += node.asBool().get() ? "true" : "false"; break;
            case Unsigned: text += std::to_string(node.asUnsigned().get()); break;
            case Signed: text += std::to_string(node.asSigned().get()); break;
            case Double: text += realText(node.asReal().get(), 15, 17); break;
            case Float: text += realText(static_cast<float>(node.asReal().get()), 7, 9); break;
            case Text: writeString(*node.asText()); break;
            case List: writeArray(*node.asList()); break;
            case Object: writeObject(*node.asObject()); break;
        }
    }

    std::string text;

private:
    void writeArray(const JsonList& list) {
        text += '[';
        for (const auto& item : list) {
            if (&item != list.data()) text += ',';
            writeValue(item);
        }
        text += ']';
    }

    void writeObject(const JsonObject& object) {
        text += '{';
        for (const auto& member : object) {
            if (&member != &*object.begin()) text += ',';
            writeString(member.Key);
            text += ':';
            writeValue(member.Value);
        }
        text += '}';
    }

    void writeString(std::string_view value) {
        text += '"';
        while (!value.empty()) writeCharacter(utf8::takeCodePoint(value));
        text += '"';
    }

    void writeCharacter(char32_t c) {
        switch (c) {
            case '"': text += "\\\""; return;
            case '\\': text += "\\\\"; return;
            case '\b': text += "\\b"; return;
            case '\f': text += "\\f"; return;
            case '\n': text += "\\n"; return;
            case '\r': text += "\\r"; return;
            case '\t': text += "\\t"; return;
            default: break;
        }
        if (c >= ' ' && c <= '~') {
            text += static_cast<char>(c);
        } else if (c <= 0xFFFF) {
            writeUnit(c);
        } else {
            writeUnit(0xD800 + ((c - 0x10000) >> 10));
            writeUnit(0xDC00 + (c & 0x3FF));
        }
    }

    void writeUnit(std::uint64_t unit) { text.append("\\u").append(numberText(unit, "x4")); }
};

} // namespace

std::string Serialize(const JsonNode& node) {
    Serializer serializer;
    serializer.writeValue(node);
    return std::move(serializer.text);
}

} // namespace qel::lib::Json
