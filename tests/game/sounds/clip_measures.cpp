/*
 * Reduces a mono 16-bit clip to figures about how it sounds, and writes such samples out as a WAV
 * file. `measure` scales the samples to -1 to 1, takes level, edge and seam figures straight from
 * them, then follows two separate paths: filters and 100 ms windows for loudness, a Fourier
 * transform for brightness. `loudnessOfTenths` shares the filter path with a wider hop. Filters
 * and buffers are made afresh in each call, so no call affects the next.
 */
#include "clip_measures.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <fstream>
#include <numbers>
#include <vector>

#include "platform/engine/audio/sound_recipe.h"

namespace game {
namespace {

constexpr double fullScale = 32768;
constexpr double rate = kestrum::audioSampleRate;

/// A second-order section in direct form I.
class Biquad {
public:
    Biquad(double b0, double b1, double b2, double a0, double a1, double a2)
        : b0_(b0 / a0), b1_(b1 / a0), b2_(b2 / a0), a1_(a1 / a0), a2_(a2 / a0) {}

    // The output depends on the two samples before, so one object serves one signal, fed in order.
    // Each older value is moved along before the newer one overwrites it.
    double operator()(double x) {
        const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
        x2_ = x1_;
        x1_ = x;
        y2_ = y1_;
        y1_ = y;
        return y;
    }

private:
    double b0_, b1_, b2_, a1_, a2_;
    double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// Here `a` is the square root of the shelf's amplitude gain: 4 dB gives 10^0.1 = 1.259, and the
// highest frequencies are raised by its square, 1.585, while the lowest pass unchanged.
Biquad highShelf(double hertz, double gainDecibels, double q) {
    const double a = std::pow(10, gainDecibels / 40), w = 2 * std::numbers::pi * hertz / rate;
    const double cosine = std::cos(w), alpha = std::sin(w) / (2 * q), root = 2 * std::sqrt(a) * alpha;
    return {a * ((a + 1) + (a - 1) * cosine + root), -2 * a * ((a - 1) + (a + 1) * cosine),
            a * ((a + 1) + (a - 1) * cosine - root), (a + 1) - (a - 1) * cosine + root,
            2 * ((a - 1) - (a + 1) * cosine),        (a + 1) - (a - 1) * cosine - root};
}

// The three input coefficients add up to zero, so a constant offset dies away in the output.
Biquad highPass(double hertz, double q) {
    const double w = 2 * std::numbers::pi * hertz / rate;
    const double cosine = std::cos(w), alpha = std::sin(w) / (2 * q);
    return {(1 + cosine) / 2, -(1 + cosine), (1 + cosine) / 2, 1 + alpha, -2 * cosine, 1 - alpha};
}

/// The loudness of a 100 ms window every `hop` samples; `lowest` is where the ear (or the speaker) begins to hear, in
/// hertz.
std::vector<double> windowsOf(const std::vector<double>& signal, std::size_t hop, double lowest = 38.135) {
    auto shelf = highShelf(1681.97, 4, 0.7072);
    auto cut = highPass(lowest, 0.5003);
    std::vector<double> squares(signal.size());
    // The signal is filtered once, before it is cut, so the filters' memory runs on across
    // windows.
    std::ranges::transform(signal, squares.begin(), [&](double x) {
        const double weighted = cut(shelf(x));
        return weighted * weighted;
    });
    const std::size_t window = rate / 10;
    std::vector<double> loudness;
    // The first window is taken even from a short or empty signal, so the result has at least one
    // value. Later ones must fit whole: 10000 samples with window and hop of 4410 give starts 0
    // and 4410, and the last 1180 samples are left out.
    for (std::size_t from = 0; from == 0 || from + window <= squares.size(); from += hop) {
        double sum = 0;
        for (std::size_t i = from; i < std::min(squares.size(), from + window); ++i) sum += squares[i];
        // Dividing by the full window, not by the samples present, is what counts a short clip as
        // padded with silence: one filling half the window reads 3 dB lower.
        const double mean = sum / static_cast<double>(window);
        loudness.push_back(mean > 0 ? -0.691 + 10 * std::log10(mean) : -120);
    }
    return loudness;
}

/// The loudest 100 ms, in 10 ms steps.
double loudnessOf(const std::vector<double>& signal, double lowest = 38.135) {
    return std::ranges::max(windowsOf(signal, rate / 100, lowest));
}

/// The power spectrum in 1024 bins of 21.5 Hz, summed over half-overlapping Hann windows.
std::vector<double> powerSpectrum(const std::vector<double>& signal) {
    constexpr std::size_t size = 2048;
    std::vector<double> power(size / 2, 0.0);
    std::vector<std::complex<double>> bins(size);
    for (std::size_t from = 0; from < signal.size(); from += size / 2) {
        for (std::size_t i = 0; i < size; ++i) {
            const double hann = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) / size);
            bins[i] = from + i < signal.size() ? hann * signal[from + i] : 0.0;
        }
        // An iterative radix-2 transform.
        for (std::size_t i = 1, j = 0; i < size; ++i) {
            // `j` counts with its bits reversed, carrying from the top bit down: 1024, 512, 1536
            // as `i` goes 1, 2, 3.
            std::size_t bit = size >> 1;
            for (; j & bit; bit >>= 1) j ^= bit;
            j ^= bit;
            // The test exchanges each pair once; a second swap would undo the first.
            if (i < j) std::swap(bins[i], bins[j]);
        }
        for (std::size_t length = 2; length <= size; length <<= 1) {
            const auto turn = std::polar(1.0, -2 * std::numbers::pi / static_cast<double>(length));
            for (std::size_t start = 0; start < size; start += length) {
                std::complex<double> w = 1;
                for (std::size_t k = 0; k < length / 2; ++k, w *= turn) {
                    const auto even = bins[start + k], odd = bins[start + k + length / 2] * w;
                    bins[start + k] = even + odd;
                    bins[start + k + length / 2] = even - odd;
                }
            }
        }
        // The sums are not divided by the number of windows, so they grow with the clip and serve
        // for ratios only.
        for (std::size_t k = 0; k < size / 2; ++k) power[k] += std::norm(bins[k]);
    }
    return power;
}

/// The 99.9th percentile of the magnitudes, the level that the clip's own busiest moments reach.
double busiest(std::vector<double> values) {
    if (values.empty()) return 0;
    for (auto& value : values) value = std::abs(value);
    // The index is rounded down: of 1000 values it is 998, the second largest, so a single outlier
    // does not set the level.
    const auto at = values.begin() + static_cast<std::ptrdiff_t>(static_cast<double>(values.size() - 1) * 0.999);
    std::nth_element(values.begin(), at, values.end());
    return *at;
}

void putLittleEndian(std::ofstream& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
}

} // namespace

