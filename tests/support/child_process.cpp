/*
 * Runs other programs for tests: a child is started with `posix_spawn`, then polled until it ends
 * or its time runs out. The pid that `startProcess` returns goes to `waitForProcess`, which also
 * reaps it, so it is good for one wait. Programs are found from the real path of the running one,
 * not from the working directory.
 */
#include "support/child_process.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace support {

pid_t startProcess(const std::vector<std::string>& arguments, const std::vector<std::string>& extraEnvironment,
                   int outputFd) {
    std::vector<char*> argv;
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // The extra entries go first because `getenv` stops at the first match: an inherited variable
    // of the same name then loses to them.
    std::vector<std::string> variables(extraEnvironment);
    for (char** entry = environ; *entry; ++entry) variables.emplace_back(*entry);
    std::vector<char*> envp;
    for (auto& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (outputFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, outputFd, STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, outputFd, STDERR_FILENO);
    }
    pid_t pid = 0;
    // The result is an error number, 0 on success; `argv[0]` is taken as a path, without a search
    // of PATH.
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed) throw std::runtime_error("Cannot start " + arguments.at(0));
    return pid;
}

int waitForProcess(pid_t pid, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            // Blocks until the killed child is reaped, so that no zombie stays.
            waitpid(pid, &status, 0);
            return -2;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string thisProgram() { return std::filesystem::read_symlink("/proc/self/exe"); }

std::string programBeside(std::string_view name) {
    return (std::filesystem::path(thisProgram()).parent_path() / name).string();
}

std::string fileContents(const std::string& path) {
    std::ifstream file(path);
    return {std::istreambuf_iterator<char>(file), {}};
}

} // namespace support
