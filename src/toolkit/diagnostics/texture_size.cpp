/*
 * Estimates texture memory from a table of bits per pixel and offers the results in the debug
 * console. `bitsPerPixel` is the base: the device variant replaces formats the device can't hold,
 * `textureSizeInBytes` multiplies by the pixels and adds the mip levels, and `texturesSizeInfo`
 * sums that over the loaded textures. `registerTextureConsole` ties these reports to console
 * entries.
 */
#include "toolkit/diagnostics/texture_size.h"

#include "core/text/sequence_text.h"
#include "platform/engine/system/system_info.h"
#include "platform/engine/window/screen.h"
#include "toolkit/console/dconsole.h"
#include "toolkit/nodes/graphic_exts.h"
#include "toolkit/prefs/pref_val_storage.h"

namespace vrk::TextureSize {
namespace {

constexpr float kilobyte = 1024;

bool isAmong(TextureFormat tf, std::initializer_list<int> numbers) {
    return std::ranges::find(numbers, static_cast<int>(tf)) != numbers.end();
}

} // namespace

// Formats are matched by their numeric enum value, and a number in none of the rows throws. A new
// format needs a row here, and one in `containsAlpha` if it has alpha.
float bitsPerPixel(TextureFormat tf) {
    if (isAmong(tf, {20})) return 128;
    if (isAmong(tf, {17, 19})) return 64;
    if (isAmong(tf, {4, 5, 14, 16, 18, 22})) return 32;
    if (isAmong(tf, {3})) return 24;
    if (isAmong(tf, {2, 7, 9, 13, 15, 21, 62})) return 16;
    if (isAmong(tf, {1, 12, 24, 25, 27, 29, 43, 44, 47, 48, 54, 61, 63, 65})) return 8;
    if (isAmong(tf, {49, 55})) return 5.12f;
    if (isAmong(tf, {10, 26, 28, 32, 33, 34, 41, 42, 45, 46, 60, 64})) return 4;
    if (isAmong(tf, {50, 56})) return 3.56f;
    if (isAmong(tf, {30, 31, 51, 57})) return 2;
    if (isAmong(tf, {52, 58})) return 1.28f;
    if (isAmong(tf, {53, 59})) return 0.89f;
    throw ArgumentOutOfRangeException("Unknown texture format.", "tf", toText(tf));
}

bool containsAlpha(TextureFormat tf) {
    // Called only for its exception; without it an unknown number would simply return false.
    bitsPerPixel(tf); // Refuses what is no format.
    return isAmong(tf, {1, 2, 4, 5, 12, 13, 14, 17, 20, 25, 29, 31, 33, 46, 47, 54, 55, 56, 57, 58, 59, 61, 65});
}

float bitsPerPixelOnCurrentDevice(TextureFormat tf) {
    if (Texture2DExts::isSupported(tf)) return bitsPerPixel(tf);
    // Format number 12, for example, counts 8 bits where supported and 32 where not, since it has
    // alpha; number 10 goes from 4 to 24.
    return containsAlpha(tf) ? 32 : 24;
}

float textureSizeInBytes(const Texture& texture) {
    // Widened to 64 bits before multiplying, so that large dimensions can't overflow an `int`.
    const auto pixels = static_cast<float>(std::int64_t{texture.width()} * texture.height());
    // The factor 0.125 turns bits into bytes. A 1024 by 1024 texture at 32 bits takes 4194304
    // bytes at its first level and about 5.59 million with all 11 levels, a third more.
    float bytes = bitsPerPixelOnCurrentDevice(texture.format()) * pixels * 0.125f, sum = 0;
    for (int level = 0; level < texture.mipmapCount(); ++level) {
        sum += bytes;
        // Each level has half the width and height of the one before, hence a quarter of the
        // bytes. Small levels aren't rounded up to whole blocks, so the sum stays an estimate.
        bytes *= 0.25f;
    }
    return sum;
}

std::string textureFormatSupport() {
    std::vector<std::string> lines;
    for (const auto& [name, value] : enumEntries<TextureFormat>()) {
        lines.push_back(format("[{0}] {1}", name, Texture2DExts::isSupported(static_cast<TextureFormat>(value))));
    }
    return exts::AnyExts::asDebugString(lines);
}

std::string texturesSizeInfo() {
    auto textures = findAllObjects<Texture>();
    // Sorts by the computed size, largest first; textures of equal size keep the order they were
    // found in.
    std::ranges::stable_sort(textures, std::greater(),
                             [](const auto& texture) { return textureSizeInBytes(*texture); });
    std::vector<std::string> lines;
    float total = 0;
    for (const auto& texture : textures) {
        const float size = textureSizeInBytes(*texture);
        total += size;
        // Textures of 1024 bytes or less are missing from the list but still count in the total.
        if (size > kilobyte) lines.push_back(format("{0,7:F0} KB [{1}]", size / kilobyte, texture->name()));
    }
    Log::d().debug(exts::AnyExts::asDebugString(lines));
    // Two divisions by 1024 turn bytes into megabytes: 1572864 bytes give 1.5.
    return format("{0} MB", total / kilobyte / kilobyte);
}

PrefVal<bool> devForcedFastestQualitySetting() {
    return PrefValStorage::player().boolean("forced-fastest-quality-setting", false);
}

std::string renderTextureFormatSupport() {
    std::vector<std::string> lines;
    for (const auto& [name, value] : enumEntries<TextureFormat>()) {
        lines.push_back(format("[{0}] {1}", name, RenderTexture::isFormatSupported(static_cast<TextureFormat>(value))));
    }
    return exts::AnyExts::asDebugString(lines);
}

SubscriptionPtr registerTextureConsole(IDisposableTracker& tracker) {
    return DConsole::instance().registrarOnShow(tracker, "Textures", [](DConsole&, DConsoleRegistrar& r) {
        (void)r.register_("Texture format support", textureFormatSupport);
        (void)r.register_("Render texture format support", renderTextureFormatSupport);
        (void)r.register_("Max texture size", SystemInfo::maxTextureSize);
        (void)r.register_("Textures size info", texturesSizeInfo);
        (void)r.register_("systemMemorySize", SystemInfo::systemMemorySize);
        (void)r.register_("graphicsMemorySize", SystemInfo::graphicsMemorySize);
        (void)r.register_("GetQualityLevel", [] { return Screen::quality().qualityLevel; });
        for (const bool value : DConsoleRegistrar::BOOLS) {
            (void)r.register_(format("{0} to {1}", "devForcedFastestQualitySetting", value), [value] {
                // `value` is captured by copy, because the callback runs after the loop has ended.
                devForcedFastestQualitySetting().setValue(value);
                return value;
            });
        }
    });
}

} // namespace vrk::TextureSize
