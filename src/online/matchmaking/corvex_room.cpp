/*
 * Brings a player into a relay-room match, either from scratch or from a frame serialized by the
 * room's master, and serves such frames to others. A late joiner's path runs from startRoom
 * through askMasterForFrame to a request event; the reply enters at onEvent and ends in
 * startDetrix, while a per-frame routine ends the wait if no usable reply comes. The optional
 * waitForSnapshot_ is the state both sides share: while it is empty, replies are dropped and the
 * routine stops. Answering requests and marking "HasFrame" hang on the relay client instead,
 * through a map keyed by its address, so they go on after the room object is destroyed.
 */
#include "online/matchmaking/corvex_room.h"

#include <unordered_map>

#include "game/match/loading/map_loading_controller.h"
#include "game/match/session/detrix_runner.h"
#include "game/networking/corvex/corvex_catalogue.h"
#include "platform/engine/loop/time.h"
#include "progression/data/database/kestrum_db.h"
#include "toolkit/async/async.h"

namespace online {

namespace {

/// What a relay client keeps for the rest of its life: the routine that marks "HasFrame". Owned by the client's
/// frame-request handler, so it goes with the client.
struct RelayFrameState {
    corvex::RelayClient* relay;
    FrameRoutinePtr hasFrameRoutine;

