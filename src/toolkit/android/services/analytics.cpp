#include "toolkit/android/services/analytics.h"

#include <algorithm>

#include "core/exts/string_exts.h"
#include "core/text/sequence_text.h"
#include "toolkit/android/android_activity.h"
#include "toolkit/android/system/bundle.h"

namespace vrk::android {
namespace {

using Extensions::StringExts::trimTo;
using Extensions::StringExts::utf16Length;

constexpr std::string_view reservedEventNames[] = {
    "app_clear_data",    "app_uninstall",        "app_update",           "error",
    "first_open",        "in_app_purchase",      "notification_dismiss", "notification_foreground",
    "notification_open", "notification_receive", "screen_view",          "os_update",
    "session_start",     "user_engagement"};

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isNameCharacter(char c) { return isLetter(c) || (c >= '0' && c <= '9') || c == '_'; }

JavaObject bundleOf(const FirebaseEvent::Params& parameters) {
    if (parameters.size() == 0) return {};
    const Bundle bundle;
    for (const auto& entry : parameters) {
        entry.Value.voidFold([&](const std::string& text) { bundle.putString(entry.Key, text); },
                             [&](std::int64_t number) { bundle.putLong(entry.Key, number); },
                             [&](double number) { bundle.putDouble(entry.Key, number); });
    }
    return bundle;
}

IFirebaseAnalytics* makeAnalytics() {
    if (!onAndroid()) return new FirebaseAnalyticsNoOp;
    const JavaObject library = Droid::jc("com.google.firebase.analytics.FirebaseAnalytics");
    return new FirebaseAnalytics(Droid::csjo(library, "getInstance", AndroidActivity::current()));
}

} // namespace

FirebaseEvent::Errors FirebaseEvent::validateName(std::string_view errorPrefix, int maxLength, std::string_view name) {
    Errors errors;
    const auto broken = [&](std::string_view rule) {
        errors.push_back(format(rule, errorPrefix, name, maxLength, utf16Length(name)));
    };
    if (name.empty() || utf16Length(name) > maxLength)
        broken("{0} name length must be from 1 to {2} chars, but it was {3} chars long: '{1}'");
    if (!name.empty() && !isLetter(name.front())) broken("{0} name must start with alphabetic char: '{1}'");
    if (!std::ranges::all_of(name, isNameCharacter))
        broken("{0} name must only contain alphanumeric chars or underscores: '{1}'");
    if (name.starts_with("firebase_")) broken("{0} name can't start with 'firebase_': '{1}'");
    return errors;
}

Either<FirebaseEvent::Errors, FirebaseEvent> FirebaseEvent::a(std::string name, Params parameters) {
    Errors errors = validateName("Event", MAX_EVENT_LENGTH, name);
    if (std::ranges::count(reservedEventNames, name) > 0)
        errors.push_back(format("Event name is reserved: '{0}'", name));
    if (parameters.size() > MAX_PARAM_COUNT) {
        std::string names;
        for (const auto& entry : parameters) names += (names.empty() ? "" : ", ") + entry.Key;
        errors.push_back(format("Event '{0}' has more than {1} parameters: {2} ({3})", name, MAX_PARAM_COUNT, names,
                                parameters.size()));
    }
    for (const auto& [key, value] : parameters) {
        std::ranges::move(validateName("Parameter", MAX_PARAM_KEY_LENGTH, key), std::back_inserter(errors));
        if (const int length = utf16Length(value.unsafeGetA()); length > MAX_PARAM_VALUE_LENGTH) {
            errors.push_back(format("Parameter '{0}' value is too long ({1} > {2}): {3}", key, length,
                                    MAX_PARAM_VALUE_LENGTH, value.unsafeGetA()));
        }
    }
    if (!errors.empty()) return errors;
    return FirebaseEvent{std::move(name), std::move(parameters)};
}

FirebaseEvent::Param FirebaseEvent::param(std::string_view text, Trim trim) {
    return trim == Trim::None ? std::string(text) : trimTo(text, MAX_PARAM_VALUE_LENGTH, trim == Trim::KeepRightSide);
}

std::string FirebaseEvent::ToString() const {
    return format("{0}[{1}, {2}]", "FirebaseEvent", name, exts::IEnumerableExts::asDebugString(parameters));
}

Either<std::string, FirebaseUserId> FirebaseUserId::create(const Option<std::string>& id) {
    if (!id) return "id can't be null";
    if (const int length = utf16Length(id.get()); length > 36)
        return format("id length must be <= 36, but was {0}: '{1}'", length, id.get());
    return FirebaseUserId{id.get()};
}

IFirebaseAnalytics& FirebaseAnalytics::instance() {
    static IFirebaseAnalytics& analytics = *makeAnalytics();
    return analytics;
}

void FirebaseAnalytics::logEvent(const FirebaseEvent& event) {
    java().call("logEvent", event.name, bundleOf(event.parameters));
}

const FirebaseInstanceId& FirebaseInstanceId::instance() {
    static const auto& id =
        *new FirebaseInstanceId(Droid::csjo(Droid::jc("com.google.firebase.iid.FirebaseInstanceId"), "getInstance"));
    return id;
}

} // namespace vrk::android
