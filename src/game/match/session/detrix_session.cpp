/*
 * Turns a session descriptor into a running match and ties it to the local player. The
 * `DetrixSession` constructor first creates two scene components, the input source and the start
 * handler, and then starts the runner, whose callbacks reach them. A poll passes from
 * `DetrixSessionInput` through `shouldPollInput` to the local input scheme. A game start passes
 * through `OnGameStartedHandler`, which sends the join data and then completes the future that the
 * session exposes. `Dispose` undoes the set-up but leaves the runner alone.
 */
#include "game/match/session/detrix_session.h"

#include "platform/engine/scene/node.h"
#include "platform/engine/scene/scene.h"
#include "platform/lockstep/session/log.h"
#include "progression/data/assets/map_asset.h"
#include "reactive/log/loggers.h"
#include "sim/state/frame.h"
#include "sim/systems/detrix_game.h"
#include "toolkit/async/async.h"

namespace game {
namespace {

/// Engine frames between a fresh start and the moment the view may be built.
constexpr int framesBeforeView = 10;

/// The input of a replay's local player, which nothing reads.
class LocalInputNoOp final : public ISessionLocalInput {
public:
    PolledInput pollInput(DetrixGame&, std::int32_t, const Character&, const Frame&, const LocalPlayerData&) override {
        return {Input(), InputFlags::None};
    }
    void Dispose() override {}
};

// The opening bracket alone makes the size 1, so a comma is added only once an item is in: 3 and 5
// give "[3, 5]", and an empty list gives "[]".
template <class List>
std::string bracketed(const List& items) {
    std::string text = "[";
    for (const auto& item : items) text += (text.size() > 1 ? ", " : "") + toText(item);
    return text + "]";
}

// The callback shares ownership of the log, which therefore lives as long as the channel keeps the
// callback. A cause is written only for errors; warnings and lower severities leave it out.
void routeTo(lockstep::LogChannel& channel, std::string scope) {
    channel.routeTo([log = std::make_shared<ScopedLog>(std::move(scope), Log::d())](
                        LogSeverity severity, std::string_view text, const std::exception* cause) {
        switch (severity) {
            case LogSeverity::Error:
                if (cause) return log->error(format("{0}: {1}", text, cause->what()));
                return log->error(text);
            case LogSeverity::Warn:
                if (log->isWarn()) log->warn(text);
                return;
            default:
                if (log->isInfo()) log->info(text);
        }
    });
}

} // namespace

std::string DetrixSessionInput::Args::ToString() const {
    return format("Args(localInput: {0}, shouldPollInput: {1})", localInput ? "set" : "null",
                  shouldPollInput ? "set" : "null");
}

Handle<DetrixSessionInput> DetrixSessionInput::create(PollInputDelegate localInput,
                                                      std::function<const LocalPlayerData*()> shouldPollInput) {
    const auto node = SceneNode::create("Detrix Session Input");
    dontDestroyOnLoad(node);
    // The component is made apart from its node and gets its arguments before it is attached, so
    // nothing the node calls on it can find them empty.
    auto* input = SceneNode::makeComponent<DetrixSessionInput>();
    input->args_ = {std::move(localInput), std::move(shouldPollInput)};
    node->attach(*input);
    return input;
}

// Each test guards the next: a runner with a session, a predicted frame of a started game, a
// controller that allows input, and a character in this slot. The first that fails yields the idle
// input, so the scheme is never asked without a character.
PolledInput DetrixSessionInput::PollInput(std::int32_t player) {
    const PolledInput idle{Input::DEFAULT_PLAYING_INPUT, InputFlags::Repeatable};
    const auto runner = DetrixRunner::Default();
    if (!runner || !runner->hasSession()) return idle;
    const auto* frame = static_cast<const Frame*>(runner->Session().predictedFrame());
    if (!frame || !frame->gameStarted() || !args_.shouldPollInput) return idle;
    const LocalPlayerData* playerData = args_.shouldPollInput();
    if (!playerData) return idle;
    const Character* character = frame->findCharacterByPlayerRef(player);
    if (!character || !args_.localInput) return idle;
    return args_.localInput(runner->Game(), player, *character, *frame, *playerData);
}

void DetrixSessionInput::Dispose() {
    // A newer session may have installed its own input already. If B was created before A is
    // disposed, B stays the instance.
    if (Instance().get() == this) clearInstance();
    destroy(&node());
}

Handle<OnGameStartedHandler> OnGameStartedHandler::create(std::vector<RuntimePlayer> localPlayers) {
    const auto node = SceneNode::create("OnGameStartedHandler");
    dontDestroyOnLoad(node);
    const auto handler = node->addComponent<OnGameStartedHandler>();
    handler->localPlayers_ = std::move(localPlayers);
    return handler;
}

void OnGameStartedHandler::OnGameStart(DetrixGame& game) {
    start(game);
    const Handle<OnGameStartedHandler> self = this;
    // `game` is held by reference and may be freed during the wait, so it must be looked up by
    // address before `start2` uses it. The handle does the same for the handler itself.
    ASync::AfterXFrames(framesBeforeView, [self, &game] {
        // Gone with its session, or its game with the runner.
        if (self && DetrixRunner::findByGame(game)) self->start2(game);
    });
}

void OnGameStartedHandler::OnGameStartFromSnapshot(DetrixGame& game, std::int32_t) {
    start(game);
    start2(game);
}

// Pairs local slots with players by position: slots [2, 5] and players [A, B] send A's data to
// slot 2 and B's to slot 5.
void OnGameStartedHandler::start(DetrixGame& game) {
    const std::vector<int>& indices = game.GetLocalPlayers();
    ScopedLog log(format("[{0}#{1}]", "OnGameStartedHandler", "OnGameStart"), Log::d());
    if (log.isDebug()) log.debug(format("{0}: {1}", "localPlayerIndices", bracketed(indices)));
    if (indices.size() != localPlayers_.size()) {
        log.error(format("Local player indices: {0} and ", bracketed(indices)) +
                  format("players {0} do not match!", bracketed(localPlayers_)));
    }
    // A mismatch is logged but does not stop the start. Two slots and one player make one pair,
    // and the surplus slot gets nothing.
    const std::size_t pairs = std::min(indices.size(), localPlayers_.size());
    if (log.isDebug()) {
        std::vector<std::string> shown;
        for (std::size_t i = 0; i < pairs; ++i) shown.push_back(format("{0} -> {1}", localPlayers_[i], indices[i]));
        log.debug(bracketed(shown));
    }
    const Frame* frame = game.Frames().Current;
    if (log.isDebug()) log.debug("Sending player datas");
    for (std::size_t i = 0; i < pairs; ++i) {
        const int slot = indices[i];
        const RuntimePlayer& player = localPlayers_[i];
        const RuntimePlayer* present = frame ? frame->GetPlayerData(slot) : nullptr;
        // A slot whose data is already in the frame, as it can be after a start from a snapshot,
        // keeps it. With no current frame, data is sent for every pair.
        if (!present) {
            if (log.isDebug()) log.debug(format("Sending player {0} data: {1}", slot, player));
            game.SendPlayerData(slot, player);
        } else if (log.isDebug()) {
            log.debug(
                format("Not sending player {0} data, already have {1}, would have sent {2}", slot, *present, player));
        }
    }
}

// If the session is disposed during the wait, the handler is gone and this does not run, so the
// future is not completed.
void OnGameStartedHandler::start2(DetrixGame& game) {
    destroy(&node());
    onGameStartP_.complete(&game);
}

DetrixSession::DetrixSession(IDetrixSessionConfig::Ptr cfg, LocalInputFactory makeLocalInput)
    : cfg_(std::move(cfg)), userId_(cfg_->localPlayer().userId) {
    const bool replay = DetrixSessionConfig::isReplay(*cfg_);
    localInput_ = !replay && makeLocalInput ? makeLocalInput() : nullptr;
    // Also covers a factory that returns null. From here on `localInput_` is set, which is why the
    // poll callback below calls it untested.
    if (!localInput_) localInput_ = std::make_shared<LocalInputNoOp>();

    if (Log::d().isDebug())
        Log::d().debug(format("Starting detrix runner session for client '{0}' with {1}.", userId_, cfg_->ToString()));
    // Made before the runner starts, because a start reported while `StartGame` is still running
    // would otherwise go unheard.
    handler_ = OnGameStartedHandler::create({cfg_->localPlayer()});
    // The first callback shares ownership of the input scheme, but the second holds a bare `this`.
    // The component must therefore go before the session does, and `Dispose`, which the destructor
    // calls, removes it.
    input_ = some(DetrixSessionInput::create(
        [input = localInput_](DetrixGame& game, std::int32_t player, const Character& character, const Frame& frame,
                              const LocalPlayerData& data) {
            return input->pollInput(game, player, character, frame, data);
        },
        [this] { return shouldPollInput(); }));

    DetrixRunner::StartParameters params = cfg_->detrixStartParameters();
    // Without server data the count is 0, and a local game or replay then joins with no local
    // players.
    const std::int32_t playerCount = cfg_->serverData() ? cfg_->serverData()->userCount() : 0;
    try {
        runner_ = DetrixRunner::StartGame(toText(userId_), playerCount, std::move(params));
    } catch (...) {
        // A constructor that throws does not get its destructor run, so both nodes have to be
        // removed by hand here.
        Dispose();
        throw;
    }
    // Has to follow `StartGame`, whose first run routes these same channels to the engine's log.
    routeTo(gameLog(), "[DetrixGame]");
    routeTo(networkLog(), "[CorvexDeterministic]");
    detrix_ = handler_->onGameStart();
}

DetrixSession::~DetrixSession() { Dispose(); }

// The returned pointer leads into the controller, which is not kept alive after the return, so it
// is meant for use within the same poll.
const LocalPlayerData* DetrixSession::shouldPollInput() const {
    if (disposed_ || !gameControllerRef) return nullptr;
    const auto controller = gameControllerRef.get().lock();
    if (!controller || !controller->playerInputEnabled()) return nullptr;
    return &controller->localPlayer();
}

void DetrixSession::Dispose() {
    // The flag is set before anything is torn down, so a second call does nothing and a poll
    // during the teardown is refused.
    if (std::exchange(disposed_, true)) return;
    if (input_) {
        // The option can still hold a handle whose component was destroyed with its node, hence
        // the second test.
        if (input_.get()) input_.get()->Dispose();
        input_ = None;
    }
    // A handler left behind would send this session's join data again in the next game.
    if (handler_) destroy(&handler_->node());
    if (localInput_) localInput_->Dispose();
}

} // namespace game