    explicit RelayFrameState(corvex::RelayClient& client) : relay(&client) {}
    ~RelayFrameState();
    RelayFrameState(const RelayFrameState&) = delete;
    RelayFrameState& operator=(const RelayFrameState&) = delete;
};

/// By relay client; an entry lasts while its client does.
std::unordered_map<const corvex::RelayClient*, std::weak_ptr<RelayFrameState>>& frameStates() {
    // Allocated once and never freed, so a RelayFrameState destroyed during program exit still
    // finds a live map to erase itself from.
    static auto& states = *new std::unordered_map<const corvex::RelayClient*, std::weak_ptr<RelayFrameState>>();
    return states;
}

// Erasing the entry matters because the key is a bare address: a later client could be created at
// the same one.
RelayFrameState::~RelayFrameState() {
    if (hasFrameRoutine) hasFrameRoutine->stop();
    frameStates().erase(relay);
}

void respondToSnapshotRequest(corvex::RelayClient& relay, std::int32_t sender) {
    const auto snapshot = CorvexRoom::verifiedSnapshot();
    // Without a snapshot nothing is sent back, so the asker keeps waiting until its own watch
    // gives up.
    if (!snapshot) {
        Log::d().error("Frame was requested, but I don't have one. ¯\\_(ツ)_/¯");
        return;
    }
    CorvexLogic::EVENT_STATE_RESPONSE().raise(relay, snapshot.get(), corvex::SendOptions::toActors({sender}));
}

/// The client's state, registering its frame-request handler on first use.
std::shared_ptr<RelayFrameState> frameStateOf(corvex::RelayClient& relay) {
    auto& states = frameStates();
    if (const auto found = states.find(&relay); found != states.end()) {
        if (auto held = found->second.lock()) return held;
    }
    auto state = std::make_shared<RelayFrameState>(relay);
    states[&relay] = state;
    // The handler's capture is the lasting strong reference; the map holds a weak one. The
    // handler's id is not kept, so nothing here unregisters it.
    relay.addEventHandler([state](std::uint8_t code, const Option<Bytes>&, std::int32_t sender) {
        if (CorvexLogic::EVENT_STATE_REQUEST().match(code)) respondToSnapshotRequest(*state->relay, sender);
    });
    return state;
}

} // namespace

void CorvexRoom::respondToSnapshotRequests(corvex::RelayClient& relay) { (void)frameStateOf(relay); }

void CorvexRoom::markHasFrameOnceVerified(corvex::RelayClient& relay) {
    const auto state = frameStateOf(relay);
    if (state->hasFrameRoutine) state->hasFrameRoutine->stop();
    // The state owns this routine, so the capture is weak; a strong one would form a cycle and
    // keep both alive. The count of rooms joined is taken now, at the call, and compared on each
    // run.
    state->hasFrameRoutine = ASync::EveryFrame([weak = std::weak_ptr(state), stay = relay.roomsJoined()] {
        const auto held = weak.lock();
        if (!held) return false;
        auto& client = *held->relay;
        // Properties follow the player from room to room: a mark made after this stay would reach the next match.
        if (!client.inRoom() || client.roomsJoined() != stay) return false;
        const auto runner = DetrixRunner::Default();
        // Returning true polls again next frame, since the session may not exist yet while the map
        // loads.
        if (!runner || !runner->hasSession() || !runner->Session().verifiedFrame()) return true;
        client.setLocalProperties(CorvexLogic::setProperty(corvex::Properties(), CorvexLogic::PROP_HAS_FRAME, true));
        return false;
    });
}

std::shared_ptr<CorvexRoom> CorvexRoom::create(corvex::RelayClient& relay, RestartGame restartGame, Launch launch) {
    // The constructor is private, which rules out make_shared. self_ can be set only once a
    // shared_ptr exists, and it must be set before askMasterForFrame, whose routine captures it.
    std::shared_ptr<CorvexRoom> room(new CorvexRoom(relay, std::move(restartGame), std::move(launch)));
    room->self_ = room;
    respondToSnapshotRequests(relay);
    room->handler_ = relay.addEventHandler(
        [weak = std::weak_ptr(room)](std::uint8_t code, const Option<Bytes>& content, std::int32_t sender) {
            // Held for the call: a restart may drop the last other owner.
            if (const auto held = weak.lock()) held->onEvent(code, content, sender);
        });
    return room;
}

CorvexRoom::CorvexRoom(corvex::RelayClient& relay, RestartGame restartGame, Launch launch)
    : relay_(&relay), restartGame_(std::move(restartGame)), launch_(std::move(launch)) {
    if (!launch_) launch_ = &MapLoadingController::loadMapAndLaunchGameAndLog;
}

// The relay is used here, which is why it must outlive the room.
CorvexRoom::~CorvexRoom() {
    relay_->removeEventHandler(handler_);
    if (waitRoutine_) waitRoutine_->stop();
}

// A player who is not the master also starts from scratch when the master carries no "HasFrame"
// mark, as there is no frame to catch up from yet.
void CorvexRoom::startRoom(StartDetrixData data) {
    if (relay_->isMasterClient()) {
        startDetrix(None, data);
    } else if (masterHasFrame()) {
        askMasterForFrame(std::move(data));
    } else {
        startDetrix(None, data);
    }
}

bool CorvexRoom::masterHasFrame() const {
    const auto* room = relay_->room();
    if (!room || room->players.empty()) return false;
    return CorvexLogic::getProperty(room->masterClient().properties, CorvexLogic::PROP_HAS_FRAME).getOrElse(false);
}

void CorvexRoom::askMasterForFrame(StartDetrixData data) {
    // Set before the request goes out, because onEvent discards a frame while this is empty.
    waitForSnapshot_ = some(std::move(data));
    waitRoom_ = relay_->roomsJoined();
    requestFrame();
    if (waitRoutine_) waitRoutine_->stop();
    waitRoutine_ = ASync::EveryFrame([weak = self_] {
        const auto held = weak.lock();
        return held && held->watchSnapshotWait();
    });
}

// Restarts the clock as well, so a new master gets the full wait: asked at 100 s and again at 120
// s after a master change, the wait runs out at 150 s, not 130 s. Actor 0 stands for no master
// found.
void CorvexRoom::requestFrame() {
    const auto* room = relay_->room();
    askedMaster_ = room && !room->players.empty() ? room->masterClient().actor : 0;
    waitSince_ = Time::realtimeSinceStartup();
    CorvexLogic::EVENT_STATE_REQUEST().raise(*relay_, corvex::SendOptions::toMasterClient());
}

bool CorvexRoom::watchSnapshotWait() {
    if (!waitForSnapshot_) return false;
    // Comparing the stay count also catches a player who left and entered another room between two
    // runs. This check comes first because the room is dereferenced below. Leaving ends the wait
    // quietly, without giveUpWaiting.
    if (!relay_->inRoom() || relay_->roomsJoined() != waitRoom_) {
        Log::d().info("Left the room while waiting for the master's frame.");
        waitForSnapshot_ = None;
        return false;
    }
    const auto& room = *relay_->room();
    if (room.players.empty() || room.masterClient().actor != askedMaster_) {
        // If this client has itself become master, there is no one to ask: it was still waiting
        // for a frame.
        if (!relay_->isMasterClient() && masterHasFrame()) {
            Log::d().info(format("Actor {0}, asked for the frame, left; asking the new master, actor {1}.",
                                 askedMaster_, room.masterClient().actor));
            requestFrame();
            return true;
        }
        Log::d().warn(format("Actor {0}, asked for the frame, left, and nobody else holds one: the match is over.",
                             askedMaster_));
        return giveUpWaiting(MissedMatch::Ended);
    }
    if (Time::realtimeSinceStartup() - waitSince_ < snapshotWaitSeconds) return true;
    Log::d().error(format("No frame came from the master within {0} s.", snapshotWaitSeconds));
    return giveUpWaiting(MissedMatch::NoFrame);
}

bool CorvexRoom::giveUpWaiting(MissedMatch why) {
    // Cleared before the callback runs, so a frame that arrives afterwards is ignored.
    waitForSnapshot_ = None;
    if (onMissed_) {
        onMissed_(why);
    } else {
        restartGame_(std::make_shared<PendingAction::FatalError>(why == MissedMatch::Ended ? matchEndedFailure
                                                                                           : noFrameFailure));
    }
    return false;
}

void CorvexRoom::onEvent(std::uint8_t code, const Option<Bytes>& content, std::int32_t sender) {
    // Requests from other players are answered by the relay client's own handler, not here.
    if (code != CorvexLogic::EVENT_STATE_RESPONSE().eventId) return;
    // A frame is taken only as the answer to this client's own request, and only from the master it asked.
    const auto* room = relay_->room();
    if (!waitForSnapshot_) {
        Log::d().warn(format("Ignored a frame from actor {0}: none was asked for.", sender));
        return;
    }
    if (!room || room->players.empty() || room->masterClient().actor != sender) {
        Log::d().warn(format("Ignored a frame from actor {0}, who is not the master client.", sender));
        return;
    }
    // When match yields nothing, the wait stays open and watchSnapshotWait still bounds it.
    for (const auto& snapshot : CorvexLogic::EVENT_STATE_RESPONSE().match(code, content)) {
        startDetrixFromSnapshot(snapshot, sender);
    }
}

Option<SerializableFrame> CorvexRoom::verifiedSnapshot() {
    const auto runner = DetrixRunner::Default();
    if (!runner || !runner->hasSession()) return None;
    const auto* frame = static_cast<const Frame*>(runner->Session().verifiedFrame());
    if (!frame) return None;
    // The frame names its map by asset id, but the snapshot carries the guid, which the receiver
    // looks up in findMapAsset.
    const auto map = KestrumDB::FindAsset<MapAsset>(frame->state().globals.map.id);
    if (!map) return None;
    return some(SerializableFrame{frame->Number(), frame->Serialize(), map->guid.asString()});
}

void CorvexRoom::startDetrixFromSnapshot(const SerializableFrame& snapshot, std::int32_t sender) {
    Log::d().info(format("The master's frame {0} came {1:F1} s after the request, in {2} bytes", snapshot.frameNumber,
                         Time::realtimeSinceStartup() - waitSince_, snapshot.serializedFrame.size()));
    const StartDetrixData data = std::move(waitForSnapshot_.get());
    // The wait is closed before the start, so a second copy of the frame cannot start the match
    // twice.
    waitForSnapshot_ = None;
    if (waitRoutine_) waitRoutine_->stop();
    try {
        startDetrix(some(snapshot), data);
    } catch (const std::exception& error) {
        // The master's bytes name the map; one this client lacks cannot be played.
        Log::d().error(format("Could not start from the frame of actor {0}: {1}", sender, error.what()));
        restartGame_(std::make_shared<PendingAction::FatalError>(roomFailure));
    }
}

// With a snapshot, its map replaces the one in `data`, while seed, player, settings and server
// data still come from `data`. An unknown map guid throws before anything is launched;
// startDetrixFromSnapshot catches that and restarts. Without a snapshot, `running` stays empty and
// the match begins at its start.
void CorvexRoom::startDetrix(const Option<SerializableFrame>& snapshot, const StartDetrixData& data) {
    markHasFrameOnceVerified(*relay_);
    Handle<MapAsset> map = data.map;
    Option<RunningFrame> running;
    if (snapshot) {
        const auto& frame = snapshot.get();
        map = findMapAsset(frame.mapGuid).rightOrThrow();
        running = some(RunningFrame{frame.frameNumber, std::make_shared<const Bytes>(frame.serializedFrame)});
    }
    const auto config = std::make_shared<Multiplayer>(data.rngSeed, map, data.localPlayer, running, data.serverGameData,
                                                      data.inputRecorder);
    launch_(config, data.matchSettings);
}

Either<std::string, Handle<MapAsset>> CorvexRoom::findMapAsset(std::string_view guid) {
    KestrumDB::Init();
    // A linear search on the exact text of asString(), the same form verifiedSnapshot writes.
    for (const auto& map : KestrumDB::AllOf<MapAsset>()) {
        if (map->guid.asString() == guid) return Either<std::string, Handle<MapAsset>>::Right(map);
    }
    return Either<std::string, Handle<MapAsset>>::Left(format("Can't find {0} with guid '{1}'!", "MapAsset", guid));
}

CorvexCallbacks::CorvexCallbacks(corvex::RelayClient& relay) : relay_(&relay) { relay.addListener(*this); }

// Pairs with the constructor's addListener, so the relay keeps no reference to a destroyed
// listener.
CorvexCallbacks::~CorvexCallbacks() { relay_->removeListener(*this); }

} // namespace online
