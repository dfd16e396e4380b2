/*
 * Sends this player's total to the relay room when it changes and gathers the totals that the
 * others report. Incoming events land in a map by user id, and `get` reads either that map or the
 * local progress. Without a relay nothing is sent or heard, but the local progress still works.
 */
#include "game/match/session/loading_progress.h"

#include <algorithm>
#include <cmath>

#include "game/match/session/corvex_client.h"
#include "game/networking/corvex/corvex_catalogue.h"

namespace game::DetrixSessionLoadingProgress {

Corvex::Corvex(QGuid localPlayerId, IServerGameData::Ptr serverData)
    : relay_(CorvexClient::current()),
      localPlayerId_(localPlayerId),
      serverData_(std::move(serverData)),
      log_("[CorvexLoadingProgress]", Log::d()) {
    if (log_.isDebug()) log_.debug(format("Initializing: local={0}", localPlayerId_));
    if (relay_ && relay_->inRoom()) {
        CorvexLogic::PROP_USER_ID().set(*relay_, localPlayerId_);
    } else {
        log_.error("Not connected to a corvex room!");
    }
    if (relay_) {
        eventHandler_ = relay_->addEventHandler([this](std::uint8_t code, const Option<Bytes>& content,
                                                       std::int32_t sender) { onEvent(code, content, sender); });
    }
    localProgress_.subscribe(tracker_, [this](const GameLoadProgress& progress) {
        if (relay_) CorvexLogic::EVENT_MAP_LOADING().raise(*relay_, {progress.totalPercentage()});
    });
}

Corvex::~Corvex() { Dispose(); }

// Runs only as the handler registered on `relay_`, so `relay_` is not null here. Events other than
// map loading do not match and are ignored.
void Corvex::onEvent(std::uint8_t code, const Option<Bytes>& content, std::int32_t sender) {
    const Option<CorvexLogic::LoadingProgress> progress = CorvexLogic::EVENT_MAP_LOADING().match(code, content);
    if (!progress) return;
    // A peer's NaN would reach the loading bars; it counts as nothing loaded.
    const float reported = std::isnan(progress.get().progress) ? 0.f : progress.get().progress;
    // A sender without a known user id is dropped. A report of 1.4 is stored as 1, and a later
    // report replaces an earlier one, even a higher one.
    if (const Option<QGuid> userId = CorvexLogic::findBySenderId(*relay_, sender))
        progresses_[userId.get()] = std::clamp(reported, 0.f, 1.f);
}

float Corvex::get(QGuid id) const {
    if (id == localPlayerId_ || (serverData_ && serverData_->tryBot(id)))
        return localProgress_.value().totalPercentage();
    const auto found = progresses_.find(id);
    return found == progresses_.end() ? 0 : found->second;
}

void Corvex::Dispose() {
    // The destructor calls this too, so a second call has to do nothing.
    if (std::exchange(disposed_, true)) return;
    if (log_.isDebug()) log_.debug("Disposing of Corvex loading progress");
    tracker_.Dispose();
    // The handler captures `this` and must be gone before the object is.
    if (relay_ && eventHandler_) relay_->removeEventHandler(eventHandler_);
}

std::string Corvex::ToString() const {
    return format("Corvex(localPlayerId: {0}, localProgress: {1}, progresses: {2})", localPlayerId_,
                  localProgress_.value(), progresses_.size());
}

} // namespace game::DetrixSessionLoadingProgress
