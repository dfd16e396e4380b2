#pragma once

#include "game/match/session/detrix_session.h"
#include "game/match/session/replay_recorder.h"
#include "sim/state/frame.h"
#include "sim/systems/detrix_game.h"

namespace game {

/// What the replay sink would receive.
class MemorySender final : public IReplaySender {
public:
    Bytes bytes;
    bool closed = false;

    void sendThreadSafe(std::uint8_t byte) override { bytes.push_back(byte); }
    void sendThreadSafeBE(std::int32_t value) override {
        for (const int shift : {24, 16, 8, 0}) bytes.push_back(static_cast<std::uint8_t>(value >> shift));
    }
    void sendThreadSafe(ByteSpan data, std::size_t offset, std::size_t count) override {
        const auto part = data.subspan(offset, count);
        bytes.insert(bytes.end(), part.begin(), part.end());
    }
    void close() override { closed = true; }
};

/// Walks to and fro and shoots, which is enough to hit a bot now and then.
class RestlessInput final : public ISessionLocalInput {
public:
    PolledInput pollInput(DetrixGame&, std::int32_t, const Character&, const Frame& frame,
                          const LocalPlayerData&) override {
        Input input = Input::DEFAULT_PLAYING_INPUT;
        const bool right = frame.Number() / 90 % 2 == 0;
        input.setMovementType(right ? MovementType::Right : MovementType::Left);
        input.ranged.update(frame.Number() + 1, frame.Number() % 8 < 6);
        return {input, InputFlags::Repeatable};
    }
    void Dispose() override {}
};

/// Plays the game controller's part: lets the player act, announces the start and feeds the recorder.
class ControllerStandIn final : public DetrixCallbacks, public ISessionGameController {
public:
    std::shared_ptr<control::ReplayRecorder> recorder;
    QGuid me;

    bool playerInputEnabled() const override { return true; }
    const LocalPlayerData& localPlayer() const override { return *reinterpret_cast<const LocalPlayerData*>(this); }

    void OnGameStart(DetrixGame& game) override {
        recorder->onMatchStarted({game.Session().config(), game.runtimeConfig(), game.serverGameData(), me});
    }
    void OnUpdateView(DetrixGame& game) override {
        recorder->update({40, 60, 255});
        recorder->updateDtx(game);
    }
};

} // namespace game
