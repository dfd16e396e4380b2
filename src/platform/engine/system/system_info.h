#pragma once

#include <string>

#include "platform/engine/base.h"

/// What the machine is. The graphics texts are "None" without a window.
namespace kestrum::SystemInfo {

std::string deviceName();
std::string deviceModel();
std::string operatingSystem();
std::string processorType();
int processorCount();
/// Megabytes.
int systemMemorySize();
/// The bytes of memory that the process holds.
int64_t residentMemory();
/// The language part of the locale's name, such as "en".
std::string systemLanguage();

std::string graphicsDeviceName();
std::string graphicsDeviceVendor();
std::string graphicsDeviceVersion();
int maxTextureSize();
/// Megabytes of the graphics card's own memory; 0 without a window, or where the driver does not tell.
int graphicsMemorySize();

} // namespace kestrum::SystemInfo
