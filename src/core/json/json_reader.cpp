#include <bit>
#include <cstring>
#include <memory>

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

/// The first position from `at` on that holds a quote, a backslash or a byte of a longer character, or the end: eight
/// bytes at a time, as most of a string is plain.
std::size_t plainRunEnd(std::string_view text, std::size_t at) {
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint64_t ones = 0x0101010101010101, highs = 0x8080808080808080;
        // The lowest byte flagged is the first zero byte; flags above it may be false.
        const auto zeroBytes = [](std::uint64_t word) { return (word - ones) & ~word & highs; };
        for (; at + sizeof(std::uint64_t) <= text.size(); at += sizeof(std::uint64_t)) {
            std::uint64_t word;
            std::memcpy(&word, text.data() + at, sizeof word);
            const std::uint64_t found =
                zeroBytes(word ^ (ones * '"')) | zeroBytes(word ^ (ones * '\\')) | (word & highs);
            if (found) return at + static_cast<std::size_t>(std::countr_zero(found) / 8);
        }
    }
    while (at < text.size() && isAscii(text[at]) && text[at] != '"' && text[at] != '\\') ++at;
    return at;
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

    Token nextToken() {
        needMore();
        while (!atEnd() && isAsciiWhiteSpace(text_[at_])) ++at_;
        while (!atEnd() && atWhiteSpace()) skipCharacter();
        if (atEnd()) return Token::None;
        switch (const char c = text_[at_]) {
            case '{': return Token::CurlyOpen;
            case '[': return Token::SquaredOpen;
            case '"': return Token::String;
            case ':': return Token::Colon;
            case '}': return consumed(Token::CurlyClose);
            case ']': return consumed(Token::SquaredClose);
            case ',': return consumed(Token::Comma);
            default:
                if (c == '-' || (c >= '0' && c <= '9')) return Token::Number;
                for (const auto& [literal, token] : literals) {
                    if (atLiteral(literal)) {
                        at_ += literal.size();
                        return token;
                    }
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
            case Token::Number: return numberOf(nextNumber());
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
                JsonObject object(arena_);
                object.reserve(members_.size() - first);
                for (auto i = first; i < members_.size(); ++i)
                    object.set(std::move(members_[i].Key), std::move(members_[i].Value));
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

    /// Made at its length: a plain string from the text at once, any other in a buffer kept for the next, since text
    /// that grows as it is read holds up to twice its length.
    std::string parseString() {
        skipCharacter();
        const auto first = std::exchange(at_, plainRunEnd(text_, at_));
        const auto plain = text_.substr(first, at_ - first);
        if (atEnd()) return std::string(plain);
        if (text_[at_] == '"') {
            ++at_;
            return std::string(plain);
        }
        auto& result = scratch_;
        result.assign(plain);
        for (;;) {
            if (!isAscii(text_[at_])) {
                utf8::append(result, takeCharacter());
            } else if (text_[at_++] == '"' || atEnd()) {
                return result;
            } else {
                appendEscape(result);
            }
            const auto start = std::exchange(at_, plainRunEnd(text_, at_));
            result.append(text_.data() + start, at_ - start);
            if (atEnd()) return result;
        }
    }

    void appendEscape(std::string& result) {
        const char c = text_[at_];
        skipCharacter();
        switch (c) {
            case '"':
            case '\\':
            case '/': result += c; break;
            case 'b': result += '\b'; break;
            case 'f': result += '\f'; break;
            case 'n': result += '\n'; break;
            case 'r': result += '\r'; break;
            case 't': result += '\t'; break;
            case 'u': utf8::append(result, escapedCharacter()); break;
            default: break;
        }
    }

    char32_t escapedUnit() {
        const auto digits = text_.substr(at_, 4);
        const auto unit = parseWhole<std::uint16_t>(digits, 16);
        if (digits.size() < 4 || !unit) fail<FormatException>("A bad \\u escape at {0}", at_);
        at_ += 4;
        return unit.get();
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
