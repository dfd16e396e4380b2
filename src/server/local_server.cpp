#include "server/local_server.h"

#include "core/errors.h"
#include "core/fields/assets_folder.h"

namespace server {

struct LocalServer::State {
    LocalServerOptions options;
    bool stopped = false;
};

LocalServer::LocalServer(const LocalServerOptions& options) : state_(std::make_unique<State>()) {
    state_->options = options;
    throw InvalidOperationException("The local server cannot start yet");
}

LocalServer::~LocalServer() { stop(); }

int LocalServer::gamePort() const { return state_->options.gamePort; }
int LocalServer::replayPort() const { return state_->options.replayPort; }
std::string LocalServer::gameUrl() const { return "https://localhost:" + std::to_string(gamePort()); }
std::filesystem::path LocalServer::caFile() const { return state_->options.dataDir / "ca.pem"; }
std::filesystem::path LocalServer::databaseFile() const { return state_->options.dataDir / "stravelle.sqlite"; }
void LocalServer::stop() { state_->stopped = true; }

std::filesystem::path defaultContentDir() { return std::filesystem::path(locateAssetsFolder()) / "server"; }

} // namespace server
