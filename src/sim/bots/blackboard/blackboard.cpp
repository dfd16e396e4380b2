/*
 * Finds and adds values in a character's blackboard memory. One array holds fixed-size entries and
 * a second holds the values packed end to end; an entry points from a hashed name and a type to an
 * offset in the second. Both arrays only grow here, so an offset stays good once given.
 */
#include "sim/bots/blackboard/blackboard.h"

namespace detrix {
namespace {

/// `BlackboardMemory::data` is a run of these; the values lie in `BlackboardMemory::bytes`.
struct Entry {
    // The three fields fill 64 bits, so an entry takes 8 bytes. The text of the key is not kept,
    // and eight bits of offset reach no further than byte 255.
    uint64_t name : 48;
    uint64_t type : 8;
    uint64_t offset : 8;
};

/// 48 bits of the FNV-1a hash.
uint64_t nameOf(std::string_view key) {
    uint64_t hash = 0xcbf29ce484222325;
    for (const char letter : key) hash = (hash ^ static_cast<uint8_t>(letter)) * 0x100000001b3;
    return hash & 0xffffffffffff;
}

} // namespace

std::byte* Blackboard::find(AIBlackboardValueType type, std::string_view key) const {
    const uint64_t name = nameOf(key);
    const size_t used = std::min(static_cast<size_t>(component_.GenericDataSize), sizeof memory_.data);
    // A linear scan. With two entries the used size is 16, so it looks at 0 and 8 and stops at 16.
    for (size_t at = 0; at + sizeof(Entry) <= used; at += sizeof(Entry)) {
        Entry entry;
        std::memcpy(&entry, memory_.data + at, sizeof entry);
        if (entry.name == name && entry.type == static_cast<uint8_t>(type)) return memory_.bytes + entry.offset;
    }
    return nullptr;
}

std::byte* Blackboard::create(AIBlackboardValueType type, std::string_view key, size_t size) const {
    // Does not look for an existing entry, so call it only after find returned null. On an empty
    // board a bool gets entry 0 and offset 0, and the next value gets entry 8 and offset 1.
    const auto at = static_cast<uint32_t>(component_.GenericDataSize),
               offset = static_cast<uint32_t>(component_.BytesSize);
    // Both arrays are checked before either is written, so a full board is left unchanged.
    if (at + sizeof(Entry) > sizeof memory_.data || offset + size > sizeof memory_.bytes)
        fail("The blackboard has no room for {0}", key);

    const Entry entry{nameOf(key) & 0xffffffffffff, static_cast<uint8_t>(type), static_cast<uint8_t>(offset)};
    std::memcpy(memory_.data + at, &entry, sizeof entry);
    component_.GenericDataSize += static_cast<int32_t>(sizeof entry);
    component_.BytesSize += static_cast<int32_t>(size);
    return memory_.bytes + offset;
}

} // namespace detrix
