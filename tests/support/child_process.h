#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

namespace support {

/// Starts `arguments[0]` with `arguments`, this process's environment plus `extraEnvironment` ("NAME=value"), and,
/// unless `outputFd` is -1, its output and errors going there. Throws `std::runtime_error` when it cannot start.
pid_t startProcess(const std::vector<std::string>& arguments, const std::vector<std::string>& extraEnvironment = {},
                   int outputFd = -1);
/// Its exit code, or -1 when a signal ended it. After `seconds` it is killed, and the result is -2.
int waitForProcess(pid_t pid, double seconds = 600);
/// The program that runs this.
std::string thisProgram();
/// The program `name` of the same build, which puts every program in one folder.
std::string programBeside(std::string_view name);
std::string fileContents(const std::string& path);

} // namespace support
