#pragma once

#include <atomic>

#include "sim/state/records/partial_checksum.h"
#include "sim/systems/game_system_base.h"

// A debugging aid that tells at which point inside a step two peers parted. The record is kept in the frame, so all
// peers must agree on the switch.

namespace detrix {

enum class ChecksumType : uint8_t { Update, PhysicsCallback, PhysicsStep };

/// Empties the record at the start of a step, and adds to it at every contact.
class ChecksumCheckSystem final : public GameSystemBase {
public:
    void GameUpdate(Frame& f) override;
    static void onContact(Frame& f, const Contact& contact);
};

class ChecksumSystem final : public GameSystemBase {
public:
    static inline std::atomic<bool> ENABLED = false;

    void GameUpdate(Frame& f) override;
    /// The checksums recorded in the step of `f`, one to a line.
    static std::string status(const Frame& f);
};

namespace ChecksumSystemExts {
/// Records only with the switch on, for `PhysicsStep`, in a verified frame, and while there is room.
void recordChecksum(Frame& f, ChecksumStep step, ChecksumType type);
} // namespace ChecksumSystemExts

} // namespace detrix
