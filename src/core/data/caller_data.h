#pragma once

#include <cstdint>
#include <string>

namespace qel::lib {

/// Where a call came from. The texts are literals, or null when missing.
struct CallerData {
    const char* callerMemberName = "";
    const char* callerFilePath = "";
    std::int32_t callerLineNumber = 0;

    /// As a default argument, the place of the call that leaves the argument out.
    static constexpr CallerData here(const char* member = __builtin_FUNCTION(), const char* file = __builtin_FILE(),
                                     std::int32_t line = __builtin_LINE()) {
        return {member, file, line};
    }

    /// "member @ file:line".
    std::string asString() const;
    std::string ToString() const { return asString(); }
    bool operator==(const CallerData& other) const;
    std::int32_t GetHashCode() const;
};

} // namespace qel::lib
