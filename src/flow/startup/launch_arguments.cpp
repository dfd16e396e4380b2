#include "flow/startup/launch_arguments.h"

#include "online/session/initializer.h"
#include "online/session/push_messaging.h"
#include "platform/phone/stand_in_runtime.h"

namespace flow {

void LaunchArguments::apply() {
    namespace GlobalSession = online::GlobalSession;
    if (const auto host = GlobalSession::getCommandLineArgument(ARGUMENT_SERVER_HOST)) {
        if (!GlobalSession::settings().setProductionServer(host.get()))
            vrk::Log::d().error(
                format("{0} '{1}' names no server: HOST or HOST:PORT", ARGUMENT_SERVER_HOST, host.get()));
    }
    auto& device = phone::StandInRuntime::instance().device;
    if (const auto action = GlobalSession::getCommandLineArgument(ARGUMENT_LAUNCH_ACTION)) device.launchAction = action;
    if (const auto data = GlobalSession::getCommandLineArgument(ARGUMENT_LAUNCH_DATA)) device.launchData = data;
    // This build links no cloud messaging service: the offline one stands in, ready at once and silent.
    if (!online::FirebaseInit::service())
        online::FirebaseInit::service() = std::make_shared<online::OfflineCloudMessaging>();
}

} // namespace flow
