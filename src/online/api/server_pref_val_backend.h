#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "core/data/duration.h"
#include "core/json/json_node.h"
#include "core/time/date_time.h"
#include "online/base.h"
#include "online/records/server_stored_data.h"
#include "progression/metagame/ids.h"
#include "reactive/futures/future.h"
#include "toolkit/prefs/pref_backend.h"

namespace online {

/// The player's own preferences: read and written at once on the device, under names scoped by the player's id,
/// and mirrored to the game server in batches after a quiet period, at the latest after a maximum wait.
class ServerPrefValBackend final : public IPrefValueBackend {
public:
    using ServerStoredData = online::ServerStoredData;

    /// One batch of changes that the server does not hold yet.
    struct ServerUpdates {
        /// The latest value set for each name in this batch.
        std::map<std::string, std::string> stringMap;
        std::map<std::string, std::int32_t> intMap;
        std::map<std::string, float> floatMap;
        /// Names deleted in this batch, in the order of their first deletion.
        std::vector<std::string> deleted;

        bool isEmpty() const { return stringMap.empty() && intMap.empty() && floatMap.empty() && deleted.empty(); }
        /// Puts the changes of the newer batch over these: its deletions first, then its values, so that a name that
        /// it deleted and set again keeps its new value.
        void merge(const ServerUpdates& newer);
        void addDeleted(const std::string& name);
        /// {"r": the deleted names, "a": {"s": texts, "i": integers, "f": numbers}}.
        JsonObject toJsonObj() const;

        bool operator==(const ServerUpdates&) const = default;
    };

    /// True when the server stored the batch.
    using StoreToServer = std::function<Future<bool>(const ServerUpdates&)>;
    using Clock = std::function<DateTime()>;

    /// Writes the server's values over the device's at once. `device` defaults to the device's store.
    ServerPrefValBackend(UserId userId, const ServerStoredData& serverStoredData, qel::lib::Duration waitBeforeUpdate,
                         qel::lib::Duration maxWait, StoreToServer storeToServer, PrefBackendPtr device = nullptr,
                         Clock now = nullptr);

    bool hasKey(const std::string& name) const override;
    std::string getString(const std::string& name, const std::string& defaultValue) const override;
    void setString(const std::string& name, const std::string& value) override;
    std::int32_t getInt(const std::string& name, std::int32_t defaultValue) const override;
    void setInt(const std::string& name, std::int32_t value) override;
    float getFloat(const std::string& name, float defaultValue) const override;
    void setFloat(const std::string& name, float value) override;
    /// Flushes the device and makes the pending batch due at once.
    void save() override;
    void delete_(const std::string& name) override;

    /// Sends the pending batch when it is due and no other batch is waiting for its reply. Once a frame.
    void update();

    const ServerUpdates& pending() const { return state_->pending; }
    bool isStoreInFlight() const { return state_->inFlight; }

private:
    /// Shared with the replies, which may come after the backend is gone.
    struct State {
        ServerUpdates pending;
        bool inFlight = false;
    };

    void dataUpdated();

    qel::lib::Duration waitBeforeUpdate_;
    qel::lib::Duration maxWait_;
    ScopedPrefValueBackend player_;
    StoreToServer storeToServer_;
    Clock now_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
    DateTime saveAt_;
    Option<DateTime> forceSaveAt_;
};

} // namespace online
