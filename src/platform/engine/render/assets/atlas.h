#pragma once

#include <functional>
#include <vector>

#include "platform/engine/render/assets/sprite.h"

/// Packs rasterised pictures into shared textures, so that different sprites are drawn in one call.
namespace kestrum::Atlas {

/// A large or repeating picture gets a texture of its own, of a few pixels where it is plain white.
SpriteRegion add(Bitmap picture, bool repeating);
/// The coordinates of white pixels, the same on every page.
Vector2 whitePixel();
/// While set, a page written while the frames in flight draw from it renews its storage on the device rather than
/// wait for them, which takes the page's memory again on the device: for a fight, whose frames must not wait for the
/// pictures that it shows for the first time.
void setRenewing(bool renewing);
/// Whether it is set, as through a fight.
bool isRenewing();
/// While set, as from a match's loading to its fight's end, pictures go only on pages opened since it was set, and
/// while not only on pages opened while it was not: a page goes only once none of its pictures is drawn, and each
/// match's, packed among the menu's, kept that page at the menu, where they filled it, so that its next screens opened
/// another.
void setApart(bool apart);
/// Whether it is set, as through a match.
bool isApart();
/// Makes on the device the second storage of one page that renews while drawn and has none, so that the page's first
/// renewal costs no frame of a fight: as a loading screen shows, a call a frame, until it answers false. Each storage
/// holds the page's memory again, 4 MB. Between frames.
bool prepareRenewal();
/// The first of the shared pages; null before a picture is packed.
Texture* firstPage();
/// Whether `texture` is one of the shared pages, which all hold white pixels at `whitePixel()`.
bool isPage(const Texture* texture);
/// Once the textures exceed their budget, destroys them all; outside a fight (while pages do not renew), destroys those
/// that no painter drew with, that took no picture and that `setHeld` did not name for some seconds. The sprites still
/// in use come back on demand. Only between frames.
void trim();
/// Names the textures that a picture may still be shown from, as one prepared for a hidden screen: those stay however
/// long they go undrawn. Asked by `trim` only as a texture has gone undrawn for its seconds, and what it names is not
/// asked about again for as many.
void setHeld(std::function<std::vector<const Texture*>()> naming);
/// Destroys the textures whatever their size, as when a scene has gone with most of what they held.
/// Only between frames.
void clear();
/// Destroys the textures that no painter drew with, that took no picture and that `setHeld` did not name since the
/// engine frame `frame`, as when a scene has gone and took what only it showed along; the rest stays packed where it
/// is. Only between frames.
void releaseUndrawnSince(int frame);

} // namespace kestrum::Atlas
