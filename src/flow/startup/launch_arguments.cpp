#include "flow/startup/launch_arguments.h"

#include "online/session/initializer.h"
#include "platform/phone/stand_in_runtime.h"

namespace flow {

void LaunchArguments::apply() {
    namespace GlobalSession = online::GlobalSession;
    if (const auto host = GlobalSession::getCommandLineArgument(ARGUMENT_SERVER_HOST))
        GlobalSession::settings().productionHost = host.get();
    auto& device = phone::StandInRuntime::instance().device;
    if (const auto action = GlobalSession::getCommandLineArgument(ARGUMENT_LAUNCH_ACTION)) device.launchAction = action;
    if (const auto data = GlobalSession::getCommandLineArgument(ARGUMENT_LAUNCH_DATA)) device.launchData = data;
}

} // namespace flow
