#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <span>

#include "core/exts/number_parsing.h"
#include "core/json/json.h"
#include "core/text/utf8.h"

namespace qel::lib::Json {
namespace {

enum class Token {
    None,
    CurlyOpen,
    CurlyClose,
    SquaredOpen,
    SquaredClose,
    Colon,
    Comma,
    String,
    Number,
    True,
    False,
    Null
};

using utf8::replacementCharacter;

bool isAscii(char c) { return static_cast<unsigned char>(c) < 0x80; }
bool isHighSurrogate(char32_t unit) { return (unit & ~0x3FFu) == 0xD800; }
bool isLowSurrogate(char32_t unit) { return (unit & ~0x3FFu) == 0xDC00; }

bool isPunctuation(char c) { return c == ',' || c == '}' || c == ']' || c == '{' || c == '[' || c == ':' || c == '"'; }

constexpr std::size_t wordBytes = sizeof(std::uint64_t);

/// Flags the bytes of `word` that end a string's plain run: a quote, a backslash or a byte of a longer character. The
/// lowest byte flagged, in memory order on a little-endian machine, is the first such byte; flags above it may be
/// false.
std::uint64_t plainRunEnds(std::uint64_t word) {
    constexpr std::uint64_t ones = 0x0101010101010101, highs = 0x8080808080808080;
    const auto zeroBytes = [](std::uint64_t bytes) { return (bytes - ones) & ~bytes & highs; };
    return zeroBytes(word ^ (ones * '"')) | zeroBytes(word ^ (ones * '\\')) | (word & highs);
}

bool endsPlainRun(char c) { return !isAscii(c) || c == '"' || c == '\\'; }

/// The first position from `at` on that holds a quote, a backslash or a byte of a longer character, or the end: eight
/// bytes at a time, as most of a string is plain.
std::size_t plainRunEnd(std::string_view text, std::size_t at) {
    if constexpr (std::endian::native == std::endian::little) {
        for (; at + wordBytes <= text.size(); at += wordBytes) {
            std::uint64_t word;
            std::memcpy(&word, text.data() + at, sizeof word);
            if (const auto found = plainRunEnds(word))
                return at + static_cast<std::size_t>(std::countr_zero(found) / 8);
        }
    }
    while (at < text.size() && !endsPlainRun(text[at])) ++at;
    return at;
}

/// The value of a hexadecimal digit, or -1.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool isAsciiWhiteSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

/// What a number is written with; anything else makes it a word of its own.
bool isNumberCharacter(char c) {
    return (c >= '0' && c <= '9') || c == '-' || c == '.' || c == 'e' || c == 'E' || c == '+';
}

/// A number's text, and whether it lacks a fraction and an exponent.
struct NumberWord {
    std::string_view text;
    bool whole;
};

JsonNode numberOf(NumberWord number) {
    const auto [word, whole] = number;
    if (whole) {
        if (const auto value = word.starts_with('-') ? None : parseWhole<std::uint64_t>(word)) return value.get();
        if (const auto value = parseWhole<std::int64_t>(word)) return value.get();
    }
    const auto real = parsePlainReal<double>(word);
    return real ? JsonNode(real.get()) : JsonNode();
}

/// The powers of ten that a double holds exactly.
constexpr int maxExactPower = 22;
constexpr auto exactPowersOfTen = [] {
    std::array<double, maxExactPower + 1> powers{};
    double power = 1;
    for (auto& each : powers) {
        each = power;
        power *= 10;
    }
    return powers;
}();

constexpr std::pair<std::string_view, Token> literals[] = {
    {"true", Token::True}, {"false", Token::False}, {"null", Token::Null}};

class Parser {
public:
    Parser(std::string_view text, JsonArena& arena) : text_(text), arena_(arena) {}

    JsonNode parseValue(int depth) { return parseByToken(nextToken(), depth); }

private:
    bool atEnd() const { return at_ == text_.size(); }

