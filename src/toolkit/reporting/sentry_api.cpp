/*
 * Prepares what an error report to Sentry needs: level names, length-limited tags, the parsed DSN,
 * and tags that describe the program and the machine. `DSN::fromDSN` yields the store address and
 * keys that `createLogOnError` takes, and the handler made there has `SentryRESTAPI` build the
 * message and writes it to the log. Callers can add tags and extras of their own through
 * `ExtraData`.
 */
#include "toolkit/reporting/sentry_api.h"

#include "core/exts/string_exts.h"
#include "core/text/sequence_text.h"
#include "core/text/utf8.h"
#include "platform/engine/scene/scene.h"
#include "platform/engine/system/application.h"
#include "platform/engine/system/system_info.h"
#include "toolkit/reporting/sentry_rest_api.h"

namespace vrk::SentryAPI {
namespace {

// Sentry accepts tag values of up to 200 characters.
constexpr int maxTagLength = 200;

Tags tagsOf(std::initializer_list<std::pair<const char*, std::string>> values) {
    Tags tags;
    for (const auto& [key, value] : values) tags.add(key, Tag(value));
    return tags;
}

} // namespace

// The enum's number is the index, so the names must stand in the enum's order: 1 gives `error`, 4
// gives `debug`.
std::string_view str(LogLevel level) {
    constexpr std::string_view names[] = {"fatal", "error", "warning", "info", "debug"};
    // Relies on `DEBUG` being the last level. A level added after it would throw here until the
    // table and this test are extended.
    if (level > LogLevel::DEBUG)
        throw ArgumentOutOfRangeException("unknown value", "s", toText(static_cast<int>(level)));
    return names[static_cast<int>(level)];
}

// The three lowest levels all become `INFO`, so Sentry's own debug and fatal levels never come
// from here. The switch has no default, which lets the compiler warn about an unhandled level; the
// throw below catches numbers that are no level at all.
LogLevel asSentry(vrk::LogLevel type) {
    switch (type) {
        case vrk::LogLevel::VERBOSE:
        case vrk::LogLevel::DEBUG:
        case vrk::LogLevel::INFO: return LogLevel::INFO;
        case vrk::LogLevel::WARN: return LogLevel::WARNING;
        case vrk::LogLevel::ERROR: return LogLevel::ERROR;
    }
    throw ArgumentOutOfRangeException("unknown value", "type", toText(type));
}

// The limit is applied when the tag is made, so `tagsOf` can pass texts of any length.
Tag::Tag(std::string_view text) : s(Extensions::StringExts::trimTo(text, maxTagLength)) {}

// The user info must have the form `public:secret`. It is split at the first colon, so `a:b:c`
// gives the keys `a` and `b:c`. None, blank text and a missing part each come back as a Left with
// its own message.
Either<std::string, DSN> DSN::fromDSN(const Option<std::string>& dsn) {
    using Result = Either<std::string, DSN>;
    if (!dsn) return Result::Left("dsn is null!");
    const std::string text(utf8::trim(dsn.get()));
    if (text.empty()) return Result::Left("dsn is empty!");
    try {
        const Uri uri(text);
        const std::string& user = uri.userInfo();
        if (user.empty()) return Result::Left(format("user info in dsn '{0}' is empty!", text));
        const size_t colon = user.find(':');
        if (colon == std::string::npos)
            return Result::Left(format("user info in dsn '{0}' is does not have secret key!", text));

        // Drops the leading slash: `/42` gives project `42` and the store path `/api/42/store/`.
        // On an empty path `substr` throws, and the catch below makes that a Left.
        const std::string projectId = uri.path().substr(1);
        // Put together from single parts, which leaves the user info out of the address; the keys
        // travel beside it in the result.
        const Uri store(format("{0}://{1}:{2}/api/{3}/store/", uri.scheme(), uri.host(), uri.port(), projectId));
        return Result::Right({store, projectId, {user.substr(0, colon), user.substr(colon + 1)}});
    } catch (...) {
        return Result::Left(toText(std::current_exception()));
    }
}

// The caller's function is handed an adder and calls it once per tag. The adder refers to `tags`,
// so it must not be kept after the call. An unset function adds nothing.
void ExtraData::addTagsToDictionary(Tags& tags) const {
    if (addTags) addTags([&](const std::string& key, const Tag& tag) { tags.add(key, tag); });
}

// Works like the tags above, but the values stay plain strings and are not cut to the tag length.
void ExtraData::addExtrasToDictionary(Extras& extras) const {
    if (addExtras) addExtras([&](const std::string& key, const std::string& value) { extras.add(key, value); });
}

// Read afresh at each call, since loaded scenes, reachability and frame rate can change while the
// program runs.
Tags dynamicTags() {
    std::vector<std::string> scenes;
    for (const Handle<Scene> scene : SceneManager::loadedScenes())
        scenes.push_back(format("{0}({1})", scene->name(), scene->buildIndex()));
    // Makes the tag independent of load order: `Menu` with index 0 and `Game` with index 1 always
    // give `Game(1), Menu(0)`. The order is that of text, so `Level10` comes before `Level2`.
    std::ranges::sort(scenes);
    return tagsOf({{"App:LoadedLevelNames", exts::IEnumerableExts::mkString(scenes, ", ")},
                   {"App:InternetReachability", toText(Application::flags().internetReachability)},
                   {"App:TargetFrameRate", toText(Application::flags().targetFrameRate)}});
}

// Product name and identifier appear twice: with the `App:` prefix from the engine's product data,
// and without it from `appInfo`. The two sources can differ, so neither pair replaces the other.
Tags staticTags(const ErrorReporter::AppInfo& appInfo) {
    const ProductInfo& product = Application::product();
    // The constants are what the engine does on every machine, or what it cannot find out.
    return tagsOf({
        {"App:LevelCount", toText(SceneManager::buildScenePaths().size())},
        {"App:KestrumVersion", product.version},
        {"App:BundleIdentifier", product.identifier},
        {"App:InstallMode", "Unknown"},
        {"App:SandboxType", "Unknown"},
        {"App:ProductName", product.name},
        {"App:CompanyName", product.company},
        {"App:CloudProjectId", ""},
        {"App:SystemLanguage", SystemInfo::systemLanguage()},
        {"App:BackgroundLoadingPriority", "Normal"},
        {"SI:ProcessorCount", toText(SystemInfo::processorCount())},
        {"SI:GraphicsMemorySize", "0"},
        {"SI:GraphicsDeviceName", SystemInfo::graphicsDeviceName()},
        {"SI:GraphicsDeviceVendor", SystemInfo::graphicsDeviceVendor()},
        {"SI:GraphicsDeviceID", "0"},
        {"SI:GraphicsDeviceVendorID", "0"},
        {"SI:GraphicsDeviceType", "OpenGLES"},
        {"SI:GraphicsDeviceVersion", SystemInfo::graphicsDeviceVersion()},
        {"SI:GraphicsShaderLevel", "0"},
        {"SI:GraphicsMultiThreaded", "false"},
        {"SI:SupportsShadows", "false"},
        {"SI:SupportsRenderToCubemap", "false"},
        {"SI:SupportsImageEffects", "true"},
        {"SI:Supports3DTextures", "false"},
        {"SI:SupportsComputeShaders", "false"},
        {"SI:SupportsInstancing", "false"},
        {"SI:SupportsSparseTextures", "false"},
        {"SI:SupportedRenderTargetCount", "1"},
        {"SI:NPOTsupport", "Full"},
        {"SI:DeviceName", SystemInfo::deviceName()},
        {"SI:SupportsAccelerometer", "false"},
        {"SI:SupportsGyroscope", "false"},
        {"SI:SupportsLocationService", "false"},
        {"SI:SupportsVibration", "false"},
        {"SI:DeviceType", Application::isMobilePlatform() ? "Handheld" : "Desktop"},
        {"SI:MaxTextureSize", toText(SystemInfo::maxTextureSize())},
        {"ProductName", appInfo.productName},
        {"BundleIdentifier", appInfo.bundleIdentifier},
        {"App:Platform", toText(Application::platform())},
        {"SI:OperatingSystem", SystemInfo::operatingSystem()},
        {"SI:ProcessorType", SystemInfo::processorType()},
        {"SI:SystemMemorySize", toText(SystemInfo::systemMemorySize())},
        {"SI:DeviceModel", SystemInfo::deviceModel()},
    });
}

// The handler holds its own copies of `data` and `dsn` and so may outlive the caller's. It sends
// nothing itself; its only output is a log line.
ErrorReporter::OnError createLogOnError(SendOnErrorData data, DSN dsn) {
    return [data, dsn](const LogEvent& event) {
        // Tested first, so that no message is built when info lines are off. The default logger is
        // looked up at each event, so a later change of logger or level takes effect.
        if (!Log::d().isInfo()) return;
        Log::d().info(format("Sentry error:\n\n{0}\nreporting url={1}\n", event, dsn.reportingUrl) +
                      SentryRESTAPI::message(dsn.keys, data, event).ToString());
    };
}

} // namespace vrk::SentryAPI
