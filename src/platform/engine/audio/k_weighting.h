#pragma once

#include <array>

namespace kestrum {

/// The K-weighting of one channel, as loudness meters weigh sound (ITU-R BS.1770): a shelf of +4 dB above about
/// 1.7 kHz, for the head, then a high pass at 38 Hz. Designed for any rate from its analogue prototypes; a 997 Hz
/// tone leaves it as it came.
class KWeighting {
public:
    /// `sampleRate` in hertz.
    explicit KWeighting(double sampleRate);

    /// The next sample weighted, in the units it came in.
    double operator()(double x);

private:
    struct Biquad {
        double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
        double z1 = 0, z2 = 0;
        double operator()(double x);
    };

    /// The shelf, then the high pass.
    std::array<Biquad, 2> stages_;
};

} // namespace kestrum
