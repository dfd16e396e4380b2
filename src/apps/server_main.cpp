#include <csignal>

#include <CLI/CLI.hpp>

#include "server/local_server.h"

int main(int argc, char** argv) {
    server::LocalServerOptions options;
    CLI::App app("The local stand-in for Stravelle's online servers.", "stravelle-server");
    app.add_option("--data-dir", options.dataDir, "The folder of the database and certificates")->required();
    CLI11_PARSE(app, argc, argv);
    server::LocalServer local(options);
}
