#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

// What the benchmarks read of the environment and of the processes they measure.
namespace bench {

/// The whole number that the environment variable `name` gives, at least 1, else `otherwise`: for shorter trial runs.
inline int settingFromEnvironment(const char* name, int otherwise) {
    const char* value = std::getenv(name);
    return value ? std::max(1, std::atoi(value)) : otherwise;
}

/// The fields of /proc/`process`/stat after the command's name, which may hold spaces: the state first, the start
/// time 20th. `process` is a process id, or "self".
inline std::vector<std::string> statFields(const std::string& process) {
    std::ifstream file("/proc/" + process + "/stat");
    const std::string stat((std::istreambuf_iterator<char>(file)), {});
    std::istringstream rest(stat.substr(stat.rfind(')') + 2));
    std::vector<std::string> fields;
    for (std::string field; rest >> field;) fields.push_back(field);
    return fields;
}

/// The user and system processor seconds that process `pid` has used so far.
inline double processCpuSeconds(pid_t pid) {
    const auto fields = statFields(std::to_string(pid));
    if (fields.size() < 13) return 0;
    const std::uint64_t user = std::stoull(fields[11]), system = std::stoull(fields[12]);
    return double(user + system) / double(::sysconf(_SC_CLK_TCK));
}

} // namespace bench
