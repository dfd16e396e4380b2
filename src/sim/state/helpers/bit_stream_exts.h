#pragma once

#include <vector>

#include "core/values/guid.h"
#include "platform/lockstep/stream/bit_stream.h"
#include "sim/values/duration.h"
#include "sim/values/game_mode.h"
#include "sim/values/percentage.h"
#include "sim/values/team.h"

/// Stream forms of the game's value types. Each `Serialize` writes to a writing stream and reads from a reading one.
namespace detrix::BitStreamExts {

template <class A, class Read, class Write>
requires std::invocable<Read, BitStream&>
void Serialize(BitStream& stream, A& value, Read&& read, Write&& write) {
    if (stream.writing()) return write(stream, value);
    value = read(stream);
}

/// A presence bit, then 32 bits of frames.
void WriteNullableDuration(BitStream& stream, Option<Duration> duration);
Option<Duration> ReadNullableDuration(BitStream& stream);
void Serialize(BitStream& stream, Option<Duration>& duration);

/// A presence bit, then 16 bits.
void WriteNullableUShort(BitStream& stream, Option<uint16_t> number);
Option<uint16_t> ReadNullableUShort(BitStream& stream);
void Serialize(BitStream& stream, Option<uint16_t>& number);
inline void Serialize(BitStream& stream, uint16_t& number) { stream.Serialize(number); }

inline void WriteFP(BitStream& stream, FP value) { stream.write(value.raw); }
inline FP ReadFP(BitStream& stream) { return FP::fromRaw(stream.read<int64_t>()); }
inline void Serialize(BitStream& stream, FP& value) { stream.Serialize(value.raw); }

inline void WritePercentage(BitStream& stream, Percentage value) { WriteFP(stream, value); }
inline Percentage ReadPercentage(BitStream& stream) { return Percentage(ReadFP(stream)); }
inline void Serialize(BitStream& stream, Percentage& value) { Serialize(stream, value.percentage); }

void Serialize(BitStream& stream, Guid& guid);

/// A 32-bit count, then the texts, each present (an empty one too); a missing text reads as an empty one.
void Serialize(BitStream& stream, std::vector<std::string>& texts);

/// As the texts that `map` makes of the elements; `coMap` turns them back.
template <class A, class Map, class CoMap>
requires std::invocable<Map, const A&>
void Serialize(BitStream& stream, std::vector<A>& elements, Map&& map, CoMap&& coMap) {
    std::vector<std::string> texts;
    if (stream.writing()) {
        for (const A& element : elements) texts.push_back(map(element));
        return Serialize(stream, texts);
    }
    Serialize(stream, texts);
    elements.clear();
    for (const std::string& text : texts) elements.push_back(coMap(text));
}

/// 8 bits each.
inline void SerializeGameMode(BitStream& stream, GameMode& mode) { stream.Serialize(mode); }
inline void SerializeTeam(BitStream& stream, Team& team) { stream.Serialize(team); }

} // namespace detrix::BitStreamExts
