/*
 * Delivers game events to three analytics services and keeps a failure in one from reaching the
 * next. An event writes its parameters afresh for each service, into a dictionary for Facebook and
 * Kestrum and into a list for Firebase. The dictionary is shared, so each send clears it before
 * filling it. Facebook sends may run later, when its start-up future completes, while the other
 * two run inside the call. The local services only write to the log.
 */
#include "game/analytics/game_analytics.h"

#include "core/text/sequence_text.h"
#include "reactive/log/log.h"
#include "toolkit/android/services/analytics.h"

namespace game {
namespace {

using namespace analytics_services;

std::string valueText(const GameAnalyticsDict::Value& value) {
    return std::visit([](const auto& held) { return toText(held); }, value);
}

std::string parametersText(std::span<const FirebaseAnalyticsParams::Parameter> parameters) {
    std::string text = "[";
    // Empty for the first entry and ", " afterwards, so two parameters give "[a: 1, b: 2]" and an
    // empty list gives "[]".
    const char* separator = "";
    for (const auto& [name, value] : parameters) {
        text +=
            std::exchange(separator, ", ") + name + ": " + std::visit([](const auto& v) { return toText(v); }, value);
    }
    return text + ']';
}

// Call it only from inside a catch block, because `std::current_exception` is null elsewhere and
// the cause would be lost.
void logFailure(std::string_view service, const GameEvent& event) {
    vrk::Log::d().error(format("Error while logging {0} to {1}", event, service), std::current_exception());
}

class LocalFacebook final : public IFacebookAppEvents {
public:
    void logAppEvent(std::string_view name, Option<float>, const GameAnalyticsDict& parameters) override {
        if (vrk::Log::d().isVerbose()) vrk::Log::d().verbose(format("facebook {0} {1}", name, parameters));
    }
};

class LocalKestrum final : public IKestrumAnalytics {
public:
    void setUserId(std::string_view) override {}
    AnalyticsResult customEvent(std::string_view name, const GameAnalyticsDict& parameters) override {
        if (vrk::Log::d().isVerbose()) vrk::Log::d().verbose(format("kestrum {0} {1}", name, parameters));
        // `logEventToKestrum` takes this answer as quietly as `Ok`, so a local build logs no error
        // per event.
        return AnalyticsResult::UnsupportedPlatform;
    }
};

class LocalFirebase final : public IFirebaseEvents {
public:
    void logEvent(std::string_view name, std::span<const FirebaseAnalyticsParams::Parameter> parameters) override {
        if (vrk::Log::d().isVerbose())
            vrk::Log::d().verbose(format("firebase {0} {1}", name, parametersText(parameters)));
    }
};

/// The cloud service's own library; it refuses what breaks its rules, and keeps one value for a
/// name that comes twice.
class PhoneFirebase final : public IFirebaseEvents {
public:
    void logEvent(std::string_view name, std::span<const FirebaseAnalyticsParams::Parameter> parameters) override {
        using vrk::android::FirebaseEvent;
        FirebaseEvent::Params params;
        for (const auto& [key, value] : parameters) {
            // Assignment lets a repeated name overwrite: if a server event has a key in both its
            // int and its string map, the text stays because it is written later.
            params[key] = std::visit(
                [](const auto& held) {
                    // Only texts can be trimmed, keeping their start; numbers go through the plain
                    // overload.
                    if constexpr (std::is_same_v<std::decay_t<decltype(held)>, std::string>) {
                        return FirebaseEvent::param(held, FirebaseEvent::Trim::KeepLeftSide);
                    } else {
                        return FirebaseEvent::param(held);
                    }
                },
                value);
        }
        const auto event = FirebaseEvent::a(std::string(name), std::move(params));
        // A refusal turns into an exception, which `logEventToFirebase` catches and logs; the
        // right side is read only once the left is ruled out.
        if (event.isLeft()) fail("The cloud analytics refuses {0}: {1}", name, event.unsafeGetLeft());
        vrk::android::FirebaseAnalytics::instance().logEvent(event.unsafeGetRight());
    }
};

} // namespace

void GameAnalyticsDict::insert(std::string_view name, Value value) {
    entries_.add(std::string(name), std::move(value));
}

std::string GameAnalyticsDict::ToString() const {
    std::string text = "{";
    const char* separator = "";
    for (const auto& [name, value] : entries_) text += std::exchange(separator, ", ") + name + ": " + valueText(value);
    return text + '}';
}

Services Services::local() {
    return {std::make_shared<LocalFacebook>(), std::make_shared<LocalKestrum>(), std::make_shared<LocalFirebase>()};
}

Services Services::phone() {
    Services services = local();
    services.firebase = std::make_shared<PhoneFirebase>();
    return services;
}

// Held by shared pointer so that a Facebook send still waiting for its future can outlive the
// `GameAnalytics` that queued it.
struct GameAnalytics::State {
    Services services;
    GameAnalyticsDict dict;

