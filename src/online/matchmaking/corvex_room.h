#pragma once

#include <functional>
#include <memory>

#include "game/match/session/match_settings.h"
#include "game/match/session/replay_recorder.h"
#include "game/match/session/session_config.h"
#include "game/networking/serializable_frame.h"
#include "online/base.h"
#include "online/progress/pending_action.h"
#include "platform/relay/client/relay_client.h"
#include "progression/data/assets/map_asset.h"
#include "reactive/streams/subject.h"
#include "sim/data/match/runtime_player.h"
#include "toolkit/async/frame_routine.h"

namespace online {

/// What starting the match in the relay room needs.
struct StartDetrixData {
    RuntimePlayer localPlayer;
    MatchSettings matchSettings;
    IServerGameData::Ptr serverGameData;
    Handle<MapAsset> map;
    RngSeed rngSeed;
    std::shared_ptr<control::ReplayRecorder> inputRecorder;
    QEL_RECORD(StartDetrixData, localPlayer, matchSettings, serverGameData, map, rngSeed, inputRecorder)
};

/// Starts the match once the player is in the room: the master client from scratch, another player from the master's
/// snapshot when the master marks that it holds a verified frame. Lives as long as the menu that owns it; what must go
/// on during the match (answering frame requests, marking "HasFrame") belongs to the relay client. Main thread only.
class CorvexRoom {
public:
    /// Loads the map and launches the session.
    using Launch = std::function<void(IDetrixSessionConfig::Ptr config, MatchSettings settings)>;
    /// Signs out, stores the pending action and reloads the menu.
    using RestartGame = std::function<void(PendingActionPtr action)>;
    /// Why a wait for the master's frame ended without a match, while the menu is still up.
    enum class MissedMatch {
        /// See `matchEndedFailure`.
        Ended,
        /// See `noFrameFailure`.
        NoFrame,
    };
    /// Tells the player in the menu and ends the attempt.
    using OnMissedMatch = std::function<void(MissedMatch why)>;

    /// How long a late joiner waits for the master's snapshot while that master stays, in real seconds. On a line
    /// that loses a quarter of its datagrams, the frame, reliable and in many pieces, has taken more than ten.
    static constexpr float snapshotWaitSeconds = 30;
    static constexpr const char* roomFailure = "Could not join or create a room";
    /// The master that was asked for its frame left the room, as it does once its match is over, and no other player
    /// holds a frame to ask for.
    static constexpr const char* matchEndedFailure = "The match ended before its frame reached this player";
    /// The master stayed, but its frame did not come within `snapshotWaitSeconds`.
    static constexpr const char* noFrameFailure = "No frame came from the match's master in time";

    /// `relay` must outlive it. `launch` defaults to the map loader's.
    static std::shared_ptr<CorvexRoom> create(corvex::RelayClient& relay, RestartGame restartGame,
                                              Launch launch = nullptr);
    ~CorvexRoom();
    CorvexRoom(const CorvexRoom&) = delete;
    CorvexRoom& operator=(const CorvexRoom&) = delete;

    void startRoom(StartDetrixData data);
    /// From the snapshot when one is given.
    void startDetrix(const Option<SerializableFrame>& snapshot, const StartDetrixData& data);
    /// The master client's "HasFrame"; a missing or mistyped one is false.
    bool masterHasFrame() const;
    /// Keeps `data` and asks the master client alone for its verified frame. Should that master leave before the frame
    /// comes, a new master that holds a frame is asked in turn; with none, the match is over for this player.
    void askMasterForFrame(StartDetrixData data);

    /// Set from the request until the snapshot is used, the room is left or the wait runs out.
    const Option<StartDetrixData>& waitForSnapshot() const { return waitForSnapshot_; }
    /// Where a wait that ends without a match goes; with none set, to a restart with the failure's text.
    void setOnMissedMatch(OnMissedMatch onMissed) { onMissed_ = std::move(onMissed); }

    /// Registers, once for each relay client, the answer to frame requests: the verified frame of the default runner's
    /// game, sent to the requester alone. It stays as long as the relay client, whoever owns a room.
    static void respondToSnapshotRequests(corvex::RelayClient& relay);
    /// Marks "HasFrame" on the local player once the default runner's game holds a verified frame, unless the client
    /// has left the room it is in now. Runs on a routine that outlives scene loads; a later call replaces it.
    static void markHasFrameOnceVerified(corvex::RelayClient& relay);

    /// The first map asset with that guid.
    static Either<std::string, Handle<MapAsset>> findMapAsset(std::string_view guid);
    /// The verified frame of the default runner's game, as a snapshot; none without one.
    static Option<SerializableFrame> verifiedSnapshot();

private:
    CorvexRoom(corvex::RelayClient& relay, RestartGame restartGame, Launch launch);
    void onEvent(std::uint8_t code, const Option<Bytes>& content, std::int32_t sender);
    void startDetrixFromSnapshot(const SerializableFrame& snapshot, std::int32_t sender);
    /// Per frame while a snapshot is awaited: gives up when the room is left, the master is gone or the time is up.
    bool watchSnapshotWait();
    /// Asks the room's master for its frame, from now.
    void requestFrame();
    /// Tells of `why`; false, which ends the routine.
    bool giveUpWaiting(MissedMatch why);

    corvex::RelayClient* relay_;
    RestartGame restartGame_;
    Launch launch_;
    OnMissedMatch onMissed_;
    corvex::RelayClient::HandlerId handler_ = 0;
    Option<StartDetrixData> waitForSnapshot_;
    /// The room stay, the master asked and the real time of the request.
    std::uint32_t waitRoom_ = 0;
    std::int32_t askedMaster_ = 0;
    float waitSince_ = 0;
    FrameRoutinePtr waitRoutine_;
    std::weak_ptr<CorvexRoom> self_;
};

/// Two of the relay's notifications as streams, which the menu flow follows for the life of the process.
class CorvexCallbacks final : public corvex::RelayListener {
public:
    /// Listens to `relay`, which must outlive it.
    explicit CorvexCallbacks(corvex::RelayClient& relay);
    ~CorvexCallbacks() override;
    CorvexCallbacks(const CorvexCallbacks&) = delete;
    CorvexCallbacks& operator=(const CorvexCallbacks&) = delete;

    /// The relay's limit of concurrent users was reached.
    Observable<Unit> onCorvexMaxCccuReached() const { return maxCcuReached_; }
    /// The connection failed, or was lost once made (also during a match).
    Observable<corvex::DisconnectCause> onConnectionFail() const { return connectionFail_; }

    void onMaxCcuReached() override { maxCcuReached_.push(Unit()); }
    void onFailedToConnect(corvex::DisconnectCause cause) override { connectionFail_.push(cause); }
    void onConnectionLost(corvex::DisconnectCause cause) override { connectionFail_.push(cause); }

private:
    corvex::RelayClient* relay_;
    Subject<Unit> maxCcuReached_;
    Subject<corvex::DisconnectCause> connectionFail_;
};

} // namespace online