// The hop equals the window, so the tenths do not overlap. An empty span gives a single -120.
std::vector<double> loudnessOfTenths(std::span<const std::int16_t> samples) {
    std::vector<double> x(samples.size());
    std::ranges::transform(samples, x.begin(), [](std::int16_t s) { return s / fullScale; });
    return windowsOf(x, rate / 10);
}

double decibels(double gain) { return gain > 0 ? 20 * std::log10(gain) : -120; }

ClipMeasures measure(std::span<const std::int16_t> samples, bool loops) {
    ClipMeasures m;
    if (samples.empty()) return m;
    std::vector<double> x(samples.size());
    std::ranges::transform(samples, x.begin(), [](std::int16_t s) { return s / fullScale; });
    const std::size_t n = x.size();
    m.seconds = static_cast<double>(n) / rate;

    double sum = 0, squares = 0;
    for (const double s : x) {
        m.peak = std::max(m.peak, std::abs(s));
        sum += s;
        squares += s * s;
    }
    m.offset = sum / static_cast<double>(n);
    m.rms = std::sqrt(squares / static_cast<double>(n));

    const std::size_t millisecond = std::min<std::size_t>(n, rate / 1000);
    // A silent clip divides by 1, which leaves its fractions at zero.
    const double peak = m.peak > 0 ? m.peak : 1;
    m.firstSample = std::abs(x.front()) / peak;
    m.lastSample = std::abs(x.back()) / peak;
    for (std::size_t i = 0; i < millisecond; ++i) {
        m.firstMillisecond = std::max(m.firstMillisecond, std::abs(x[i]) / peak);
        m.lastMillisecond = std::max(m.lastMillisecond, std::abs(x[n - 1 - i]) / peak);
    }

    // The length check keeps the neighbours read across the seam inside the clip and both lists
    // filled. Clips that do not loop keep zeros here.
    if (loops && n > 4) {
        std::vector<double> steps, bends;
        for (std::size_t i = 1; i < n; ++i) steps.push_back(x[i] - x[i - 1]);
        for (std::size_t i = 1; i + 1 < n; ++i) bends.push_back(x[i + 1] - 2 * x[i] + x[i - 1]);
        const double step = std::abs(x[0] - x[n - 1]);
        // The change of slope is taken around the last sample and around the first, as both have a
        // neighbour across the seam. An end of 0.1, 0.2 running into 0.3, 0.4 gives zero for both.
        const double bend = std::max(std::abs(x[0] - 2 * x[n - 1] + x[n - 2]), std::abs(x[1] - 2 * x[0] + x[n - 1]));
        m.seamStep = step / std::max(busiest(steps), 1e-9);
        m.seamBend = bend / std::max(busiest(bends), 1e-9);
    }

    // A loop is heard going round, so it is measured going round.
    std::vector<double> heard = x;
    // With two rounds, windows can straddle the seam, and a loop of 60 ms fills a whole window.
    if (loops) heard.insert(heard.end(), x.begin(), x.end());
    m.loudness = loudnessOf(heard);
    m.onSmallSpeaker = loudnessOf(heard, 300) - m.loudness;

    const auto power = powerSpectrum(x);
    const double binHertz = rate / static_cast<double>(2 * power.size());
    double total = 0, weighted = 0, high = 0;
    // Bin 0 holds the constant part, which `offset` already reports, so it is left out of the
    // shares.
    for (std::size_t k = 1; k < power.size(); ++k) {
        const double hertz = static_cast<double>(k) * binHertz;
        total += power[k];
        weighted += power[k] * hertz;
        if (hertz >= 10000) high += power[k];
    }
    m.centroid = total > 0 ? weighted / total : 0;
    m.treble = total > 0 ? high / total : 0;
    return m;
}

bool writeWave(const std::string& path, std::span<const std::int16_t> samples) {
    std::ofstream out(path, std::ios::binary);
    const auto bytes = static_cast<std::uint32_t>(samples.size() * 2);
    out.write("RIFF", 4);
    // The size field leaves out the first 8 bytes of the file: 3 samples take 6 bytes, so it holds
    // 42 in a file of 50.
    putLittleEndian(out, 36 + bytes, 4);
    out.write("WAVEfmt ", 8);
    putLittleEndian(out, 16, 4);
    putLittleEndian(out, 1, 2); // integer samples
    putLittleEndian(out, 1, 2); // mono
    putLittleEndian(out, kestrum::audioSampleRate, 4);
    putLittleEndian(out, kestrum::audioSampleRate * 2, 4);
    putLittleEndian(out, 2, 2);
    putLittleEndian(out, 16, 2);
    out.write("data", 4);
    putLittleEndian(out, bytes, 4);
    for (const auto sample : samples) putLittleEndian(out, static_cast<std::uint16_t>(sample), 2);
    // A failed open leaves the stream failed through the later writes, so this one check reports
    // it.
    return static_cast<bool>(out);
}

} // namespace game
