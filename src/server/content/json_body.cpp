/*
 * Walks a text once against the JSON grammar and builds nothing; only a text that passes goes on
 * to `Json::Deserialize`. The reading methods share one cursor, `at_`: they move it past what they
 * accept and return false at the first mismatch, which ends the whole check. A failed read leaves
 * the cursor where it stopped, so a checker serves one text, once.
 */
#include "server/content/json_body.h"

#include "core/json/json.h"

namespace server {
namespace {

class Checker {
public:
    explicit Checker(std::string_view text) : text_(text) {}

    bool whole() {
        skipSpace();
        if (!value(0)) return false;
        skipSpace();
        // Anything left over fails, such as the second value of `{} {}`.
        return at_ == text_.size();
    }

private:
    // `depth` counts the lists and objects open around the value, so `[[1]]` reaches `list` with 1
    // and then with 2.
    bool value(int depth) {
        if (at_ == text_.size()) return false;
        switch (text_[at_]) {
            case '{': return object(depth + 1);
            case '[': return list(depth + 1);
            case '"': return string();
            case 't': return word("true");
            case 'f': return word("false");
            case 'n': return word("null");
            default: return number();
        }
    }

    bool object(int depth) {
        // Tested before going deeper, so the text cannot drive the recursion past the limit.
        if (depth > Json::maxDepth) return false;
        ++at_;
        skipSpace();
        if (take('}')) return true;
        for (;;) {
            skipSpace();
            // Also reached after a comma, so `{"a":1,}` fails here: a `}` starts no key.
            if (peek() != '"' || !string()) return false;
            skipSpace();
            if (!take(':')) return false;
            skipSpace();
            if (!value(depth)) return false;
            skipSpace();
            if (take('}')) return true;
            if (!take(',')) return false;
        }
    }

    bool list(int depth) {
        if (depth > Json::maxDepth) return false;
        ++at_;
        skipSpace();
        if (take(']')) return true;
        for (;;) {
            skipSpace();
            if (!value(depth)) return false;
            skipSpace();
            if (take(']')) return true;
            if (!take(',')) return false;
        }
    }

    bool string() {
        ++at_;
        while (at_ < text_.size()) {
            // Unsigned, since a byte of a UTF-8 sequence can be negative as a plain `char` and
            // would then pass for a control character below.
            const auto c = static_cast<unsigned char>(text_[at_++]);
            if (c == '"') return true;
            if (c < 0x20) return false;
            if (c != '\\') continue;
            if (at_ == text_.size()) return false;
            const char escaped = text_[at_++];
            if (escaped == 'u') {
                for (int i = 0; i < 4; ++i) {
                    // At the end of the text `peek` gives '\0', which is no hex digit, so an
                    // escape that is cut short fails too.
                    if (!isHex(peek())) return false;
                    ++at_;
                }
            } else if (std::string_view("\"\\/bfnrt").find(escaped) == std::string_view::npos) {
                return false;
            }
        }
        return false;
    }

    bool number() {
        take('-');
        // A leading zero stands alone: of `01` only the `0` is read, and the caller fails on the
        // `1`.
        if (take('0')) {
        } else if (isDigit(peek())) {
            skipDigits();
        } else {
            return false;
        }
        if (take('.')) {
            if (!isDigit(peek())) return false;
            skipDigits();
        }
        if (take('e') || take('E')) {
            if (!take('+')) take('-');
            if (!isDigit(peek())) return false;
            skipDigits();
        }
        return true;
    }

    bool word(std::string_view expected) {
        if (!text_.substr(at_).starts_with(expected)) return false;
        at_ += expected.size();
        return true;
    }

    char peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
    bool take(char c) {
        if (peek() != c || at_ == text_.size()) return false;
        ++at_;
        return true;
    }
    void skipSpace() {
        while (at_ < text_.size() &&
               (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r'))
            ++at_;
    }
    void skipDigits() {
        while (isDigit(peek())) ++at_;
    }
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }
    static bool isHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

    std::string_view text_;
    std::size_t at_ = 0;
};

} // namespace

bool isOneJsonValue(std::string_view text) { return Checker(text).whole(); }

JsonNode readJsonBody(std::string_view body) {
    if (!isOneJsonValue(body)) throw FormatException("The body is not exactly one JSON value");
    return Json::Deserialize(body);
}

} // namespace server
