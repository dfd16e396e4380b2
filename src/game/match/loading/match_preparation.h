#pragma once

#include <functional>

#include "game/match/session/detrix_session.h"
#include "platform/engine/render/assets/atlas.h"
#include "progression/data/assets/game_config_asset.h"
#include "progression/data/match_assets.h"

/// What a match's loading screen makes ahead of the fight, a little each frame, where the fight's frame that first
/// needed each made it whole.
namespace game::MatchPreparation {

/// Answers true once the loading screen has gone, when the preparing that is left stops.
using Done = std::function<bool()>;
/// The sounds that a match made ahead, which it lets go as it goes (`GameplaySound::letGo`) with the match's music and
/// the maps' beds: the menus after a match play none of them but the interface's, and kept, they held the menu some
/// 18 MB. A clip let go is made again when next asked for, so a match whose loading the last one's going overlaps
/// makes them again under its screen, on workers, as the first did.
class Sounds {
public:
    struct Work;
    explicit Sounds(std::shared_ptr<Work> work);
    ~Sounds();
    Sounds(const Sounds&) = delete;
    Sounds& operator=(const Sounds&) = delete;

    /// Whether the fight's sounds are made, with their variants among their clips.
    bool made() const;

private:
    std::shared_ptr<Work> work_;
};

/// Loads every sound that a match can play and the match view's template, with its music, a few milliseconds of each
/// frame, each sound made on a worker (`AudioClip::MadeAside`): made as the fight first played it, or as the template
/// was read in the match's first frame, they took that frame hundreds of milliseconds. The loading stops when the
/// answer goes.
std::shared_ptr<Sounds> prepareSounds(const DetrixSessionDependenciesSO& dependencies);
/// Makes the pictures that wait while the loading screen covers the match (`Sprite::Covered`), a share of each frame,
/// until `done`: made in the frame that first drew them, the map's held that frame some 150 ms and the players' 30 to
/// 60 ms.
void preparePictures(Done done);
/// The glyphs of every printable ASCII character in the match's fonts, a few milliseconds of each frame.
void prepareGlyphs();
/// The programs of tinted, dissolving and text drawing, one a frame.
void prepareDrawing();
/// While one of them lives, the atlas's switch `set` is on; on the main thread.
template <void (*set)(bool)>
class AtlasSwitch {
public:
    AtlasSwitch() {
        if (held_++ == 0) set(true);
    }
    ~AtlasSwitch() {
        if (--held_ == 0) set(false);
    }
    AtlasSwitch(const AtlasSwitch&) = delete;
    AtlasSwitch& operator=(const AtlasSwitch&) = delete;

private:
    static inline int held_ = 0;
};

/// The atlas's pages renew while drawn (`Atlas::setRenewing`), as a fight needs. The loading holds one from its renewal
/// step until its screen goes and the match's controller from the fight's start until it goes, so that a loading that
/// fails or is left before its fight leaves none: renewing at the menu, the idle memory was never given back and the
/// atlas kept every page, with a second storage of 16 MB for each.
using Renewing = AtlasSwitch<&kestrum::Atlas::setRenewing>;

/// The atlas packs pictures on pages of their own (`Atlas::setApart`), so that the match's go whole with its scenes and
/// the menu's keep their room: the loading holds one from its start, before it makes the match's pictures, until its
/// screen goes, and the match's controller from the fight's start until the finish screen closes, before the menu's
/// pictures are made under its shade, or until the controller goes.
using PagesApart = AtlasSwitch<&kestrum::Atlas::setApart>;

/// Makes the second storage of each page that renews while drawn, a page a frame, until `done`.
void prepareRenewal(Done done);
/// The pictures of the on-screen controls, which stay off while the loading screen is up, at the sizes at which they
/// show. At once.
void prepareControls(const DetrixSession& session);
/// Loads the impacts' sounds and particles, the items', weapons' and bodies' templates and sounds, and the effects,
/// sounds and numbers of `config`, which the fight loads when it first shows each, a few milliseconds of each frame.
void prepareAssets(Handle<GameConfigAsset> config, Done done);

} // namespace game::MatchPreparation
