/*
 * Turns the byte stream of one connection into HTTP/1.x requests, resuming wherever the last bytes
 * ran out. `feed` appends to one buffer and `advance` drives the stages over it: `readHead` parses
 * a head in one go once its blank line is there, then `readBody` takes the body by length or chunk
 * by chunk. Both return false to stop the loop, whether bytes are lacking, the request is complete
 * or it failed; `stage_` tells which. A complete request holds up the reading until `take` hands
 * it over and starts on the bytes behind it.
 */
#include "server/http/http_request.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace server {
namespace {

/// A chunk-size line is a few hex digits and perhaps an extension.
constexpr std::size_t maxChunkLineBytes = 1024;

bool isTokenChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool isToken(std::string_view text) { return !text.empty() && std::ranges::all_of(text, isTokenChar); }

// Changes ASCII letters only, whatever the locale; other bytes stay as they are.
std::string lowerCase(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    }
    return lower;
}

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    // Text of nothing but blanks ends here, so the search from the back below always finds a
    // character.
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

/// Whether a comma-separated header value lists `token`, in any case.
bool lists(std::string_view value, std::string_view token) {
    while (!value.empty()) {
        const auto comma = value.find(',');
        // Only the item is lowered, so `token` must be given in lower case: "Foo, Close" lists
        // "close" at its second item.
        if (lowerCase(trimmed(value.substr(0, comma))) == token) return true;
        if (comma == std::string_view::npos) break;
        value.remove_prefix(comma + 1);
    }
    return false;
}

} // namespace

const std::string* HttpRequest::header(std::string_view lowerName) const {
    const auto found = std::ranges::find(headers, lowerName, &std::pair<std::string, std::string>::first);
    return found == headers.end() ? nullptr : &found->second;
}

void HttpRequestReader::feed(std::string_view bytes) {
    if (stage_ == Stage::Failed) return;
    // After a complete request this only stores the bytes, as `advance` reads nothing until
    // `take`.
    pending_.append(bytes);
    advance();
}

HttpRequest HttpRequestReader::take() {
    HttpRequest taken = std::move(request_);
    // A moved-from request has unspecified contents, so it is replaced before the next head is
    // read into it. `body_` and `remaining_` need no reset: `readHead` sets both.
    request_ = {};
    stage_ = Stage::Idle;
    expectsContinue_ = bodyStarted_ = false;
    trailerBytes_ = 0;
    // The next request may be held already, so the stage can be `Complete` or `Failed` again when
    // this returns.
    advance();
    return taken;
}

bool HttpRequestReader::fail(int status) {
    stage_ = Stage::Failed;
    failure_ = status;
    // Views into `pending_` are void from here on, so callers return at once.
    pending_.clear();
    offset_ = 0;
    return false;
}

// Takes one line without its ending and moves past it. False means that the line is not whole yet,
// with nothing consumed, or that it is too long and the reader has failed. `text` points into
// `pending_` and holds only until `advance` trims the buffer.
bool HttpRequestReader::line(std::string_view& text, std::size_t maxBytes) {
    const std::string_view rest = std::string_view(pending_).substr(offset_);
    const auto end = rest.find('\n');
    if (end == std::string_view::npos) {
        // An unfinished line fails as soon as it passes the bound, so that a client that sends no
        // line end cannot make the buffer grow on.
        if (rest.size() > maxBytes) fail(stage_ == Stage::Body ? 400 : 431);
        return false;
    }
    if (end > maxBytes) {
        fail(stage_ == Stage::Body ? 400 : 431);
        return false;
    }
    text = rest.substr(0, end);
    if (text.ends_with('\r')) text.remove_suffix(1);
    offset_ += end + 1;
    return true;
}

void HttpRequestReader::advance() {
    for (;;) {
        if (stage_ == Stage::Idle || stage_ == Stage::Head) {
            if (!readHead()) break;
        } else if (stage_ == Stage::Body) {
            if (!readBody()) break;
        } else {
            break;
        }
    }
    // What was read is dropped once it is a good part of what is held.
    if (offset_ > 0 && (offset_ == pending_.size() || offset_ > 4096)) {
        // Erasing moves the remaining bytes to the front, so it waits for 4096 read bytes unless
        // nothing remains. It comes after the loop because the views used while parsing point into
        // this buffer.
        pending_.erase(0, offset_);
        offset_ = 0;
    }
}