    void needMore() const {
        if (!atEnd()) return;
        if (strayClose_) {
            const StrayClose& stray = strayClose_.get();
            fail<FormatException>("The JSON text ends too early: the '{0}' at {1} does not close the {2} opened at {3}",
                                  text_[stray.at], stray.at, stray.list ? "list" : "object", stray.openedAt);
        }
        fail<FormatException>("The JSON text ends too early");
    }

    /// A closing bracket of the wrong kind inside a list or object: read leniently as no value, and named should the
    /// text then end inside that list or object.
    void noteStrayClose(std::size_t openedAt, bool list) {
        if (!strayClose_) strayClose_ = some(StrayClose{at_ - 1, openedAt, list});
    }

    /// The list or object opened at `openedAt` is done with, and no stray bracket in it matters any more.
    void closed(std::size_t openedAt) {
        if (strayClose_ && strayClose_.get().openedAt == openedAt) strayClose_ = None;
    }

    /// An unknown word abandons a list or object. Inside another, reading goes on there and meets the end of a text cut
    /// short; the first value abandoned ends the reading, so the text must still close it.
    template <class Read>
    JsonNode abandoned(int depth, std::size_t openedAt, std::vector<Read>& read, std::size_t first) {
        read.resize(first);
        needMore();
        if (depth == 1) needsClosing(openedAt);
        closed(openedAt);
        return {};
    }

    /// Counts brackets outside strings from the abandoning word on; the text must close the one opened at `openedAt`.
    void needsClosing(std::size_t openedAt) const {
        std::size_t open = 1;
        bool inString = false;
        for (std::size_t i = at_; i < text_.size(); ++i) {
            const char c = text_[i];
            if (inString) {
                if (c == '\\') {
                    ++i;
                } else if (c == '"') {
                    inString = false;
                }
            } else if (c == '"') {
                inString = true;
            } else if (c == '[' || c == '{') {
                ++open;
            } else if ((c == ']' || c == '}') && --open == 0) {
                return;
            }
        }
        fail<FormatException>("The JSON text ends too early: the {0} opened at {1} is never closed",
                              text_[openedAt] == '[' ? "list" : "object", openedAt);
    }

    void skipCharacter() {
        needMore();
        if (isAscii(text_[at_])) {
            ++at_;
        } else {
            takeCharacter();
        }
    }

    char32_t takeCharacter() {
        auto rest = text_.substr(at_);
        const auto character = utf8::takeCodePoint(rest);
        at_ = text_.size() - rest.size();
        return character;
    }

    bool atWhiteSpace() const {
        const char c = text_[at_];
        if (isAscii(c)) return isAsciiWhiteSpace(c);
        auto rest = text_.substr(at_);
        return utf8::isWhiteSpace(utf8::takeCodePoint(rest));
    }

