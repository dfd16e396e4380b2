#pragma once

#include "core/math/color.h"
#include "game/match/player/cooldowns.h"
#include "game/match/world/mode_objects.h"
#include "platform/engine/text/text.h"
#include "platform/engine/ui/events/pointer_event.h"
#include "platform/engine/ui/graphics/image.h"
#include "sim/state/records/weapon_state.h"

namespace game {

class GameplaySound;

/// Who holds a conquest outpost, as the local player sees it.
using OutpostOwner = ConquestOutpost::Owner;

namespace ui {

/// The colours of the weapon-heat bar.
class Inventory final : public SceneComponent {
public:
    Color heatStartColor = Color::white, heatEndColor = Color::red, heatOverheatedColor = Color::red;
    QEL_FIELDS(heatStartColor, heatEndColor, heatOverheatedColor)

    /// The heat as a fraction of `overheatAt` (0 for a weapon without heat), and its colour.
    FillAndColor heatFillAndColor(const RangedWeaponState& weapon, FP overheatAt) const;
};

} // namespace ui

/// The HUD icon of one conquest outpost: its owner below and the capture progress on top.
class ConquestOutpostIcon final : public SceneComponent {
public:
    Handle<Image> below, onTop;
    Handle<Sprite> yourTeam, enemyTeam, neutral;
    QEL_FIELDS(below, onTop, yourTeam, enemyTeam, neutral)

    /// `progress` is 0..1, of your team when `byYourTeam`.
    void update(OutpostOwner owner, float progress, bool byYourTeam);
    void setActive(bool active) { node().setActive(active); }
};

/// The wording of amounts of currency and tokens.
namespace Texts {
std::string hardCurrency(std::uint32_t amount);
std::string softCurrency(std::uint32_t amount);
std::string skinTokens(std::uint32_t amount);
std::string researchTokens(std::uint32_t amount);
std::string doublers(std::uint32_t amount);
} // namespace Texts

/// Plays a sound when its element is clicked.
class UIClickSound final : public SceneComponent, public PointerClickHandler {
public:
    Handle<GameplaySound> sound;
    QEL_FIELDS(sound)

    void handlePointerClick(PointerEventData& event) override;
};

/// Opens the link of a rich text that is clicked, in the browser.
class TypeplateOpenWebLinks final : public SceneComponent, public PointerClickHandler {
public:
    Handle<Text> text;
    Handle<Camera> canvasCamera;
    QEL_FIELDS(text, canvasCamera)

    void handlePointerClick(PointerEventData& event) override;
};

/// Shows a blurred, scaled copy of a picture in `target`.
class BlurTexture final : public SceneComponent {
public:
    Handle<RawImage> target;
    std::int32_t radius = 2, iterations = 2;
    float scale = 1;
    QEL_FIELDS(target, radius, iterations, scale)

    /// The part of the sprite's texture that it covers, its rectangle rounded to whole pixels.
    void setSprite(Handle<Sprite> sprite);
    void set(Handle<Texture> texture);
    /// `rect` is in pixels of `texture`.
    void setWithSize(Handle<Texture> texture, Rect rect);
    /// The texture made last; it replaces and destroys the one before, and goes with the component.
    Handle<Texture> createdTexture() const { return createdTexture_; }

private:
    void onDestroy() override;

    Handle<Texture> createdTexture_;
};

/// The colour as six upper-case hexadecimal digits, RRGGBB, for rich-text tags.
std::string hexRGB(Color color);

} // namespace game
