#pragma once

namespace menus {

/// The menus preview's samples of these screens. They sign in as the game does (a local `stravelle-server` on
/// "MenusPreview:serverPort", 8080 by default; give `-serverCaFile` its CA file), then fill the screen from the
/// account. The sample "rich" owns every character, weapon and skin part on this device only, so that every look shows.
/// The stats popup shows the item that the sample names after "rich:" or alone, such as "weapons/singularity" (by
/// default the first character).
void registerArmoryPreviewSamples();

} // namespace menus
