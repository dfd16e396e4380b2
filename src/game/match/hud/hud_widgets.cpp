/*
 * Works out what the small HUD widgets show, and answers clicks on sounds and links. Most of it
 * computes a result from its arguments and the component's settings and remembers nothing.
 * `BlurTexture` is the exception: it owns the texture it made last. Both of its simpler setters
 * end in `setWithSize`, which resamples, blurs, uploads and then swaps the textures.
 */
#include "game/match/hud/hud_widgets.h"

#include <cmath>

#include "core/text/format.h"
#include "game/rendering/linear_blur.h"
#include "game/sounds/gameplay_sound.h"
#include "platform/engine/render/assets/sprite.h"
#include "platform/engine/system/application.h"

namespace game {

FillAndColor ui::Inventory::heatFillAndColor(const RangedWeaponState& weapon, FP overheatAt) const {
    // A limit of zero would divide by zero, so it gives an empty bar. Otherwise a heat of 30
    // against a limit of 120 gives 0.25, and a colour a quarter of the way from start to end.
    const float fill = overheatAt == FP{} ? 0 : weapon.heat.heat().asFloat() / overheatAt.asFloat();
    const Color color =
        weapon.heat.isOverheated() ? heatOverheatedColor : Color::lerp(heatStartColor, heatEndColor, fill);
    return {fill, color};
}

// The two images are independent: a neutral outpost that the enemy has captured to 0.4 shows the
// neutral sprite below and the enemy's, filled to 0.4, on top. Either image may be unset.
void ConquestOutpostIcon::update(OutpostOwner owner, float progress, bool byYourTeam) {
    if (below) {
        below->setSprite(owner == OutpostOwner::YourTeam ? yourTeam
                         : owner == OutpostOwner::Enemy  ? enemyTeam
                                                         : neutral);
    }
    if (onTop) {
        onTop->setFillAmount(progress);
        onTop->setSprite(byYourTeam ? yourTeam : enemyTeam);
    }
}

namespace {

// `singular` is the whole phrase with its number, while `plural` is only the noun: 1 gives "1
// gem", 3 gives "3 gems" and 0 gives "0 gems".
std::string amount(std::uint32_t n, std::string_view singular, std::string_view plural) {
    return n == 1 ? std::string(singular) : format("{0} {1}", n, plural);
}

} // namespace

std::string Texts::hardCurrency(std::uint32_t n) { return amount(n, "1 gem", "gems"); }
std::string Texts::softCurrency(std::uint32_t n) { return amount(n, "1 gold", "gold"); }
std::string Texts::skinTokens(std::uint32_t n) { return amount(n, "1 t-shirt", "t-shirts"); }
std::string Texts::researchTokens(std::uint32_t n) { return amount(n, "1 vial", "vials"); }
std::string Texts::doublers(std::uint32_t n) { return amount(n, "1 booster", "boosters"); }

void UIClickSound::handlePointerClick(PointerEventData&) { GameplaySound::playIfSet(sound, 1); }

void TypeplateOpenWebLinks::handlePointerClick(PointerEventData& event) {
    if (!text) return;
    const int index = text->findLink(event.position, canvasCamera);
    // A negative index means that no link was hit.
    if (index < 0) return;
    const auto& links = text->links();
    if (static_cast<std::size_t>(index) < links.size()) Application::openURL(links[static_cast<std::size_t>(index)]);
}

void BlurTexture::setSprite(Handle<Sprite> sprite) {
    const Rect r = sprite->rect();
    setWithSize(sprite->texture(),
                {std::nearbyint(r.x), std::nearbyint(r.y), std::nearbyint(r.width), std::nearbyint(r.height)});
}

void BlurTexture::set(Handle<Texture> texture) {
    setWithSize(texture, {0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())});
}

void BlurTexture::setWithSize(Handle<Texture> texture, Rect rect) {
    // At least one pixel each way, so a small rectangle or scale can't give an empty texture. A
    // width of 100 at scale 0.5 gives 50.
    const int width = std::max(1, static_cast<int>(std::nearbyint(scale * rect.width)));
    const int height = std::max(1, static_cast<int>(std::nearbyint(scale * rect.height)));
    const float texWidth = static_cast<float>(texture->width()), texHeight = static_cast<float>(texture->height());
    // The rectangle, resampled to the new size: what drawing it into a target of that size gives.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The half samples at the centre of each target pixel. With `rect.x` 10, `rect.width`
            // 20 and `width` 10, the first column reads at 10 + 0.5 / 10 * 20 = 11 source pixels,
            // then divided by the texture's width.
            const float u = (rect.x + (static_cast<float>(x) + 0.5f) / width * rect.width) / texWidth;
            const float v = (rect.y + (static_cast<float>(y) + 0.5f) / height * rect.height) / texHeight;
            const Color c = texture->getPixelBilinear(u, v);
            auto* out = &pixels[(static_cast<std::size_t>(y) * width + x) * 3];
            // Clamping first keeps the result within a byte. Alpha is dropped, as the target
            // format has three channels.
            out[0] = static_cast<std::uint8_t>(std::lround(std::clamp(c.r, 0.f, 1.f) * 255));
            out[1] = static_cast<std::uint8_t>(std::lround(std::clamp(c.g, 0.f, 1.f) * 255));
            out[2] = static_cast<std::uint8_t>(std::lround(std::clamp(c.b, 0.f, 1.f) * 255));
        }
    }
    {
        // The job's second buffer goes with it, also when it throws.
        LinearBlur::NativeRGB24Job job(LinearBlur::asRgb24(pixels), width, height, radius, iterations);
        LinearBlur::runOnWorker(job);
    }
    const auto made = create<Texture>(width, height, TextureFormat::RGB24, false);
    made->loadRgb24(pixels);
    // The target gets the new texture before the old one is destroyed, so it is never left showing
    // a dead one. Without a target the texture is still made and kept.
    if (target) {
        target->setTexture(made);
        target->setVerticesDirty();
    }
    // Only the target showed the one made before.
    if (createdTexture_) destroy(createdTexture_);
    createdTexture_ = made;
}

void BlurTexture::onDestroy() {
    if (createdTexture_) destroy(createdTexture_);
}

// Each channel becomes a byte and then two digits, high half first: 0.5 rounds to 128, which gives
// "80", so (1, 0.5, 0) is "FF8000". Alpha is left out.
std::string hexRGB(Color color) {
    const auto byte = [](float channel) {
        return static_cast<unsigned>(std::lround(std::clamp(channel, 0.f, 1.f) * 255));
    };
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    for (const unsigned value : {byte(color.r), byte(color.g), byte(color.b)}) {
        text += digits[value >> 4];
        text += digits[value & 15];
    }
    return text;
}

} // namespace game