bool HttpRequestReader::readHead() {
    // Blank lines before a request line are skipped, as after a body that a client ended with one.
    if (stage_ == Stage::Idle) {
        while (offset_ < pending_.size() && (pending_[offset_] == '\r' || pending_[offset_] == '\n')) ++offset_;
        if (offset_ == pending_.size()) return false;
        stage_ = Stage::Head;
    }
    const std::string_view rest = std::string_view(pending_).substr(offset_);
    auto end = rest.find("\n\r\n");
    std::size_t endBytes = 3;
    // The earlier blank line ends the head, whether its line end is CRLF or a bare LF. `npos` is
    // the largest value, so the comparison also holds when either search finds nothing.
    if (const auto bare = rest.find("\n\n"); bare < end) {
        end = bare;
        endBytes = 2;
    }
    if (end == std::string_view::npos) {
        if (rest.size() > limits_.maxHeadBytes) fail(431);
        return false;
    }
    if (end + endBytes > limits_.maxHeadBytes) {
        fail(431);
        return false;
    }
    // The last line keeps its line feed, so `nextLine` finds one in every line and leaves `head`
    // empty after the last.
    std::string_view head = rest.substr(0, end + 1);
    offset_ += end + endBytes;

    const auto nextLine = [&head] {
        const auto lineEnd = head.find('\n');
        std::string_view text = head.substr(0, lineEnd);
        head.remove_prefix(lineEnd + 1);
        if (text.ends_with('\r')) text.remove_suffix(1);
        return text;
    };
    const std::string_view requestLine = nextLine();
    const auto firstSpace = requestLine.find(' ');
    const auto lastSpace = requestLine.rfind(' ');
    // Two different spaces are needed: "GET /" has one, so both searches give the same place.
    // Further spaces fall inside the target, which is refused for them below.
    if (firstSpace == std::string_view::npos || firstSpace == lastSpace) return fail(400);
    const std::string_view method = requestLine.substr(0, firstSpace);
    const std::string_view target = requestLine.substr(firstSpace + 1, lastSpace - firstSpace - 1);
    const std::string_view version = requestLine.substr(lastSpace + 1);
    if (!isToken(method) || !target.starts_with('/') ||
        std::ranges::any_of(target, [](char c) { return static_cast<unsigned char>(c) <= ' ' || c == 0x7f; }))
        return fail(400);
    if (version.size() != 8 || !version.starts_with("HTTP/") || version[6] != '.' || version[5] < '0' ||
        version[5] > '9' || version[7] < '0' || version[7] > '9')
        return fail(400);
    if (version[5] != '1') return fail(505);
    request_.method = method;
    request_.path = target.substr(0, target.find('?'));
    // Any minor version above 0 is treated as 1.1.
    request_.minorVersion = version[7] == '0' ? 0 : 1;

    while (!head.empty()) {
        const std::string_view field = nextLine();
        const auto colon = field.find(':');
        // A folded line starts with white space; a name has none around it.
        if (colon == std::string_view::npos || !isToken(field.substr(0, colon))) return fail(400);
        const std::string_view value = trimmed(field.substr(colon + 1));
        if (std::ranges::any_of(value,
                                [](char c) { return (static_cast<unsigned char>(c) < ' ' && c != '\t') || c == 0x7f; }))
            return fail(400);
        if (request_.headers.size() == limits_.maxHeaders) return fail(431);
        request_.headers.emplace_back(lowerCase(field.substr(0, colon)), value);
    }

    const std::string* connection = request_.header("connection");
    // HTTP/1.1 keeps the connection unless told to close it; HTTP/1.0 closes it unless told to
    // keep it.
    request_.keepAlive = request_.minorVersion == 1 ? !(connection && lists(*connection, "close"))
                                                    : connection && lists(*connection, "keep-alive");
    const std::string* expect = request_.header("expect");
    expectsContinue_ = request_.minorVersion == 1 && expect && lowerCase(*expect) == "100-continue";

    std::optional<std::size_t> length;
    bool chunked = false;
    for (const auto& [name, value] : request_.headers) {
        if (name == "transfer-encoding") {
            // Only "chunked" alone is understood: a request in another coding is the client's fault, as a body in a
            // form the routes do not take.
            if (chunked || lowerCase(value) != "chunked") return fail(400);
            chunked = true;
        } else if (name == "content-length") {
            // Copies of the length must agree, since a reader that took another would see another request.
            std::string_view rest = value;
            while (!rest.empty()) {
                const auto comma = rest.find(',');
                const std::string_view number = trimmed(rest.substr(0, comma));
                std::size_t parsed = 0;
                const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), parsed);
                if (number.empty() || number.front() == '+' || number.front() == '-') return fail(400);
                if (error == std::errc::result_out_of_range) return fail(413);
                if (error != std::errc() || end != number.data() + number.size()) return fail(400);
                if (length && *length != parsed) return fail(400);
                length = parsed;
                if (comma == std::string_view::npos) break;
                rest.remove_prefix(comma + 1);
            }
        }
    }
    // The two framings could put the end of the body at different places, so a request with both
    // is refused.
    if (chunked && length) return fail(400);
    if (length && *length > limits_.maxBodyBytes) return fail(413);
    stage_ = Stage::Body;
    body_ = chunked ? Body::ChunkSize : Body::Length;
    // Without a length or chunks the body is empty, and `readBody` completes the request without
    // another byte.
    remaining_ = length.value_or(0);
    // The bound was checked above, so an announced length cannot reserve more than `maxBodyBytes`.
    request_.body.reserve(remaining_);
    return true;
}

