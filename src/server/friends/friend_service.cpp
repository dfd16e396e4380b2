/*
 * Joins the friend service's network side to its shared state. The constructor builds the state,
 * then the line loop, the TLS acceptor and the matchmaker thread, whose callbacks reach the state
 * through plain pointers. A decoded line goes to authenticate when its type is "auth", and
 * otherwise to handle, under the state's mutex and only for the connection that is its player's
 * current one. stop() takes these parts down again before the state is released.
 */
#include "server/friends/friend_service.h"

#include "server/friends/friend_hub.h"

namespace server {
using namespace hub;
namespace {

// Describes for the log what a line was instead of an object. A line that did not parse has a
// fault of its own, so the Null case stands for a literal `null`.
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
    // The connection is compared as well as the user: when a newer connection has taken the
    // player's place, the late end of the older one must not log the player out.
    if (found == online.end() || found->second != peer) return;
    // The player leaves `online`, its party and its search before pushStatus runs, so that friends
    // are sent the status after the change.
    goOffline(found);
    known.erase(peer->userId);
    leaveParty(*peer);
    stopSearching(peer->userId);
    matchmaker.cancel(peer->userId);
    // Invitations to the player end; its own stay, so that accepting one tells that the inviter is offline.
    std::erase_if(invitations, [&](const auto& invitation) { return invitation.second == peer->userId; });
    pushStatus(*peer);
    logLine(LogSeverity::Info, format("friend service: {0} offline", peer->userId));
}

void FriendService::State::goOnline(const std::shared_ptr<Peer>& peer) {
    online[peer->userId] = peer;
    // Each entry of `online` accounts for one count here, which goOffline takes back. An entry
    // about to be replaced must go through goOffline first, or its address would stay counted.
    ++onlineFrom[peer->addressKey()];
}

void FriendService::State::goOffline(std::map<std::string, std::shared_ptr<Peer>>::iterator entry) {
    const auto from = onlineFrom.find(entry->second->addressKey());
    // An address leaves the map with its last player: with two players online from it the count
    // goes 2, 1, and then the entry is erased. The address is read before `online` is touched,
    // because erasing makes `entry` invalid.
    if (from != onlineFrom.end() && --from->second == 0) onlineFrom.erase(from);
    online.erase(entry);
}

void FriendService::State::handleLine(const std::shared_ptr<Peer>& peer, std::string_view text) {
    if (text.empty()) return; // a ping
    std::string fault;
    // A failed parse gives a null node and sets `fault`, which later tells it apart from valid
    // JSON of the wrong kind.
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
            // The login is passed on before the lock below is taken, so authenticate is entered
            // without the mutex held by this thread's call.
            if (!peer->userId.empty()) throw ProtocolException("authenticated already");
            return authenticate(peer, data);
        }
        std::unique_lock lock(mutex);
        // A user id alone is not enough: once a newer connection stands for the player, lines
        // still arriving on the older one are refused here.
        if (peer->userId.empty() || find(peer->userId) != peer.get()) throw ProtocolException("not authenticated");
        handle(*peer, type, data, lock);
    } catch (const Exception& error) {
        logLine(LogSeverity::Warn, format("friend service {0}: {1}, disconnecting: {2}",
                                          peer->userId.empty() ? "?" : peer->userId, error.message(), shortLine(text)));
        peer->send(Json::Serialize(JsonObject{{"error", error.message()}}));
        peer->close();
    }
}

FriendService::FriendService(GameService& game, Database& database, std::shared_ptr<const GameContent> content,
                             const CertificateFiles& certificates, FriendServiceOptions options) {
    {
        // Building the state also builds its FriendStore, which needs the database's mutex held.
        // The block releases it before the threads start, as methods such as profile() take it
        // themselves.
        const std::lock_guard lock(database.mutex());
        state_ = std::make_shared<State>(game, database, std::move(content), std::move(options));
    }
    State& state = *state_;
    LineLoop::Options loop;
    loop.maxLineBytes = state.options.maxLineBytes;
    loop.lingerMs = lingerMs;
    loop.pingPeriodMs = state.options.pingPeriodMs;
    loop.idleSeconds = state.options.idleSeconds;
    loop.maxConnections = state.options.maxConnections;
    loop.loginSeconds = state.options.loginSeconds;
    loop.name = "friend service";
    LineLoop::Handlers handlers;
    const std::size_t maxQueued = state.options.maxQueuedBytes;
    handlers.open = [maxQueued](const std::string&) { return std::make_shared<Peer>(maxQueued); };
    // A shared pointer here would form a cycle, since the state owns the loop and the loop its
    // handlers. The cast holds because the open handler makes every outbox a Peer.
    handlers.line = [raw = state_.get()](const std::shared_ptr<LineOutbox>& peer, std::string_view text) {
        raw->handleLine(std::static_pointer_cast<Peer>(peer), text);
    };
    handlers.tooLong = [raw = state_.get()](const std::shared_ptr<LineOutbox>& outbox) {
        const auto peer = std::static_pointer_cast<Peer>(outbox);
        logLine(LogSeverity::Warn, format("friend service {0}: a line reached {1} bytes, disconnecting",
                                          peer->address(), raw->options.maxLineBytes));
        peer->send(Json::Serialize(JsonObject{{"error", "line too long"}}));
        peer->close();
    };
    handlers.ended = [raw = state_.get()](const std::shared_ptr<LineOutbox>& peer) {
        raw->disconnect(std::static_pointer_cast<Peer>(peer));
    };
    state.loop = std::make_unique<LineLoop>(loop, std::move(handlers));

    TlsAcceptor::Options listen;
    listen.host = state.options.host;
    listen.port = state.options.port;
    listen.alsoHosts = state.options.alsoHosts;
    listen.handshakeMs = state.options.handshakeMs;
    listen.maxPerAddress = state.options.maxPerAddress;
    listen.name = "friend service";
    // Made after the loop, because its callback keeps a plain pointer to the loop and may be
    // called as soon as connections arrive.
    state.acceptor = std::make_unique<TlsAcceptor>(
        makeServerTlsContext(certificates), listen,
        [loop = state.loop.get()](std::unique_ptr<AcceptedTls> connection) { loop->add(std::move(connection)); });
    state.matchmakerThread = std::thread([raw = state_.get()] { raw->runMatchmaker(); });
}

FriendService::~FriendService() { stop(); }

// The acceptor is asked, not the options, where 0 means any free port.
int FriendService::port() const { return state_->acceptor ? state_->acceptor->port() : 0; }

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
        // The first caller does the work; a later one returns at once, even if the first is still
        // joining.
        if (state_->stopping) return;
        state_->stopping = true;
    }
    // The mutex is free from here on: the loop's handlers take it, in disconnect for one, so
    // waiting for them while holding it could deadlock.
    state_->matchmakerWake.notify_all();
    if (state_->matchmakerThread.joinable()) state_->matchmakerThread.join();
    // The acceptor stops before the loop, as it hands its connections to that loop.
    if (state_->acceptor) state_->acceptor->stop();
    if (state_->loop) state_->loop->stop();
}

} // namespace server
