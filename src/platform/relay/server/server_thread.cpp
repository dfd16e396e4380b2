#include "platform/relay/server/server_thread.h"

namespace corvex {

RelayServerThread::RelayServerThread(ServerSettings settings) : endpoint_(settings.bind), server_(std::move(settings)) {
    endpoint_.port = server_.port();
    thread_ = std::jthread([this](const std::stop_token& stop) {
        while (!stop.stop_requested()) server_.poll();
    });
}

} // namespace corvex
