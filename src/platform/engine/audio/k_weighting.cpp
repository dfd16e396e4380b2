/*
 * Runs one channel through two second-order filters in series, with coefficients that the
 * constructor derives from the sample rate. Both keep state between samples, so each channel needs
 * its own instance, fed in order.
 */
#include "platform/engine/audio/k_weighting.h"

#include <cmath>
#include <numbers>

namespace kestrum {

double KWeighting::Biquad::operator()(double x) {
    const double y = b0 * x + z1;
    // Uses `z2` from the previous sample, so it must run before the next line replaces it.
    z1 = b1 * x - a1 * y + z2;
    z2 = b2 * x - a2 * y;
    return y;
}

KWeighting::KWeighting(double sampleRate) {
    // The tangent prewarps the corner frequency for the bilinear transform.
    const double shelfK = std::tan(std::numbers::pi * 1681.974450955533 / sampleRate);
    const double shelfQ = 0.7071752369554196;
    const double vh = std::pow(10, 3.999843853973347 / 20), vb = std::pow(vh, 0.4996667741545416);
    const double shelfA0 = 1 + shelfK / shelfQ + shelfK * shelfK;
    stages_[0] = {(vh + vb * shelfK / shelfQ + shelfK * shelfK) / shelfA0, 2 * (shelfK * shelfK - vh) / shelfA0,
                  (vh - vb * shelfK / shelfQ + shelfK * shelfK) / shelfA0, 2 * (shelfK * shelfK - 1) / shelfA0,
                  (1 - shelfK / shelfQ + shelfK * shelfK) / shelfA0};
    const double passK = std::tan(std::numbers::pi * 38.13547087602444 / sampleRate);
    const double passQ = 0.5003270373238773;
    const double passA0 = 1 + passK / passQ + passK * passK;
    // The numerator 1, -2, 1 sums to zero, so a constant offset dies away.
    stages_[1] = {1, -2, 1, 2 * (passK * passK - 1) / passA0, (1 - passK / passQ + passK * passK) / passA0};
}

double KWeighting::operator()(double x) { return stages_[1](stages_[0](x)); }

} // namespace kestrum
