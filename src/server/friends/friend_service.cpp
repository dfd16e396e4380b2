#include "server/friends/friend_service.h"

#include "server/friends/friend_hub.h"

namespace server {
using namespace hub;
namespace {

std::string notAnObject(const JsonNode& root) {
    switch (root.kind()) {
        case JsonNode::Kind::List: return "a list, not an object";
        case JsonNode::Kind::Text: return "a text, not an object";
        case JsonNode::Kind::Null: return "no JSON value";
        case JsonNode::Kind::Bool: return "a boolean, not an object";
        default: return "a number, not an object";
    }
}

} // namespace

void FriendService::State::disconnect(const std::shared_ptr<Peer>& peer) {
    const std::lock_guard lock(mutex);
    const auto found = online.find(peer->userId);
    if (found == online.end() || found->second != peer) return;
    online.erase(found);
    known.erase(peer->userId);
    leaveParty(*peer);
    stopSearching(peer->userId);
    matchmaker.cancel(peer->userId);
    // Invitations to the player end; its own stay, so that accepting one tells that the inviter is offline.
    std::erase_if(invitations, [&](const auto& invitation) { return invitation.second == peer->userId; });
    pushStatus(*peer);
    logLine(LogSeverity::Info, format("friend service: {0} offline", peer->userId));
}

void FriendService::State::handleLine(const std::shared_ptr<Peer>& peer, std::string_view text) {
    if (text.empty()) return; // a ping
    std::string fault;
    const JsonNode root = [&] {
        try {
            return Json::Deserialize(text);
        } catch (const Exception& error) {
            fault = error.message();
            return JsonNode();
        }
    }();
    if (!root.asObject()) {
        // As the client does: a line that is no JSON object is skipped, the connection stays. Its text may hold a
        // token where no name marks it, so only its length and its fault are logged.
        logLine(LogSeverity::Warn, format("friend service {0}: skipped a line of {1} bytes: {2}",
                                          peer->userId.empty() ? "?" : peer->userId, text.size(),
                                          fault.empty() ? notAnObject(root) : fault));
        return;
    }
    try {
        const JsonFields message(root, "");
        const std::string& type = message.text("type");
        const JsonFields data = message.object("data");
        if (type == "auth") {
            if (!peer->userId.empty()) throw ProtocolException("authenticated already");
            return authenticate(peer, data);
        }
        std::unique_lock lock(mutex);
        if (peer->userId.empty() || find(peer->userId) != peer.get()) throw ProtocolException("not authenticated");
        handle(*peer, type, data, lock);
    } catch (const Exception& error) {
        logLine(LogSeverity::Warn, format("friend service {0}: {1}, disconnecting: {2}",
                                          peer->userId.empty() ? "?" : peer->userId, error.message(), shortLine(text)));
        peer->send(Json::Serialize(JsonObject{{"error", error.message()}}));
        peer->close();
    }
}

void FriendService::State::serve(TlsConnection& connection) {
    const auto peer = std::make_shared<Peer>(connection.descriptor(), options.maxQueuedBytes);
    if (peer->wake < 0) return;
    LineSplitter splitter(options.maxLineBytes);
    std::vector<std::uint8_t> buffer(1 << 16);
    Clock::time_point lastHeard = Clock::now();
    Clock::time_point lastSent = lastHeard;
    const auto idleLimit = std::chrono::seconds(options.idleSeconds);
    const auto pingPeriod = std::chrono::milliseconds(options.pingPeriodMs);

    for (bool running = true; running;) {
        bool closing = false;
        const std::string outgoing = peer->take(closing);
        if (!outgoing.empty()) {
            if (!connection.write({reinterpret_cast<const std::uint8_t*>(outgoing.data()), outgoing.size()})) break;
            lastSent = Clock::now();
        }
        if (closing) break;
        if (!connection.hasBuffered()) {
            pollfd waiting[2] = {{connection.descriptor(), POLLIN, 0}, {peer->wake, POLLIN, 0}};
            const auto now = Clock::now();
            const auto untilPing = std::max(pingPeriod - (now - lastSent), Clock::duration::zero());
            const auto untilIdle = std::max(idleLimit - (now - lastHeard), Clock::duration::zero());
            const auto timeout =
                std::chrono::duration_cast<std::chrono::milliseconds>(std::min(untilPing, untilIdle)).count() + 1;
            if (::poll(waiting, 2, int(timeout)) < 0 && errno != EINTR) break;
            if (waiting[1].revents & POLLIN) {
                std::uint64_t count = 0;
                [[maybe_unused]] const auto read = ::read(peer->wake, &count, sizeof count);
                // Lines from others (chat, presence) wait a little for more, so that one write carries several;
                // what the client sends meanwhile ends the wait.
                if (!(waiting[0].revents & POLLIN)) {
                    pollfd input{connection.descriptor(), POLLIN, 0};
                    ::poll(&input, 1, lingerMs);
                    waiting[0].revents = input.revents;
                }
            }
            if (Clock::now() - lastHeard >= idleLimit) break;
            if (Clock::now() - lastSent >= pingPeriod) {
                if (!connection.write(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>("\n"), 1)))
                    break;
                lastSent = Clock::now();
            }
            if (!(waiting[0].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        }
        const std::size_t count = connection.read(buffer);
        if (count == 0) break;
        lastHeard = Clock::now();
        running = splitter.feed(std::span<const std::uint8_t>(buffer.data(), count),
                                [&](std::string_view text) { handleLine(peer, text); });
        if (!running) {
            logLine(LogSeverity::Warn, format("friend service {0}: a line reached {1} bytes, disconnecting",
                                              connection.peer(), options.maxLineBytes));
            peer->send(Json::Serialize(JsonObject{{"error", "line too long"}}));
            bool ignored = false;
            const std::string last = peer->take(ignored);
            connection.write({reinterpret_cast<const std::uint8_t*>(last.data()), last.size()});
        }
    }
    disconnect(peer);
}

FriendService::FriendService(GameService& game, Database& database, std::shared_ptr<const GameContent> content,
                             const CertificateFiles& certificates, FriendServiceOptions options) {
    {
        const std::lock_guard lock(database.mutex());
        state_ = std::make_shared<State>(game, database, std::move(content), std::move(options));
    }
    State& state = *state_;
    TlsListener::Options listen{state.options.host, state.options.port};
    listen.maxConnections = state.options.maxConnections;
    // Reads never wait this long: the connection loop polls and keeps its own idle limit.
    listen.idleSeconds = state.options.idleSeconds;
    listen.name = "friend service";
    state.listener = std::make_unique<TlsListener>(
        certificates, listen, [raw = state_.get()](TlsConnection& connection) { raw->serve(connection); });
    state.matchmakerThread = std::thread([raw = state_.get()] { raw->runMatchmaker(); });
}

FriendService::~FriendService() { stop(); }

int FriendService::port() const { return state_->listener ? state_->listener->port() : 0; }

void FriendService::playerChanged(const std::string& userId) {
    try {
        state_->playerChanged(userId);
    } catch (const std::exception& error) {
        logLine(LogSeverity::Error,
                format("friend service: cannot tell what changed of {0}: {1}", userId, error.what()));
    }
}

std::size_t FriendService::online() const {
    const std::lock_guard lock(state_->mutex);
    return state_->online.size();
}

void FriendService::stop() {
    {
        const std::lock_guard lock(state_->mutex);
        if (state_->stopping) return;
        state_->stopping = true;
    }
    state_->matchmakerWake.notify_all();
    if (state_->matchmakerThread.joinable()) state_->matchmakerThread.join();
    if (state_->listener) state_->listener->stop();
}

} // namespace server