    /// A number in its usual form, read in one pass: up to 19 digits with an optional fraction and a short exponent,
    /// ending in punctuation, ASCII white space or the end. A decimal is taken only where a double holds its digits and
    /// its power of ten exactly, so that their product or quotient is the nearest double, as the full conversion gives.
    /// Anything else is `None`, and the reading position stays.
    Option<JsonNode> quickNumber() {
        constexpr std::size_t mostDigits = 19, mostExponentDigits = 4;
        constexpr std::uint64_t exactDigits = std::uint64_t{1} << 53;
        constexpr std::uint64_t leastMagnitude = std::uint64_t{1} << 63;
        auto at = at_;
        const auto isDigitAt = [&](std::size_t i) { return i < text_.size() && text_[i] >= '0' && text_[i] <= '9'; };
        const bool negative = text_[at] == '-';
        if (negative) ++at;
        // Wraps past 19 digits, which are then refused.
        std::uint64_t digits = 0;
        const auto takeDigits = [&] {
            const auto first = at;
            for (; isDigitAt(at); ++at) digits = digits * 10 + static_cast<std::uint64_t>(text_[at] - '0');
            return at - first;
        };
        const auto wholeDigits = takeDigits();
        if (wholeDigits == 0) return None;
        std::size_t fractionDigits = 0;
        const bool fraction = at < text_.size() && text_[at] == '.';
        if (fraction) {
            ++at;
            fractionDigits = takeDigits();
            if (fractionDigits == 0) return None;
        }
        int exponent = 0;
        const bool hasExponent = at < text_.size() && (text_[at] == 'e' || text_[at] == 'E');
        if (hasExponent) {
            const bool negativeExponent = ++at < text_.size() && text_[at] == '-';
            if (negativeExponent || (at < text_.size() && text_[at] == '+')) ++at;
            const auto first = at;
            for (; isDigitAt(at) && at - first < mostExponentDigits; ++at) exponent = exponent * 10 + (text_[at] - '0');
            if (at == first || isDigitAt(at)) return None;
            if (negativeExponent) exponent = -exponent;
        }
        if (wholeDigits + fractionDigits > mostDigits || !endsWord(at)) return None;
        if (!fraction && !hasExponent) {
            if (negative && digits > leastMagnitude) return None;
            at_ = at;
            // Modular, as the least value's magnitude has no positive counterpart.
            return negative ? some(JsonNode(static_cast<std::int64_t>(0 - digits))) : some(JsonNode(digits));
        }
        const auto power = exponent - static_cast<int>(fractionDigits);
        if (digits > exactDigits || power < -maxExactPower || power > maxExactPower) return None;
        const auto magnitude = power < 0 ? static_cast<double>(digits) / exactPowersOfTen[-power]
                                         : static_cast<double>(digits) * exactPowersOfTen[power];
        at_ = at;
        return some(JsonNode(negative ? -magnitude : magnitude));
    }

    /// A number's word, read at once where it ends in punctuation, ASCII white space or the end.
    NumberWord nextNumber() {
        const auto start = at_;
        auto end = at_;
        bool whole = true;
        for (; end < text_.size() && isNumberCharacter(text_[end]); ++end) {
            if (text_[end] == '.' || text_[end] == 'e' || text_[end] == 'E') whole = false;
        }
        if (endsWord(end)) {
            at_ = end;
            return {text_.substr(start, end - start), whole};
        }
        const auto word = nextWord();
        return {word, word.find_first_of(".eE") == std::string_view::npos};
    }

    /// Whether a word read up to `end` ends there, for sure without looking at code points.
    bool endsWord(std::size_t end) const {
        return end == text_.size() || isPunctuation(text_[end]) || isAsciiWhiteSpace(text_[end]);
    }

    /// Whether `literal` stands at the reading position as a word of its own.
    bool atLiteral(std::string_view literal) const {
        return text_.substr(at_, literal.size()) == literal && endsWord(at_ + literal.size());
    }

    std::string_view nextWord() {
        const auto start = at_;
        while (!atEnd() && !isPunctuation(text_[at_]) && !atWhiteSpace()) skipCharacter();
        return text_.substr(start, at_ - start);
    }

    Token consumed(Token token) {
        ++at_;
        return token;
    }

    /// The punctuation or number that starts at the reading position, which is not the end, or `None`.
    Token tokenAt() {
        switch (const char c = text_[at_]) {
            case '{': return Token::CurlyOpen;
            case '[': return Token::SquaredOpen;
            case '"': return Token::String;
            case ':': return Token::Colon;
            case '}': return consumed(Token::CurlyClose);
            case ']': return consumed(Token::SquaredClose);
            case ',': return consumed(Token::Comma);
            default: return c == '-' || (c >= '0' && c <= '9') ? Token::Number : Token::None;
        }
    }

    /// At once where punctuation or a number stands right at the reading position, as in text without white space.
    Token nextToken() {
        if (!atEnd()) {
            if (const auto token = tokenAt(); token != Token::None) return token;
        }
        return nextTokenAfterSpace();
    }

    /// Out of line, so that `nextToken` stays small enough to inline where it is called.
    [[gnu::noinline]] Token nextTokenAfterSpace() {
        needMore();
        while (!atEnd() && isAsciiWhiteSpace(text_[at_])) ++at_;
        while (!atEnd() && atWhiteSpace()) skipCharacter();
        if (atEnd()) return Token::None;
        if (const auto token = tokenAt(); token != Token::None) return token;
        for (const auto& [literal, token] : literals) {
            if (atLiteral(literal)) {
                at_ += literal.size();
                return token;
            }
        }
        const auto word = nextWord();
        return word == "false"  ? Token::False
               : word == "true" ? Token::True
               : word == "null" ? Token::Null
                                : Token::None;
    }

