#pragma once

#include "core/text/to_text.h"

namespace qel::lib {

enum class BasePlatform {
    None = 0,
    Android = 100,
    BlackBerry = 200,
    Flash = 300,
    Ios = 400,
    Linux = 500,
    Metro = 600,
    NaCl = 700,
    Osx = 800,
    Tizen = 1000,
    Windows = 1200,
};
QEL_ENUM_NAMES(BasePlatform, None, Android, BlackBerry, Flash, Ios, Linux, Metro, NaCl, Osx, Tizen, Windows)

/// An `enginePlatform` is a platform in the game engine's numbering.
namespace PlatformExtensions {

BasePlatform ToBasePlatform(int enginePlatform);

/// Whether comparers may be built while the program runs.
bool HasJit(BasePlatform platform);
bool HasJit(int enginePlatform);

} // namespace PlatformExtensions

/// The platform that the program runs on.
struct Runtime {
    explicit Runtime(int enginePlatform);

    /// The platform that the program was built for.
    static const Runtime& current();

    int platform;
    BasePlatform basePlatform;
    bool hasJit;
    bool noJit;
};

} // namespace qel::lib
