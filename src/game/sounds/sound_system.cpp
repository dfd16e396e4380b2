/*
 * Turns a sound and a world position into a volume and a pan relative to the listener, which is
 * the viewport's position. Simple sounds end in the private `play` with a mixer group, which drops
 * those too far away to hear; continuous ones are handed the listener's position instead of a
 * volume. `create` fills in the shared instance's viewport, without which `listenerPosition` gives
 * None and nothing is played.
 */
#include "game/sounds/sound_system.h"

#include <numbers>

#include "game/character/character_view.h"
#include "game/sounds/ambience.h"
#include "platform/engine/audio/audio_mixer.h"
#include "platform/engine/content/resources.h"
#include "platform/engine/render/components/camera.h"
#include "sim/data/assets/debugging_settings.h"
#include "toolkit/runtime.h"

namespace game {
namespace {

// `extent` is half a side. The corner makes a quarter turn about the center per side: with extent
// 2 it goes (2, 2), (-2, 2), (-2, -2), (2, -2).
void drawSquare(Vector2 center, float extent, Color color) {
    Vector2 corner = Vector2::one * extent;
    for (int side = 0; side < 4; ++side) {
        const Vector2 next(-corner.y, corner.x);
        Debug::drawLine(center + corner, center + next, color, 1);
        corner = next;
    }
}

} // namespace

SoundSystem& SoundSystem::instance() { return untilReset<SoundSystem>(); }

SoundSystem& SoundSystem::create(RxVal<Option<Viewport>> viewport, const DebuggingSettings& debugging) {
    auto& system = instance();
    GameplaySound::ownAudioMixerGroup = Resources::load<AudioMixerGroup>("audio/own");
    applyAudioLevels();
    const auto& draw = debugging.audio.audio;
    system.viewport_ = std::move(viewport);
    // None doubles as the off switch for the drawing in `play`. The setting is read here alone, so
    // a change to it waits for the next `create`.
    system.debugColor_ =
        draw.enabled ? some<Color>(Color32(draw.color.r, draw.color.g, draw.color.b, draw.color.a)) : None;
    return system;
}

Option<float> SoundSystem::calculateVolume(float distance, Handle<GameplaySoundStrength> strength) {
    constexpr float eMinusOne = 1.7182817f;
    // `t` is 0 at the greatest distance and 1 at the least. The exponential keeps both ends but
    // bends the fall between them: halfway, t = 0.5 gives about 0.38.
    const float t =
        math::inverseLerp(strength ? strength->maxDistance : GameplaySoundStrength::defaultMaxDistance,
                          strength ? strength->minDistance : GameplaySoundStrength::defaultMinDistance, distance);
    return t > 0.000001 ? some((std::exp(t) - 1) / eMinusOne) : None;
}

float SoundSystem::panAt(float offset, float halfViewWidth) {
    // The negated test also catches NaN, and a width of zero must not be divided by; only the side
    // is kept then.
    if (!(halfViewWidth > 0)) return offset > 0 ? 1.f : offset < 0 ? -1.f : 0.f;
    return std::clamp(offset / halfViewWidth, -1.f, 1.f);
}

float SoundSystem::halfViewWidth() {
    const auto camera = Camera::main();
    if (!camera || camera->pixelSize().y <= 0) return defaultHalfViewWidth;
    // In perspective, where the play lies: the plane z = 0.
    const float halfHeight = camera->orthographic ? camera->orthographicSize
                                                  : std::abs(camera->transform().position().z) *
                                                        std::tan(camera->fieldOfView * std::numbers::pi_v<float> / 360);
    // For a perspective camera 10 units away with a field of view of 60 degrees, the half height
    // is 10 * tan(30°), about 5.8; an aspect of 2 makes this about 11.5.
    const float half = halfHeight * camera->aspect();
    return std::isfinite(half) && half > 0 ? half : defaultHalfViewWidth;
}

Option<Vector2> SoundSystem::listenerPosition() const {
    return enabled && viewport_.value() ? some(viewport_.value().get().position()) : None;
}

void SoundSystem::play(Handle<GameplaySoundSimple> sound, Vector2 position, Handle<AudioMixerGroup> group) const {
    const auto listener = sound ? listenerPosition() : None;
    if (!listener) return;
    const float distance = (position - listener.get()).magnitude();
    const auto volume = calculateVolume(distance, sound->soundStrength);
    if (!volume) return;
    // Volume follows the distance on both axes, pan only the horizontal offset, so a sound
    // straight above the listener is quieter yet centered.
    sound->play(volume.get(), position, panAt(position.x - listener.get().x, halfViewWidth()), group);
    if (debugColor_) drawSquare(position, distance, debugColor_.get());
}

void SoundSystem::play(Handle<GameplaySoundSimple> sound, Transform& at) const { play(sound, at.position().xy()); }

void SoundSystem::play(Handle<GameplaySoundContinuous> sound, Transform& at, Handle<Transform> endPoint) const {
    if (!sound) return;
    if (const auto listener = listenerPosition()) sound->play(at, listener.get(), endPoint);
}

void SoundSystem::play(Handle<GameplaySound> sound, Transform& at) const {
    // Tested before the listener is looked up, so a null sound throws even while the system is
    // silent.
    if (!sound) throw ArgumentNullException("sound");
    if (const auto simple = sound.as<GameplaySoundSimple>()) return play(simple, at.position().xy());
    const auto continuous = sound.as<GameplaySoundContinuous>();
    if (!continuous) fail<ArgumentOutOfRangeException>("{0} not supported", shortTypeName(typeid(*sound.get())));
    play(continuous, at);
}

void SoundSystem::playForCharacter(Handle<GameplaySound> sound, const CharacterView& character) const {
    if (!sound || !isCurrentPlayer(viewport_.value(), character)) return;
    // The player's own sounds stand out of the fight, which their group ducks.
    if (const auto simple = sound.as<GameplaySoundSimple>()) {
        // The group goes with simple sounds only; a continuous one takes the general path below
        // without it.
        return play(simple, character.transform().position().xy(), GameplaySound::ownAudioMixerGroup);
    }
    play(sound, character.transform());
}

} // namespace game