    void sendToFacebook(const GameEvent& event) {
        // The catch sits here and not in `logEventToFb`, since a delayed send runs from the
        // future's callback, after that method has returned.
        try {
            dict.clear();
            event.parameters(dict);
            services.facebook->logAppEvent(event.name(), None, dict);
        } catch (...) {
            logFailure("facebook", event);
        }
    }
};

GameAnalytics::GameAnalytics(Option<vrk::Future<Unit>> fbInitialized, Services services)
    : fbInitialized_(std::move(fbInitialized)), state_(std::make_shared<State>(State{std::move(services), {}})) {}

// Only Kestrum is told the user id; the other two interfaces have no call for it.
void GameAnalytics::setUserId(const UserId& id) { state_->services.kestrum->setUserId(id.asString()); }

void GameAnalytics::logEvent(const GameEvent& event) {
    logEventToFb(event);
    logEventToKestrum(event);
    logEventToFirebase(event);
}

void GameAnalytics::logEventToFb(const GameEvent& event) {
    if (!fbInitialized_) return;
    const vrk::Future<Unit>& initialized = fbInitialized_.get();
    // Once start-up is done the event goes out within this call, without being copied.
    if (initialized.isCompleted()) return state_->sendToFacebook(event);
    // Captures the shared state and a copy of the event, because the caller's event and this
    // object may both be gone when the future completes.
    initialized.onComplete([state = state_, event](const Unit&) { state->sendToFacebook(event); });
}

void GameAnalytics::logEventToKestrum(const GameEvent& event) {
    // Set by an earlier TooManyRequests answer and never reset, so Kestrum gets no more events
    // from this object while the other two services carry on.
    if (kestrumTooManyRequests_) return;
    try {
        GameAnalyticsDict& dict = state_->dict;
        dict.clear();
        event.parameters(dict);
        const AnalyticsResult result = state_->services.kestrum->customEvent(event.name(), dict);
        switch (result) {
            case AnalyticsResult::Ok:
            case AnalyticsResult::UnsupportedPlatform: return;
            // Falls through so that the answer that stops further sends is itself logged, once.
            case AnalyticsResult::TooManyRequests: kestrumTooManyRequests_ = true; [[fallthrough]];
            case AnalyticsResult::NotInitialized:
            case AnalyticsResult::AnalyticsDisabled:
            case AnalyticsResult::TooManyItems:
            case AnalyticsResult::SizeLimitReached:
            case AnalyticsResult::InvalidData:
                vrk::Log::d().error(format("Kestrum analytics error '{0}' name: '{1}' params: {2}", result,
                                           event.name(), exts::AnyExts::asDebugString(dict)));
                return;
        }
        // Reached only for a code outside the enum's values, since each listed case returns.
        vrk::Log::d().error(format("Unknown kestrum analytics event result '{0}'", static_cast<int>(result)));
    } catch (...) {
        logFailure("kestrum", event);
    }
}

void GameAnalytics::logEventToFirebase(const GameEvent& event) {
    try {
        firebaseParams_.clear();
        event.parameters(firebaseParams_);
        std::string name = event.name();
        // Firebase reserves the "google_" prefix, so "google_signin_started" is sent as
        // "qel_google_signin_started". The change is made on a local copy; the other services get
        // the name as it is.
        if (name.starts_with("google_")) name = format("qel_{0}", name);
        state_->services.firebase->logEvent(name, firebaseParams_.parameters());
    } catch (...) {
        logFailure("firebase", event);
    }
}

NoOpGameAnalytics::NoOpGameAnalytics() : log_(vrk::ScopedLogExts::withScope(vrk::Log::d(), "NoOpGameAnalytics")) {}

void NoOpGameAnalytics::setUserId(const UserId& id) {
    // Testing the level first avoids building the text when debug logging is off.
    if (log_.isDebug()) log_.debug(format("{0}({1})", "setUserId", id));
}

void NoOpGameAnalytics::logEvent(const GameEvent& event) {
    if (log_.isDebug()) log_.debug(format("{0}({1})", "logEvent", event));
}

void NoOpGameAnalytics::logEventToFb(const GameEvent& event) {
    if (log_.isDebug()) log_.debug(format("{0}({1})", "logEventToFb", event));
}

} // namespace game
