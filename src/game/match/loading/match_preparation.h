#pragma once

#include <functional>

#include "game/match/session/detrix_session.h"
#include "progression/data/assets/game_config_asset.h"
#include "progression/data/match_assets.h"

/// What a match's loading screen makes ahead of the fight, a little each frame, where the fight's frame that first
/// needed each made it whole.
namespace game::MatchPreparation {

/// Answers true once the loading screen has gone, when the preparing that is left stops.
using Done = std::function<bool()>;
/// Answers true once what was asked for is made.
using Made = std::function<bool()>;

/// Loads every sound that a match can play and the match view's template, with its music, a few milliseconds of each
/// frame, each sound made on a worker (`AudioClip::MadeAside`): made as the fight first played it, or as the template
/// was read in the match's first frame, they took that frame hundreds of milliseconds. The answer tells when the
/// fight's sounds are made, with their variants among their clips.
Made prepareSounds(const DetrixSessionDependenciesSO& dependencies);
/// Makes the pictures that wait while the loading screen covers the match (`Sprite::Covered`), a share of each frame,
/// until `done`: made in the frame that first drew them, the map's held that frame some 150 ms and the players' 30 to
/// 60 ms.
void preparePictures(Done done);
/// The glyphs of every printable ASCII character in the match's fonts.
void prepareGlyphs();
/// The programs of tinted, dissolving and text drawing, one a frame.
void prepareDrawing();
/// Turns on the atlas's renewing and makes each page's second storage, a page a frame.
void prepareRenewal(Done done);
/// The pictures of the on-screen controls, which stay off while the loading screen is up, at the sizes at which they
/// show. At once.
void prepareControls(const DetrixSession& session);
/// Loads the impacts' sounds and particles, the items', weapons' and bodies' templates and sounds, and the effects,
/// sounds and numbers of `config`, which the fight loads when it first shows each, a few milliseconds of each frame.
void prepareAssets(Handle<GameConfigAsset> config, Done done);

} // namespace game::MatchPreparation
