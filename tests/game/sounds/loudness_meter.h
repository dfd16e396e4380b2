#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace game {

/// What a programme of sound measures as broadcast meters measure it (loudness as ITU-R BS.1770 defines it), from
/// interleaved 16-bit samples of one or two channels at the engine's rate.
struct ProgrammeMeasures {
    /// LUFS: K-weighted, over blocks of 400 ms every 100 ms, gated at -70 LUFS and then 10 LU under the mean.
    double integrated = -120;
    /// dBTP: the highest level between the samples too, found at four times the rate.
    double truePeak = -120;
    /// Of the left channel against the right, -1 to 1; 1 for mono.
    double correlation = 1;
    /// The share of 100 ms windows below -120 dBFS.
    double silence = 0;
    /// LUFS of each 400 ms block, every 100 ms.
    std::vector<double> momentary;
};

ProgrammeMeasures measureProgramme(std::span<const std::int16_t> samples, int channels);

/// The correlation of the left and right channels of interleaved stereo, -1 to 1; 1 where both are silent.
double correlationOf(std::span<const std::int16_t> stereo);

} // namespace game
