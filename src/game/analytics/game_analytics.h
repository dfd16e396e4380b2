#pragma once

#include <variant>

#include "game/analytics/game_event.h"
#include "reactive/futures/future.h"
#include "reactive/log/loggers.h"

namespace game {

/// The one analytics sink of the process. Main thread only; it never fails its caller.
class IGameAnalytics {
public:
    virtual ~IGameAnalytics() = default;

    virtual void setUserId(const UserId& id) = 0;
    /// To every service of the sink.
    virtual void logEvent(const GameEvent& event) = 0;
    /// To the social network's analytics only.
    virtual void logEventToFb(const GameEvent& event) = 0;
};

/// Parameters by name, as the social network and the engine's analytics take them.
class GameAnalyticsDict final : public IGameAnalyticsParams {
public:
    using Value = std::variant<std::string, std::int32_t, double, bool>;

    /// Each throws for a name that is there already.
    void add(std::string_view name, std::string_view value) override { insert(name, std::string(value)); }
    void add(std::string_view name, std::int32_t value) override { insert(name, value); }
    void add(std::string_view name, double value) override { insert(name, value); }
    void add(std::string_view name, bool value) override { insert(name, value); }
    using IGameAnalyticsParams::add;

    void clear() { entries_.clear(); }
    const Dictionary<std::string, Value>& entries() const { return entries_; }
    std::string ToString() const;

private:
    void insert(std::string_view name, Value value);

    Dictionary<std::string, Value> entries_;
};

/// Parameters in the order added, repeats included, as the cloud service takes them. A bool becomes a text.
class FirebaseAnalyticsParams final : public IGameAnalyticsParams {
public:
    struct Parameter {
        std::string name;
        std::variant<std::string, std::int64_t, double> value;
        bool operator==(const Parameter&) const = default;
    };

    void add(std::string_view name, std::string_view value) override {
        list_.push_back({std::string(name), std::string(value)});
    }
    void add(std::string_view name, std::int32_t value) override {
        list_.push_back({std::string(name), std::int64_t{value}});
    }
    void add(std::string_view name, double value) override { list_.push_back({std::string(name), value}); }
    void add(std::string_view name, bool value) override { add(name, std::string_view(value ? "true" : "false")); }
    using IGameAnalyticsParams::add;

    void clear() { list_.clear(); }
    std::span<const Parameter> parameters() const { return list_; }

private:
    std::vector<Parameter> list_;
};

/// The three analytics services. They are platforms: these are what the sink needs of them.
namespace analytics_services {

class IFacebookAppEvents {
public:
    virtual ~IFacebookAppEvents() = default;
    virtual void logAppEvent(std::string_view name, Option<float> valueToSum, const GameAnalyticsDict& parameters) = 0;
};

/// How the engine's analytics answers an event, by its codes.
enum class AnalyticsResult : std::uint8_t {
    Ok = 0,
    NotInitialized = 1,
    AnalyticsDisabled = 2,
    TooManyItems = 3,
    SizeLimitReached = 4,
    TooManyRequests = 5,
    InvalidData = 6,
    UnsupportedPlatform = 7,
};
QEL_ENUM_NAMES(AnalyticsResult, Ok, NotInitialized, AnalyticsDisabled, TooManyItems, SizeLimitReached, TooManyRequests,
               InvalidData, UnsupportedPlatform)

class IKestrumAnalytics {
public:
    virtual ~IKestrumAnalytics() = default;
    virtual void setUserId(std::string_view id) = 0;
    /// Answered at once.
    virtual AnalyticsResult customEvent(std::string_view name, const GameAnalyticsDict& parameters) = 0;
};

class IFirebaseEvents {
public:
    virtual ~IFirebaseEvents() = default;
    virtual void logEvent(std::string_view name, std::span<const FirebaseAnalyticsParams::Parameter> parameters) = 0;
};

struct Services {
    std::shared_ptr<IFacebookAppEvents> facebook;
    std::shared_ptr<IKestrumAnalytics> kestrum;
    std::shared_ptr<IFirebaseEvents> firebase;

    /// Stand-ins for a build without the services: each writes what it gets to the log at VERBOSE, and the engine's
    /// analytics answers that the platform is not supported.
    static Services local();
    /// The same with the cloud service's own library, which refuses what breaks its rules.
    static Services phone();
};

} // namespace analytics_services

/// Sends each event to the social network, the engine's analytics and the cloud service, in that order, each on its
/// own: a failure in one is logged and the next still runs.
class GameAnalytics final : public IGameAnalytics {
public:
    /// Without `fbInitialized` nothing goes to the social network; until it completes, its events wait, in order.
    explicit GameAnalytics(Option<vrk::Future<Unit>> fbInitialized,
                           analytics_services::Services services = analytics_services::Services::local());

    void setUserId(const UserId& id) override;
    void logEvent(const GameEvent& event) override;
    void logEventToFb(const GameEvent& event) override;

private:
    struct State;

    void logEventToKestrum(const GameEvent& event);
    void logEventToFirebase(const GameEvent& event);

    Option<vrk::Future<Unit>> fbInitialized_;
    /// Shared with the sends that wait for the social network.
    std::shared_ptr<State> state_;
    FirebaseAnalyticsParams firebaseParams_;
    /// Once the engine's analytics has said so, it is not asked again.
    bool kestrumTooManyRequests_ = false;
};

/// Sends nothing; logs each call at DEBUG.
class NoOpGameAnalytics final : public IGameAnalytics {
public:
    NoOpGameAnalytics();

    void setUserId(const UserId& id) override;
    void logEvent(const GameEvent& event) override;
    void logEventToFb(const GameEvent& event) override;

private:
    vrk::ScopedLog log_;
};

} // namespace game
