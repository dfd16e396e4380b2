#pragma once

#include <string>
#include <vector>

#include "core/fields/fields.h"
#include "platform/engine/loop/signal.h"

namespace kestrum {

enum class RuntimePlatform {
    OSXEditor = 0,
    OSXPlayer = 1,
    WindowsPlayer = 2,
    WindowsEditor = 7,
    IPhonePlayer = 8,
    Android = 11,
    LinuxPlayer = 13,
    LinuxEditor = 16,
    WebGLPlayer = 17,
    StorePlayerX86 = 18,
    StorePlayerX64 = 19,
    StorePlayerARM = 20,
    Vita = 24,
    PS4 = 25,
    XboxOne = 27,
    tvOS = 31,
};
QEL_ENUM_NAMES(RuntimePlatform, OSXEditor, OSXPlayer, WindowsPlayer, WindowsEditor, IPhonePlayer, Android, LinuxPlayer,
               LinuxEditor, WebGLPlayer, StorePlayerX86, StorePlayerX64, StorePlayerARM, Vita, PS4, XboxOne, tvOS)

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };
QEL_ENUM_NAMES(NetworkReachability, NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork)

/// From engine.yaml.
struct ProductInfo {
    std::string name = "Untitled", company, identifier, version = "0.0.0";
    QEL_FIELDS(name, company, identifier, version)
};

/// How the program is being run; tests set these to reach every branch.
struct ApplicationFlags {
    /// The Linux build plays the phone build unless told otherwise.
    RuntimePlatform platform = RuntimePlatform::Android;
    bool isEditor = false;
    bool isDebugBuild = false;
    bool isBatchMode = false;
    bool isPlaying = true;
    NetworkReachability internetReachability = NetworkReachability::ReachableViaLocalAreaNetwork;
    /// Frames a second; -1 leaves it to the display.
    int targetFrameRate = -1;
    std::vector<std::string> commandLine;
};

/// The running program. `FrameLoop::reset` restores the defaults and drops the listeners.
namespace Application {

ApplicationFlags& flags();
ProductInfo& product();
inline RuntimePlatform platform() { return flags().platform; }
inline bool isEditor() { return flags().isEditor; }
inline bool isDebugBuild() { return flags().isDebugBuild; }
inline bool isPlaying() { return flags().isPlaying; }
bool isMobilePlatform();

/// Where the player's data is kept. Until `setDataFolder`, a fresh temporary folder that `FrameLoop::reset` removes.
const std::string& persistentDataPath();
std::string temporaryCachePath();
/// Makes the folder, for its owner only, and moves the preference store there.
void setDataFolder(std::string folder);
/// Below $XDG_DATA_HOME, named after the product.
std::string defaultDataFolder();

/// A text with a scheme of letters, digits, "+", "-" and ".", that is not "file", and with no NUL in it.
bool isOpenableURL(std::string_view url);
/// Hands a link to the desktop's opener as one argument, never through a shell. False, with an error, for a text with
/// no scheme or the scheme "file"; other schemes, such as a store's, are opened.
bool openURL(const std::string& url);
/// Replaces the desktop's opener, for tests.
void setLinkOpener(std::function<void(const std::string& url)> opener);

/// The loop ends after the current frame.
void quit();
bool isQuitRequested();
/// Tells the components and listeners, then saves the preferences. A repeat does nothing.
void setPaused(bool paused);
bool isPaused();
/// Tells the components and listeners that the program ends.
void notifyQuit();

Signal<bool>& onPause();
Signal<>& onQuit();
/// Once, after the first scene has woken.
Signal<>& onFirstSceneLoaded();

} // namespace Application
} // namespace kestrum
