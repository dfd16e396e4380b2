#pragma once

#include <array>

#include "progression/base.h"

// How the client describes itself to the servers.

namespace game {

struct ClientVersion {
    std::string version;
    QEL_RECORD(ClientVersion, version)

    const std::string& asString() const { return version; }
};

/// The store that the game came from.
struct ClientPlatform {
    std::string_view platform = "devel";
    QEL_RECORD(ClientPlatform, platform)

    static const ClientPlatform googlePlay, ios, steam, devel;
    static const std::array<ClientPlatform, 4> all;
    /// Follows the platform that the program was started as.
    static ClientPlatform current();

    bool isGooglePlay() const { return platform == googlePlay.platform; }
    bool isIOS() const { return platform == ios.platform; }
    bool isSteam() const { return platform == steam.platform; }
    bool isDevel() const { return platform == devel.platform; }
    bool isMobile() const { return isGooglePlay() || isIOS(); }
    bool isStandalone() const { return !isMobile(); }
    std::string asString() const { return std::string(platform); }
};

inline constexpr ClientPlatform ClientPlatform::googlePlay{"googlePlay"}, ClientPlatform::ios{"iOS"},
    ClientPlatform::steam{"steam"}, ClientPlatform::devel{"devel"};
inline constexpr std::array<ClientPlatform, 4> ClientPlatform::all{googlePlay, ios, steam, devel};

/// The description that goes with an uploaded replay.
class ClientMeta {
public:
    /// In UTF-16 code units.
    static constexpr size_t maxLength = 1024;

    ClientMeta() = default;
    /// Cuts off what is too long.
    explicit ClientMeta(std::string_view text);

    std::string meta() const;
    /// ASCII: one byte for each code unit, and "?" for those outside it.
    std::vector<std::uint8_t> bytes() const;

    bool operator==(const ClientMeta&) const = default;
    std::int32_t GetHashCode() const { return hashOf(meta()); }
    std::string ToString() const { return format("ClientMeta(meta: {0})", meta()); }

private:
    std::u16string units_;
};

} // namespace game