bool HttpRequestReader::readBody() {
    for (;;) {
        const std::size_t available = pending_.size() - offset_;
        switch (body_) {
            case Body::Length:
            case Body::ChunkData: {
                // Takes no more than the body or chunk still lacks; what follows stays in the
                // buffer.
                const std::size_t count = std::min(available, remaining_);
                bodyStarted_ = bodyStarted_ || count > 0;
                request_.body.append(pending_, offset_, count);
                offset_ += count;
                remaining_ -= count;
                if (remaining_ > 0) return false;
                if (body_ == Body::Length) {
                    stage_ = Stage::Complete;
                    return false;
                }
                body_ = Body::ChunkEnd;
                break;
            }
            case Body::ChunkSize: {
                std::string_view text;
                if (available > 0) bodyStarted_ = true;
                if (!line(text, maxChunkLineBytes)) return false;
                const std::string_view digits = trimmed(text.substr(0, text.find(';')));
                std::size_t size = 0;
                // The size is hexadecimal and an extension after ";" is ignored: "1a;x=1" gives
                // 26.
                const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), size, 16);
                if (error == std::errc::result_out_of_range) return fail(413);
                if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) return fail(400);
                // Compared by subtraction, since adding a huge size could wrap round. The body
                // never exceeds the bound, as each chunk passes here before it is read, so the
                // difference cannot wrap either.
                if (size > limits_.maxBodyBytes - request_.body.size()) return fail(413);
                remaining_ = size;
                body_ = size == 0 ? Body::Trailers : Body::ChunkData;
                break;
            }
            case Body::ChunkEnd: {
                std::string_view text;
                // Only the line end that closes the chunk's data may stand here; other text means
                // that the size was wrong.
                if (!line(text, 2)) return false;
                if (!text.empty()) return fail(400);
                body_ = Body::ChunkSize;
                break;
            }
            case Body::Trailers: {
                // Trailers are read and dropped: nothing here needs them.
                std::string_view text;
                const std::size_t before = offset_;
                // All trailer lines share one head's bound: after 100 bytes, 16384 leaves 16284.
                // The line feed is counted afterwards, so the sum can pass the bound by one, and
                // `min` keeps the subtraction from wrapping.
                if (!line(text, limits_.maxHeadBytes - std::min(trailerBytes_, limits_.maxHeadBytes))) return false;
                trailerBytes_ += offset_ - before;
                // Only an empty line ends the trailers, and with them the request.
                if (!text.empty()) break;
                stage_ = Stage::Complete;
                return false;
            }
        }
    }
}

} // namespace server
