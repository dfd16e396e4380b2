/*
 * Translates the engine's platform numbers into `BasePlatform` and derives from that whether
 * comparers may be built at run time. `Runtime` works all of this out once in its constructor, and
 * `current()` feeds it the platform chosen at compile time.
 */
#include "core/comparers/platform.h"

namespace qel::lib {
namespace {

// These values are the engine's, so they must not be renumbered.
enum EnginePlatform {
    osxEditor = 0,
    osxPlayer = 1,
    windowsPlayer = 2,
    windowsEditor = 7,
    iPhonePlayer = 8,
    androidPlayer = 11,
    linuxPlayer = 13,
    windowsStoreX86 = 18,
    windowsStoreX64 = 19,
    windowsStoreArm = 20,
};

#if defined(__ANDROID__)
constexpr int buildPlatform = androidPlayer;
#else
constexpr int buildPlatform = linuxPlayer;
#endif

} // namespace

BasePlatform PlatformExtensions::ToBasePlatform(int enginePlatform) {
    switch (enginePlatform) {
        case osxEditor:
        case osxPlayer: return BasePlatform::Osx;
        case windowsPlayer:
        case windowsEditor: return BasePlatform::Windows;
        case iPhonePlayer: return BasePlatform::Ios;
        case androidPlayer: return BasePlatform::Android;
        case linuxPlayer: return BasePlatform::Linux;
        case windowsStoreX86:
        case windowsStoreX64:
        case windowsStoreArm: return BasePlatform::Metro;
        // A number not listed above ends as `None`, which `HasJit` treats as able to build
        // comparers.
        default: return BasePlatform::None;
    }
}

bool PlatformExtensions::HasJit(BasePlatform platform) { return platform != BasePlatform::Ios; }

bool PlatformExtensions::HasJit(int enginePlatform) { return HasJit(ToBasePlatform(enginePlatform)); }

// Members initialize in declaration order, and each one reads an earlier one. The number 8 gives
// `Ios`, so `hasJit` is false and `noJit` true.
Runtime::Runtime(int enginePlatform)
    : platform(enginePlatform),
      basePlatform(PlatformExtensions::ToBasePlatform(enginePlatform)),
      hasJit(PlatformExtensions::HasJit(basePlatform)),
      noJit(!hasJit) {}

const Runtime& Runtime::current() {
    static const Runtime runtime(buildPlatform);
    return runtime;
}

} // namespace qel::lib