    JsonNode parseByToken(Token token, int depth) {
        switch (token) {
            case Token::CurlyOpen: return parseObject(depth + 1);
            case Token::SquaredOpen: return parseArray(depth + 1);
            case Token::String: return {parseString(), arena_};
            case Token::Number: {
                if (auto number = quickNumber()) return std::move(number).get();
                return numberOf(nextNumber());
            }
            case Token::True: return true;
            case Token::False: return false;
            default: return {};
        }
    }

    std::size_t open(int depth) {
        if (depth > maxDepth) fail<FormatException>("The JSON text nests deeper than {0} levels", maxDepth);
        return at_++;
    }

    JsonNode parseObject(int depth) {
        const auto openedAt = open(depth);
        const auto first = members_.size();
        for (;;) {
            const auto token = nextToken();
            if (token == Token::Comma) continue;
            if (token == Token::None) return abandoned(depth, openedAt, members_, first);
            if (token == Token::CurlyClose) {
                closed(openedAt);
                JsonObject object(std::span<JsonMember>(members_).subspan(first), arena_);
                members_.resize(first);
                return {std::move(object), arena_};
            }
            if (token == Token::SquaredClose) noteStrayClose(openedAt, false);
            auto name = parseString();
            if (nextToken() != Token::Colon) return abandoned(depth, openedAt, members_, first);
            ++at_;
            auto value = parseValue(depth);
            members_.push_back({std::move(name), std::move(value)});
        }
    }

    JsonNode parseArray(int depth) {
        const auto openedAt = open(depth);
        const auto first = items_.size();
        for (;;) {
            const auto token = nextToken();
            if (token == Token::Comma) continue;
            if (token == Token::None) return abandoned(depth, openedAt, items_, first);
            if (token == Token::SquaredClose) {
                closed(openedAt);
                JsonList list(std::make_move_iterator(items_.begin() + first), std::make_move_iterator(items_.end()));
                items_.resize(first);
                return {std::move(list), arena_};
            }
            if (token == Token::CurlyClose) noteStrayClose(openedAt, true);
            if (token == Token::Colon) fail<FormatException>("A colon stands inside a JSON list at {0}", at_);
            auto item = parseByToken(token, depth);
            items_.push_back(std::move(item));
        }
    }

    /// Made at its length: a plain string from the text at once, any other written into a buffer kept for the next.
    std::string parseString() {
        skipCharacter();
        const auto first = std::exchange(at_, plainRunEnd(text_, at_));
        const auto plain = text_.substr(first, at_ - first);
        if (atEnd()) return std::string(plain);
        if (text_[at_] == '"') {
            ++at_;
            return std::string(plain);
        }
        return parseRestOfString(plain);
    }

    /// The most that one step of `parseRestOfString` writes: a word of plain bytes and one character.
    static constexpr std::size_t stepBytes = wordBytes + utf8::maxBytes;

    /// The rest of a string whose plain start is `plain`, from the quote, backslash or longer character at the reading
    /// position. `scratch_` is sized ahead of what is written, so that plain bytes go in a word at a time.
    std::string parseRestOfString(std::string_view plain) {
        if (scratch_.size() < plain.size() + stepBytes) scratch_.resize(std::bit_ceil(plain.size() + stepBytes));
        std::memcpy(scratch_.data(), plain.data(), plain.size());
        std::size_t written = plain.size();
        for (;;) {
            if (scratch_.size() - written < stepBytes) scratch_.resize(scratch_.size() * 2);
            char* to = scratch_.data() + written;
            if (std::endian::native == std::endian::little && text_.size() - at_ >= wordBytes) {
                std::uint64_t word;
                std::memcpy(&word, text_.data() + at_, sizeof word);
                std::memcpy(to, &word, sizeof word);
                const auto found = plainRunEnds(word);
                const auto run = found ? static_cast<std::size_t>(std::countr_zero(found) / 8) : wordBytes;
                at_ += run;
                written += run;
                if (!found) continue;
            } else {
                const auto end = plainRunEnd(text_, at_);
                std::memcpy(to, text_.data() + at_, end - at_);
                written += end - at_;
                at_ = end;
                if (atEnd()) break;
            }
            to = scratch_.data() + written;
            if (!isAscii(text_[at_])) {
                written += copyCharacter(to);
            } else if (text_[at_++] == '"' || atEnd()) {
                break;
            } else {
                written += writeEscape(to);
            }
        }
        return std::string(scratch_.data(), written);
    }

