#pragma once

#include <map>

#include "game/match/session/game_load_progress.h"
#include "reactive/log/loggers.h"
#include "reactive/trackers/disposable_tracker.h"
#include "reactive/values/rx_ref.h"
#include "sim/data/match/server_game_data.h"

namespace corvex {
class RelayClient;
}

namespace game {

/// How far the players of a session have loaded it, for the loading screen and the map loader.
class IDetrixSessionLoadingProgress {
public:
    using Ptr = std::shared_ptr<IDetrixSessionLoadingProgress>;

    virtual ~IDetrixSessionLoadingProgress() = default;

    virtual void setLocalProgress(GameLoadProgress progress) = 0;
    /// The progress to show for a user or a bot, 0 to 1.
    virtual float get(QGuid id) const = 0;
    virtual void Dispose() = 0;
    virtual std::string ToString() const = 0;
};

namespace DetrixSessionLoadingProgress {

/// Everybody loads on this device, so every id shows the local progress.
class Local final : public IDetrixSessionLoadingProgress {
public:
    void setLocalProgress(GameLoadProgress progress) override { currentProgress_ = progress; }
    float get(QGuid) const override { return currentProgress_.totalPercentage(); }
    void Dispose() override {}
    std::string ToString() const override { return format("Local(currentProgress: {0})", currentProgress_); }

private:
    GameLoadProgress currentProgress_;
};

/// Tells the other players of the relay room how far this one has come, and hears how far they have. Bots load with
/// this device. Needs `CorvexClient::current()` while it lives.
class Corvex final : public IDetrixSessionLoadingProgress {
public:
    Corvex(QGuid localPlayerId, IServerGameData::Ptr serverData);
    ~Corvex() override;

    /// Sends an event only when the total differs from the last one sent.
    void setLocalProgress(GameLoadProgress progress) override { localProgress_.setValue(progress); }
    /// 0 for a user who has reported nothing yet.
    float get(QGuid id) const override;
    void Dispose() override;
    std::string ToString() const override;

private:
    void onEvent(std::uint8_t code, const Option<Bytes>& content, std::int32_t sender);

    corvex::RelayClient* relay_;
    QGuid localPlayerId_;
    IServerGameData::Ptr serverData_;
    RxRef<GameLoadProgress> localProgress_{GameLoadProgress::initial()};
    std::map<QGuid, float> progresses_;
    ScopedLog log_;
    std::uint64_t eventHandler_ = 0;
    bool disposed_ = false;
    DisposableTracker tracker_;
};

} // namespace DetrixSessionLoadingProgress
} // namespace game
