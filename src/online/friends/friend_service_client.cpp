/*
 * Frames the line protocol of the friend service in both directions. Outgoing messages become JSON
 * text, then bytes ended by a line feed, and go to `NetTcpClient`. On the way in, the reader loop
 * gathers bytes up to a line feed, `handleLine` parses the line, and `handleMessage` queues the
 * message or closes the connection. `messagesLock_` guards the queue between the reader thread and
 * the callers of `tryPopMessage`.
 */
#include "online/friends/friend_service_client.h"

#include <algorithm>
#include <cstring>
#include <thread>

#include "core/json/config.h"
#include "core/json/json.h"
#include "core/log_hook.h"
#include "online/wire/credentials.h"

namespace online {

namespace {

/// A matched message holds the nonce that admits the player to the match: it never goes into a log line.
std::string masked(std::string_view text) { return wire::maskCredentials(text); }

} // namespace

// The base is initialised first, so it reads `args.client` before `args` is moved from. The body
// must use `args_`, as `args` is spent by then.
FriendServiceClient::FriendServiceClient(Args args, IFriendStatusOnline status)
    : NetTcpClient(args.client, "FriendServiceClient"), args_(std::move(args)) {
    // Queued before the connection exists, so it is the first line of the connection.
    sendThreadSafe(
        IOutMsg(OutMsg::Auth{args_.sessionToken, std::move(status), args_.gameVersion, args_.clientPlatform}));
}

std::shared_ptr<FriendServiceClient> FriendServiceClient::open(Args args, IFriendStatusOnline status) {
    return NetTcpClient::start<FriendServiceClient>(std::move(args), std::move(status));
}

void FriendServiceClient::sendThreadSafe(const IOutMsg& msg) { sendThreadSafe(OutMsg::toJsonObj(msg)); }

void FriendServiceClient::sendThreadSafe(const JsonObject& object) { sendThreadSafe(Json::Serialize(object)); }

void FriendServiceClient::sendThreadSafe(std::string_view line) {
    // One byte more than the text, for the line feed: 5 characters make 6 bytes. An empty line
    // becomes the lone byte 10, a ping. The text itself must hold no line feed, or the receiver
    // would take it for two lines.
    std::vector<std::uint8_t> bytes(line.size() + 1);
    std::memcpy(bytes.data(), line.data(), line.size());
    bytes.back() = '\n';
    NetTcpClient::sendThreadSafe(ByteSpan(bytes));
}

bool FriendServiceClient::tryPopMessage(Option<IInMsg>& msg) {
    const std::scoped_lock lock(messagesLock_);
    if (messages_.empty()) {
        msg = None;
        return false;
    }
    msg = some(std::move(messages_.front()));
    messages_.pop_front();
    return true;
}

Option<IInMsg> FriendServiceClient::tryPopMessage() {
    Option<IInMsg> msg;
    tryPopMessage(msg);
    return msg;
}

std::unique_ptr<net::ByteStream> FriendServiceClient::modifyStream(net::ByteStream& tls) {
    // The TLS stream itself, for the reader and writer.
    return std::make_unique<net::PassingStream>(tls);
}

Option<net::NetTcpClient::ReaderLoopMain> FriendServiceClient::createReaderLoopMain() {
    struct State {
        std::vector<std::uint8_t> buffer = std::vector<std::uint8_t>(bufferBytes);
        /// The bytes at the start of `buffer` of a line not yet complete.
        std::size_t bytesRead = 0;
    };
    auto state = std::make_shared<State>();
    return some(ReaderLoopMain([this, state](net::ByteStream& stream, std::size_t available) {
        auto& [buffer, bytesRead] = *state;
        const std::size_t count = std::min(bufferBytes - bytesRead, available);
        // 262,144 bytes held with no line feed leave no room to read into, so a line that long
        // ends in this exception.
        if (count == 0) throw Exception("reader buffer overflow!");
        logDebug(format("Asking to read {0} bytes, current total={1}.", count, bytesRead));
        const std::size_t read = stream.read(std::span(buffer.data() + bytesRead, count));
        if (read < 1) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            return;
        }
        // Bytes before `startAt` were searched by earlier calls. With "abc" held and "d", a line
        // feed and "ef" read, `startAt` is 3 and `length` 4. The feed is at 4, the line is "abcd",
        // and `remaining` is 3 + 4 - 4 - 1 = 2: "ef" moves to the front and the next pass searches
        // it from 0.
        std::size_t startAt = bytesRead;
        bytesRead += read;
        logDebug(format("Read {0} bytes, total={1}", read, bytesRead));
        std::size_t length = read;
        for (;;) {
            const auto begin = buffer.begin() + static_cast<std::ptrdiff_t>(startAt);
            const auto feed = std::find(begin, begin + static_cast<std::ptrdiff_t>(length), std::uint8_t{'\n'});
            if (feed == begin + static_cast<std::ptrdiff_t>(length)) return;
            const auto feedAt = static_cast<std::size_t>(feed - buffer.begin());
            const std::string line(buffer.begin(), feed);
            const std::size_t remaining = startAt + length - feedAt - 1;
            std::memmove(buffer.data(), buffer.data() + feedAt + 1, remaining);
            std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(remaining),
                      buffer.begin() + static_cast<std::ptrdiff_t>(bytesRead), std::uint8_t{0});
            bytesRead = remaining;
            startAt = 0;
            length = remaining;
            handleLine(line);
        }
    }));
}

void FriendServiceClient::handleLine(std::string_view line) {
    if (line.empty()) {
        logDebug("Read empty message, considering it as ping");
        return;
    }
    if (willLog(LogSeverity::Debug)) logDebug(format("Read message string: '{0}'", masked(line)));
    const auto parsed = Config::parseJson(line);
    // Text that is not JSON is logged and skipped, and the connection stays open; JSON that
    // `InMsg::parser` rejects closes it in `handleMessage`.
    if (parsed.isLeft()) {
        logError(
            format("Can't parse JSON. Error={0}, JSON='{1}'", masked(parsed.unsafeGetLeft().ToString()), masked(line)));
        return;
    }
    handleMessage(parsed.unsafeGetRight());
}

void FriendServiceClient::handleMessage(const Config& root) {
    // Looked for before the message parser runs. A root with no `error` text gives a `Left` and
    // goes on as an ordinary message.
    if (const auto error = root.eitherGet("error", Config::stringParser()); error.isRight()) {
        logError(format("Server sent error: {0}, closing connection.", error.unsafeGetRight()));
        // Set before the close, so that whoever sees the close sees why.
        if (error.unsafeGetRight() == fullError) refusedFull_ = true;
        close();
        return;
    }
    const auto msg = root.eitherAs(InMsg::parser());
    if (msg.isLeft()) {
        logError(format("Can't parse server message, closing connection. {0}", masked(toText(msg.unsafeGetLeft()))));
        close();
        return;
    }
    if (willLog(LogSeverity::Debug)) {
        logDebug(format("Received message, enqueueing: {0}", toText(msg.unsafeGetRight())));
    }
    // Taken only after parsing and logging, so `tryPopMessage` waits for no more than the push.
    const std::scoped_lock lock(messagesLock_);
    messages_.push_back(msg.unsafeGetRight());
}

} // namespace online
