/*
 * Keeps a list of frame checksums and contact dumps for the current step.
 * ChecksumCheckSystem::GameUpdate must run before the step's contacts, as it empties both; each
 * contact in a verified frame then takes the next free entry and adds a dump. The list can fill up
 * while the dumps go on growing, so a step with many contacts can have more dumps than checksums.
 */
#include "sim/systems/flow/checksum_systems.h"

#include "platform/lockstep/physics/contact.h"
#include "sim/state/frame.h"

namespace detrix {
namespace {

// Entries fill from the front, so the first None ends the list and the count is also the next free
// index: ManifoldEvent, ManifoldEvent, None gives 2.
int32_t recordedCount(const Frame& f) {
    const auto& entries = f.Global().stepChecksums;
    int32_t count = 0;
    while (count < entries.size() && entries[count].step != ChecksumStep::None) ++count;
    return count;
}

} // namespace

void ChecksumCheckSystem::GameUpdate(Frame& f) {
    if (!ChecksumSystem::ENABLED) return;
    f.Global().stepChecksums = {};
    f.manifoldDumpsBeforeImpulseResolution.clear();
    ChecksumSystemExts::recordChecksum(f, ChecksumStep::ChecksumCheckSystem, ChecksumType::Update);
}

void ChecksumCheckSystem::onContact(Frame& f, const Contact& contact) {
    if (!ChecksumSystem::ENABLED || !f.IsVerified()) return;
    ChecksumSystemExts::recordChecksum(f, ChecksumStep::ManifoldEvent, ChecksumType::PhysicsStep);
    f.manifoldDumpsBeforeImpulseResolution.push_back(
        f.dumpManifold(contact, contact.isTrigger ? "trigger" : "collision"));
}

void ChecksumSystem::GameUpdate(Frame& f) {
    ChecksumSystemExts::recordChecksum(f, ChecksumStep::ChecksumSystem, ChecksumType::Update);
}

std::string ChecksumSystem::status(const Frame& f) {
    std::string text;
    for (int32_t index = 0; index < recordedCount(f); ++index) {
        if (index > 0) text += '\n';
        text += f.Global().stepChecksums[index].ToString();
    }
    return text;
}

void ChecksumSystemExts::recordChecksum(Frame& f, ChecksumStep step, ChecksumType type) {
    if (type != ChecksumType::PhysicsStep || !ChecksumSystem::ENABLED || !f.IsVerified()) return;
    auto& entries = f.Global().stepChecksums;
    const int32_t count = recordedCount(f);
    if (count == entries.size()) return;

    // The record must not enter its own checksum.
    auto record = std::exchange(entries, {});
    // The frame's list is empty during this call. With the older entries left in, one early
    // difference would show up in the later checksums even if the rest of the state agreed again.
    record[count] = {step, f.CalculateChecksum()};
    entries = record;
}

} // namespace detrix