    /// Copies the longer character at the reading position to `to` as its bytes, or `replacementCharacter` for
    /// malformed ones, and returns the bytes written.
    std::size_t copyCharacter(char* to) {
        const auto first = at_;
        const auto lead = static_cast<std::uint8_t>(text_[at_]);
        // Two bytes, as most letters beyond ASCII take, are well formed whenever the second continues the first.
        if (lead >= 0xC2 && lead < 0xE0 && at_ + 1 < text_.size() && (text_[at_ + 1] & 0xC0) == 0x80) {
            at_ += 2;
        } else if (takeCharacter() == replacementCharacter) {
            return utf8::encodeTo(replacementCharacter, to);
        }
        std::memcpy(to, text_.data() + first, at_ - first);
        return at_ - first;
    }

    /// Writes what the escape after a backslash stands for to `to`, and returns the bytes written: an unknown escape
    /// stands for nothing.
    std::size_t writeEscape(char* to) {
        const char c = text_[at_];
        skipCharacter();
        switch (c) {
            case '"':
            case '\\':
            case '/': *to = c; return 1;
            case 'b': *to = '\b'; return 1;
            case 'f': *to = '\f'; return 1;
            case 'n': *to = '\n'; return 1;
            case 'r': *to = '\r'; return 1;
            case 't': *to = '\t'; return 1;
            case 'u': return utf8::encodeTo(escapedCharacter(), to);
            default: return 0;
        }
    }

    char32_t escapedUnit() {
        char32_t unit = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            const int digit = at_ + i < text_.size() ? hexDigit(text_[at_ + i]) : -1;
            if (digit < 0) fail<FormatException>("A bad \\u escape at {0}", at_);
            unit = unit << 4 | static_cast<char32_t>(digit);
        }
        at_ += 4;
        return unit;
    }

    char32_t escapedCharacter() {
        const auto first = escapedUnit();
        if (!isHighSurrogate(first)) return isLowSurrogate(first) ? replacementCharacter : first;
        const auto afterFirst = at_;
        if (text_.substr(at_).starts_with("\\u")) {
            at_ += 2;
            const auto second = escapedUnit();
            if (isLowSurrogate(second)) return 0x10000 + ((first & 0x3FF) << 10) + (second & 0x3FF);
        }
        at_ = afterFirst;
        return replacementCharacter;
    }

    struct StrayClose {
        std::size_t at = 0, openedAt = 0;
        bool list = false;
    };

    std::string_view text_;
    JsonArena& arena_;
    std::size_t at_ = 0;
    /// What the lists and objects being read hold so far, innermost last: each is made at its size when it closes.
    std::vector<JsonNode> items_;
    std::vector<JsonMember> members_;
    std::string scratch_;
    Option<StrayClose> strayClose_;
};

} // namespace

JsonNode Deserialize(std::string_view text) {
    // A byte-order mark says only that the text is UTF-8.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    // About what a tree takes for each byte of its text.
    constexpr std::size_t treeBytesPerTextByte = 4;
    // The reader holds the arena while it reads; the nodes hold it after.
    const std::unique_ptr<JsonArena, decltype([](JsonArena* arena) { arena->release(); })> arena(
        JsonArena::create(text.size() * treeBytesPerTextByte));
    return Parser(text, *arena).parseValue(0);
}

} // namespace qel::lib::Json
