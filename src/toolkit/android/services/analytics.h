#pragma once

#include "core/collections/dictionary.h"
#include "core/data/duration.h"
#include "core/values/one_of.h"
#include "toolkit/android/binding.h"

// The cloud service's analytics through its Java library. Lengths count UTF-16 units, as the service does.
namespace vrk::android {

struct FirebaseEvent {
    static constexpr int MAX_EVENT_LENGTH = 32;
    static constexpr int MAX_PARAM_COUNT = 25;
    static constexpr int MAX_PARAM_KEY_LENGTH = 24;
    static constexpr int MAX_PARAM_VALUE_LENGTH = 36;

    enum class Trim { KeepLeftSide, KeepRightSide, None };
    using Param = OneOf<std::string, std::int64_t, double>;
    using Params = Dictionary<std::string, Param>;
    using Errors = std::vector<std::string>;

    std::string name;
    Params parameters;

    /// The event, or every rule of the service that it breaks.
    static Either<Errors, FirebaseEvent> a(std::string name, Params parameters = {});
    static Errors validateName(std::string_view errorPrefix, int maxLength, std::string_view name);

    static Param param(std::string_view text, Trim trim);
    static Param param(std::int64_t number) { return number; }
    static Param param(double number) { return number; }

    std::string ToString() const;
};

struct FirebaseUserId {
    std::string id;

    static Either<std::string, FirebaseUserId> create(const Option<std::string>& id);

    bool operator==(const FirebaseUserId&) const = default;
    std::int32_t GetHashCode() const { return hashOf(id); }
    std::string ToString() const { return format("{0}({1})", "FirebaseUserId", id); }
};

class IFirebaseAnalytics {
public:
    virtual ~IFirebaseAnalytics() = default;

    virtual void logEvent(const FirebaseEvent& event) = 0;
    virtual void setMinimumSessionDuration(Duration duration) = 0;
    virtual void setSessionTimeoutDuration(Duration duration) = 0;
    virtual void setUserId(const FirebaseUserId& id) = 0;
};

class FirebaseAnalytics final : public Binding, public IFirebaseAnalytics {
public:
    using Binding::Binding;

    /// Off Android it does nothing.
    static IFirebaseAnalytics& instance();

    void logEvent(const FirebaseEvent& event) override;
    void setMinimumSessionDuration(Duration duration) override {
        java().call("setMinimumSessionDuration", std::int64_t{duration.millis()});
    }
    void setSessionTimeoutDuration(Duration duration) override {
        java().call("setSessionTimeoutDuration", std::int64_t{duration.millis()});
    }
    void setUserId(const FirebaseUserId& id) override { java().call("setUserId", id.id); }
};

class FirebaseAnalyticsNoOp final : public IFirebaseAnalytics {
public:
    void logEvent(const FirebaseEvent&) override {}
    void setMinimumSessionDuration(Duration) override {}
    void setSessionTimeoutDuration(Duration) override {}
    void setUserId(const FirebaseUserId&) override {}
};

struct FirebaseInstanceId : Binding {
    using Binding::Binding;

    static const FirebaseInstanceId& instance();
    /// For push messages.
    std::string token() const { return java().call<std::string>("getToken"); }
};

} // namespace vrk::android
