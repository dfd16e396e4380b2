/*
 * Keeps a player's preferences in the scoped device store and collects the same changes in a
 * pending batch for the server. Reads go to the device alone, so a value is visible as soon as it
 * is set, whatever the server does. Setters and deletions record the change in the shared state
 * and move the send times; update() compares those times with the clock, hands the batch over and
 * takes it back if storing fails.
 */
#include "online/api/server_pref_val_backend.h"

#include <algorithm>

namespace online {
namespace {

template <class A>
JsonObject objectOf(const std::map<std::string, A>& values) {
    JsonObject object;
    for (const auto& [name, value] : values) object.set(name, JsonNode(value));
    return object;
}

} // namespace

void ServerPrefValBackend::ServerUpdates::addDeleted(const std::string& name) {
    // A second deletion of a name leaves the list as it is, so the name keeps its first position
    // and is sent once.
    if (std::ranges::find(deleted, name) == deleted.end()) deleted.push_back(name);
}

// Erasing from all three maps matters because a name may have been set under another type. Older
// {"i": x=1} merged with a newer deletion of x leaves only the deletion, so x does not come back.
void ServerPrefValBackend::ServerUpdates::merge(const ServerUpdates& newer) {
    for (const std::string& name : newer.deleted) {
        stringMap.erase(name);
        intMap.erase(name);
        floatMap.erase(name);
        addDeleted(name);
    }
    for (const auto& [name, value] : newer.stringMap) stringMap[name] = value;
    for (const auto& [name, value] : newer.intMap) intMap[name] = value;
    for (const auto& [name, value] : newer.floatMap) floatMap[name] = value;
}

// A name deleted and then set in the same batch appears under both "r" and "a". Empty maps still
// produce their empty objects.
JsonObject ServerPrefValBackend::ServerUpdates::toJsonObj() const {
    JsonList removed;
    for (const std::string& name : deleted) removed.emplace_back(name);
    JsonObject added;
    added.set("s", objectOf(stringMap));
    added.set("i", objectOf(intMap));
    added.set("f", objectOf(floatMap));
    JsonObject batch;
    batch.set("r", std::move(removed));
    batch.set("a", std::move(added));
    return batch;
}

ServerPrefValBackend::ServerPrefValBackend(UserId userId, const ServerStoredData& serverStoredData,
                                           qel::lib::Duration waitBeforeUpdate, qel::lib::Duration maxWait,
                                           StoreToServer storeToServer, PrefBackendPtr device, Clock now)
    : waitBeforeUpdate_(waitBeforeUpdate),
      maxWait_(maxWait),
      // The device key is the user id text and the name, without a separator.
      player_(device ? std::move(device) : DevicePrefsBackend::instance(), userId.asString()),
      storeToServer_(std::move(storeToServer)),
      now_(now ? std::move(now) : Clock(&DateTime::utcNow)),
      saveAt_(DateTime(0, DateTimeKind::Utc)) {
    // Goes straight to the device store and not through the setters, so the server's own values do
    // not become pending changes.
    serverStoredData.writeTo(player_);
}

void ServerPrefValBackend::dataUpdated() {
    const DateTime now = now_();
    saveAt_ = now.addMilliseconds(waitBeforeUpdate_.millis());
    // A standing deadline is kept while saveAt_ moves with every change. With none standing, a
    // wait of 1000 ms, a maximum of 5000 ms and a change every 500 ms, saveAt_ is never reached,
    // but the batch is due at 5000 ms.
    if (forceSaveAt_.isNone()) forceSaveAt_ = some(now.addMilliseconds(maxWait_.millis()));
}

bool ServerPrefValBackend::hasKey(const std::string& name) const { return player_.hasKey(name); }

std::string ServerPrefValBackend::getString(const std::string& name, const std::string& defaultValue) const {
    return player_.getString(name, defaultValue);
}

void ServerPrefValBackend::setString(const std::string& name, const std::string& value) {
    player_.setString(name, value);
    state_->pending.stringMap[name] = value;
    dataUpdated();
}

std::int32_t ServerPrefValBackend::getInt(const std::string& name, std::int32_t defaultValue) const {
    return player_.getInt(name, defaultValue);
}

void ServerPrefValBackend::setInt(const std::string& name, std::int32_t value) {
    player_.setInt(name, value);
    state_->pending.intMap[name] = value;
    dataUpdated();
}

float ServerPrefValBackend::getFloat(const std::string& name, float defaultValue) const {
    return player_.getFloat(name, defaultValue);
}

void ServerPrefValBackend::setFloat(const std::string& name, float value) {
    player_.setFloat(name, value);
    state_->pending.floatMap[name] = value;
    dataUpdated();
}

void ServerPrefValBackend::save() {
    player_.save();
    const DateTime now = now_();
    // Both times are set: a change made before the next update() pushes saveAt_ back, but the
    // deadline still makes the batch due.
    saveAt_ = now;
    forceSaveAt_ = some(now);
}

void ServerPrefValBackend::delete_(const std::string& name) {
    player_.delete_(name);
    ServerUpdates& pending = state_->pending;
    // The name's type is not known here, so an unsent value is dropped from each map.
    pending.stringMap.erase(name);
    pending.intMap.erase(name);
    pending.floatMap.erase(name);
    pending.addDeleted(name);
    dataUpdated();
}

void ServerPrefValBackend::update() {
    State& state = *state_;
    // One batch at a time: an older one that failed after a newer was stored would overwrite it on the server.
    if (state.pending.isEmpty() || state.inFlight) return;
    const DateTime now = now_();
    // Reaching either time is enough to send.
    if (now < saveAt_ && (forceSaveAt_.isNone() || now < forceSaveAt_.get())) return;

    ServerUpdates batch = std::exchange(state.pending, {});
    forceSaveAt_ = None;
    dataUpdated();
    // Set before the store call, so that a reply which completes at once can clear it again.
    state.inFlight = true;
    // The callback holds a weak pointer and its own copy of the batch, never the backend itself,
    // which may be gone by then.
    storeToServer_(batch).onComplete([weak = std::weak_ptr<State>(state_), batch](bool stored) mutable {
        const auto alive = weak.lock();
        if (!alive) return;
        alive->inFlight = false;
        if (stored) return;
        // Nothing is lost: the failed batch goes again with the changes made meanwhile.
        batch.merge(alive->pending);
        // The failed batch is the older side of the merge: if it held a=1 and a=2 was set
        // meanwhile, a=2 is sent next.
        alive->pending = std::move(batch);
    });
}

} // namespace online
