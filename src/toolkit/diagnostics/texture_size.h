#pragma once

#include "platform/engine/render/assets/texture.h"
#include "toolkit/prefs/pref_val.h"

/// Estimates of the memory that textures take. A number that is no format throws.
namespace vrk::TextureSize {

float bitsPerPixel(TextureFormat tf);
bool containsAlpha(TextureFormat tf);
/// A format that the device lacks counts as its uncompressed copy.
float bitsPerPixelOnCurrentDevice(TextureFormat tf);
/// With all its mip levels.
float textureSizeInBytes(const Texture& texture);

/// A line for each format: whether the device supports it.
std::string textureFormatSupport();
/// The total of all textures, as "1.5 MB". Logs those above a kilobyte at `DEBUG`, largest first.
std::string texturesSizeInfo();

/// Read from the device's store at each call.
PrefVal<bool> devForcedFastestQualitySetting();

/// A line for each format: whether the device can draw into it.
std::string renderTextureFormatSupport();
/// The console group "Textures", built at each next showing of the console until the subscription ends.
SubscriptionPtr registerTextureConsole(IDisposableTracker& tracker);

} // namespace vrk::TextureSize
