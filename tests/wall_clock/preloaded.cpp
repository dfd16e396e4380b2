// The shim that a program preloads: the step comes from the file that STRAVELLE_WALL_CLOCK_STEP names, mapped once.
#include <cstdlib>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include "interposers.h"

std::int64_t support::wall_clock::offsetNanoseconds() {
    static const std::int64_t* const step = []() -> const std::int64_t* {
        const char* path = std::getenv("STRAVELLE_WALL_CLOCK_STEP");
        const int file = path ? ::open(path, O_RDONLY | O_CLOEXEC) : -1;
        if (file < 0) return nullptr;
        void* mapped = ::mmap(nullptr, sizeof(std::int64_t), PROT_READ, MAP_SHARED, file, 0);
        ::close(file);
        return mapped == MAP_FAILED ? nullptr : static_cast<const std::int64_t*>(mapped);
    }();
    return step ? __atomic_load_n(step, __ATOMIC_RELAXED) : 0;
}
