#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace game {

/// What a listener would notice in one clip, measured. Levels are in full-scale units, 0 to 1, unless said otherwise.
struct ClipMeasures {
    double seconds = 0;
    double peak = 0, rms = 0;
    /// The mean sample: an offset that thumps when the clip starts and stops.
    double offset = 0;
    /// The first and last samples, and the loudest in the first and last millisecond, as fractions of the peak. A clip
    /// that starts or stops far from zero clicks.
    double firstSample = 0, lastSample = 0, firstMillisecond = 0, lastMillisecond = 0;
    /// For a loop: the step from its last sample back to its first, and the change of slope there, each as a fraction
    /// of the largest the clip takes anywhere else (its 99.9th percentile). Above 1, the seam clicks.
    double seamStep = 0, seamBend = 0;
    /// Loudness units relative to full scale: the loudest 100 ms, weighted as the ear weighs frequencies (a high
    /// shelf of +4 dB above 1.5 kHz and a cut below 40 Hz). A clip shorter than the window counts as that long with
    /// silence after it, as the ear hears a click quieter than a tone.
    double loudness = 0;
    /// How much quieter it is from a phone's speaker, which gives little below about 300 Hz: the loudness with what
    /// lies under that taken away, less the loudness. A sound of only rumble is lost there.
    double onSmallSpeaker = 0;
    /// The share of its power above 10 kHz, which turns shrill when heard often.
    double treble = 0;
    /// The mean frequency of its power spectrum, in hertz: where its brightness lies.
    double centroid = 0;
};

ClipMeasures measure(std::span<const std::int16_t> samples, bool loops);

/// The loudness of each tenth of a second, weighed as `ClipMeasures::loudness` is: how loud a mix is over time.
std::vector<double> loudnessOfTenths(std::span<const std::int16_t> samples);

/// Decibels of a gain; -120 for none.
double decibels(double gain);

/// Writes mono 16-bit samples at the engine's rate as a WAV file; false when it cannot be written.
bool writeWave(const std::string& path, std::span<const std::int16_t> samples);

} // namespace game
