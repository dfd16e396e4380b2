/*
 * Copies the command-line switches that were given into the server settings and the phone
 * runtime's device, leaves a setting alone when its switch is absent, and fills the cloud
 * messaging slot if it is empty.
 */
#include "flow/startup/launch_arguments.h"

#include "online/session/initializer.h"
#include "online/session/push_messaging.h"
#include "platform/phone/stand_in_runtime.h"

namespace flow {

void LaunchArguments::apply() {
    namespace GlobalSession = online::GlobalSession;
    if (const auto host = GlobalSession::getCommandLineArgument(ARGUMENT_SERVER_HOST)) {
        // The parse gives either a server or the reason it failed. A bad value is only logged, so
        // the server settings stay as they were and the start-up goes on.
        const auto server = online::ServerSettings::parseServer(host.get());
        if (server.isRight())
            GlobalSession::settings().setProductionServer(server.unsafeGetRight());
        else
            vrk::Log::d().error(format("{0} '{1}' names no server, as {2}: give HOST, HOST:PORT, [IPV6] or [IPV6]:PORT",
                                       ARGUMENT_SERVER_HOST, host.get(), server.unsafeGetLeft()));
    }
    auto& device = phone::StandInRuntime::instance().device;
    if (const auto action = GlobalSession::getCommandLineArgument(ARGUMENT_LAUNCH_ACTION)) device.launchAction = action;
    if (const auto data = GlobalSession::getCommandLineArgument(ARGUMENT_LAUNCH_DATA)) device.launchData = data;
    // This build links no cloud messaging service: the offline one stands in, ready at once and silent.
    if (!online::FirebaseInit::service())
        online::FirebaseInit::service() = std::make_shared<online::OfflineCloudMessaging>();
}

} // namespace flow
