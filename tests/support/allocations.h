#pragma once

#include <cstdint>

namespace support {

/// Counts the calls of `operator new` that this thread makes from construction on.
class AllocationCounter {
public:
    AllocationCounter();
    std::int64_t count() const;

private:
    std::int64_t start_;
};

} // namespace support
