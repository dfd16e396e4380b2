/*
 * Polls a relay on a background thread until destruction requests a stop, idling while paused.
 */
#include "platform/relay/server/server_thread.h"

#include <chrono>

namespace corvex {

// Member order matters: `endpoint_` copies `settings.bind` before `server_` takes the settings by
// move.
RelayServerThread::RelayServerThread(ServerSettings settings) : endpoint_(settings.bind), server_(std::move(settings)) {
    endpoint_.port = server_.port();
    thread_ = std::jthread([this](const std::stop_token& stop) {
        while (!stop.stop_requested()) {
            if (paused_)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            else
                server_.poll();
        }
    });
}

} // namespace corvex
