/*
 * Asks the kernel, the environment or the current graphics device anew at each call and caches
 * nothing here. The graphics texts share one helper, which covers the case of no device.
 */
#include "platform/engine/system/system_info.h"

#include <cstdlib>
#include <fstream>

#include <sys/utsname.h>
#include <unistd.h>

#include "platform/engine/render/device/graphics_device.h"

namespace kestrum::SystemInfo {
namespace {

utsname kernel() {
    utsname names{};
    uname(&names);
    return names;
}

std::string askDevice(std::string (GraphicsDevice::*question)() const) {
    const auto* device = GraphicsDevice::current();
    return device ? (device->*question)() : "None";
}

} // namespace

std::string deviceName() { return kernel().nodename; }
std::string deviceModel() { return format("PC ({0})", processorType()); }
std::string operatingSystem() { return std::string(kernel().sysname) + " " + kernel().release; }
std::string processorType() { return kernel().machine; }
int processorCount() { return static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN)); }
// The product is turned into megabytes before the cast, since a byte count could overflow an int:
// 4194304 pages of 4096 bytes give 16384.
int systemMemorySize() { return static_cast<int>(sysconf(_SC_PHYS_PAGES) * sysconf(_SC_PAGESIZE) >> 20); }

int64_t residentMemory() {
    int64_t totalPages = 0, residentPages = 0;
    // The first two numbers are the total and the resident pages. If the file can't be read, both
    // stay 0 and so does the result.
    std::ifstream("/proc/self/statm") >> totalPages >> residentPages;
    return residentPages * sysconf(_SC_PAGESIZE);
}

std::string systemLanguage() {
    const char* locale = std::getenv("LANG");
    const std::string name = locale ? locale : "";
    // "de_DE.UTF-8" gives "de"; without a separator the whole name is kept, so "C" becomes "en" by
    // its length.
    const auto language = name.substr(0, name.find_first_of("_."));
    return language.size() == 2 ? language : "en";
}

std::string graphicsDeviceName() { return askDevice(&GraphicsDevice::deviceName); }
std::string graphicsDeviceVendor() { return askDevice(&GraphicsDevice::vendorName); }
std::string graphicsDeviceVersion() { return askDevice(&GraphicsDevice::versionText); }
int maxTextureSize() { return Bitmap::maxSide; }

int graphicsMemorySize() {
    const auto* device = GraphicsDevice::current();
    return device ? device->dedicatedMemoryMegabytes() : 0;
}

} // namespace kestrum::SystemInfo
