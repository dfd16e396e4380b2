#include "game/match/camera/character_camera.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "game/character/character_view.h"
#include "game/match/camera/camera_zones.h"
#include "platform/engine/animation/camera_shaker.h"
#include "platform/engine/audio/audio_source.h"
#include "platform/engine/loop/time.h"
#include "platform/engine/physics/collider_2d.h"
#include "platform/engine/system/debug.h"
#include "platform/engine/window/screen.h"
#include "reactive/log/log.h"
#include "sim/data/assets/game_config.h"
#include "sim/data/match/technologies.h"
#include "sim/state/frame.h"
#include "toolkit/components/dispose_tracker.h"

namespace game {
namespace {

// What is left of the offset `x` after `dt` seconds, when a hundredth of it is left after `smoothTime` seconds.
// The same time passes alike in one long frame or in many short ones, so the camera keeps pace at any frame rate.
float damp(float x, float smoothTime, float dt) {
    if (smoothTime < 0.0001f) return 0;
    return x * std::exp(-std::log(100.f) * dt / smoothTime);
}

/// The scene's colliders near the character; one cache serves every rig.
std::array<Handle<Collider2D>, 20>& colliderCache() {
    static auto& cache = *new std::array<Handle<Collider2D>, 20>;
    return cache;
}

template <class Zone>
Handle<Zone> firstWith(std::span<const Handle<Collider2D>> colliders) {
    for (const auto& collider : colliders) {
        if (!collider) continue;
        if (const auto zone = collider->getComponent<Zone>()) return zone;
    }
    return nullptr;
}

} // namespace

void CharacterCamera::SmoothingParams::Init::update(Vector3 target, bool resetState, float dt) {
    if (resetState) {
        state = target;
        smoothDampState = Vector3::zero;
        return;
    }
    const auto axes = [](Vector3& v) { return std::array<float*, 3>{&v.x, &v.y, &v.z}; };
    Vector3 values = backing_.smoothingValue;
    const auto value = axes(values), current = axes(state), velocity = axes(smoothDampState), goal = axes(target);
    for (int axis = 0; axis < 3; ++axis) {
        switch (backing_.type) {
            case SmoothingType::Lerp:
                *current[axis] = math::lerp(*current[axis], *goal[axis], dt * *value[axis]);
                break;
            case SmoothingType::SmoothDamp:
                *current[axis] =
                    math::smoothDamp(*current[axis], *goal[axis], *velocity[axis], *value[axis], math::infinity, dt);
                break;
            case SmoothingType::Damp:
                *current[axis] = *goal[axis] + damp(*current[axis] - *goal[axis], *value[axis], dt);
                break;
        }
    }
}

void CharacterCamera::testCameraShake(float magnitude, float roughness, float fadeIn, float fadeOut) const {
    shaker->shakeOnce(magnitude, roughness, fadeIn, fadeOut);
}

CharacterCamera::Init::Init(Handle<CharacterCamera> backing)
    : positionSmoothing(backing->positionSmoothing),
      velocityLookaheadSmoothing(backing->velocityLookaheadSmoothing),
      velocityAdditiveSmoothing(backing->velocityAdditiveSmoothing),
      facingDirectionSmoothing(backing->facingDirectionSmoothing),
      backing_(backing),
      t_(backing->transform()),
      fullTintAlpha_(backing->backCameraTint ? backing->backCameraTint->color.a : 0) {
    if (backing_->backCameraTint) backing_->backCameraTint->node().setActive(false);
    auto& tracker = asDisposableTracker(&backing_->node());
    reverbPreset_.subscribe(tracker, [backing](AudioReverbPreset preset) {
        if (backing->audioReverbFilter) backing->audioReverbFilter->setReverbPreset(preset);
    });
    snapshotPreset_.subscribe(tracker, [backing](const Option<SnapshotPreset>& preset) {
        if (!backing->audioMixer || !backing->defaultSnapshot) return;
        const float seconds = backing->audioSnapshotTransitionDuration.seconds();
        if (!preset) return backing->audioMixer->transitionToSnapshots({backing->defaultSnapshot}, {1}, seconds);
        const SnapshotPreset& p = preset.unsafeGet();
        backing->audioMixer->transitionToSnapshots({p.snapshot, backing->defaultSnapshot}, {p.strength, 1 - p.strength},
                                                   seconds);
    });
}

bool CharacterCamera::Init::updateForCharacter(const CharacterView& characterInit, const Character& character,
                                               const Frame& f, bool resetState) {
    const CharacterCamera& b = *backing_;
    const float dt = Time::deltaTime();
    const Vector2 pos = characterInit.position().xy() + Vector2(0, character.extents().y.asFloat());

    const Vector2 delta = pos - previousPosition_;
    const Vector2 velocity = dt == 0 || resetState ? Vector2::zero : delta / dt;
    previousPosition_ = pos;

    const Vector2 lookahead = clamp(velocity * b.velocityLookaheadStrength, b.maxLookaheadVelocity);
    velocityLookaheadSmoothing.update({lookahead, 0}, resetState, dt);

    const float facing = character.isFacingRight ? 1 : -1;
    facingDirectionSmoothing.update({facing * b.facingDirectionStrength, 0, 0}, resetState, dt);

    additiveVelocity_ = clamp(additiveVelocity_ + delta * b.velocityAdditiveStrength, b.maxAdditiveVelocity);
    if ((additiveVelocity_.x >= 0 ? 1.f : -1.f) != facing) {
        additiveVelocity_.x =
            math::moveTowards(additiveVelocity_.x, 0, dt * b.additiveVelocityWrongDirectionReturnSpeed);
    }
    velocityAdditiveSmoothing.update({additiveVelocity_, 0}, resetState, dt);

    const Layer layer = characterInit.layer().value();
    const float multiplier =
        layer == detrix::Layers::PLAYER_BACK ? b.valuesMultiplierInBackLayer : b.valuesMultiplierInOtherLayers;
    const Vector3 offsets =
        (velocityAdditiveSmoothing.state + velocityLookaheadSmoothing.state + facingDirectionSmoothing.state) *
        multiplier;
    const Vector2 target = pos + offsets.xy();

    float layerZ = b.cameraZInFrontLayer;
    if (layer == detrix::Layers::PLAYER_BACK) {
        layerZ = b.cameraZInBackLayer;
    } else if (layer == detrix::Layers::PLAYER_BOTH) {
        layerZ = b.cameraZInBothLayer;
    } else if (layer != detrix::Layers::PLAYER_FRONT) {
        vrk::Log::d().error(format("Unknown player layer: {0}! Defaulting to front!", layer.layer));
    }
    float zoom;
    if (cameraZoomOverride_) {
        zoom = cameraZoomOverride_->zoom;
    } else {
        const auto weapon = characterInit.lastRangedWeapon().item;
        const float ratio = weapon ? weapon->cameraZoomRatio : 1;
        zoom = ratio * character.techs(f).viewDistanceMultiplier.asFloat() * layerZ;
    }
    const Vector3 desired =
        cameraMoveZonePositionOverride_ ? cameraMoveZonePositionOverride_->targetPosition() : Vector3(target, zoom);
    positionSmoothing.update(desired, resetState, dt);
    t_.setLocalPosition(positionSmoothing.state);

    applyHardLimit(target, pos);
    keepInsideBounds();
    const auto shown = characterInit.shownRect();
    if (shown) keepClearOfCovered(shown.get());
    if (easing_) {
        std::vector<Rect> things;
        if (keptInSight_ && (resetState || searchDue(dt))) {
            // The view, with the easing's move so far and as far again.
            const Vector2 low = viewportToWorldPoint(Vector2(0, 0)).xy(),
                          high = viewportToWorldPoint(Vector2(1, 1)).xy();
            const Vector2 reach(std::abs(framing_.x) * 2, std::abs(framing_.y) * 2);
            things = keptInSight_(characterInit, Rect::minMax(low - reach, high + reach));
        }
        frameClearOfCovered(shown, things, dt, resetState);
    } else if (framing_ != Vector2::zero) {
        t_.setLocalPosition(positionSmoothing.state + Vector3(framing_, 0));
    }
    if (f.gameConfig().debugDraw.character.camera) drawDebug(pos, multiplier);
    findZones(character, pos);

    const Layer bodyLayer = character.layer();
    isOnlyInFront_ = bodyLayer == detrix::Layers::PLAYER_FRONT;
    setTintAlpha(bodyLayer == detrix::Layers::PLAYER_BACK);
    backLayerAlpha_ = math::moveTowards(backLayerAlpha_, isOnlyInFront_ ? 0.f : 1.f, b.tintMoveTowardsSpeed * dt);
    if (b.backLayerCamera) b.backLayerCamera->node().setActive(backLayerAlpha_ != 0);
    return backLayerAlpha_ != 0;
}

void CharacterCamera::Init::applyHardLimit(Vector2 target, Vector2 pos) {
    const Rect& limit = backing_->hardLimit;
    const float depth = -t_.position().z;
    const auto corner = [&](Vector2 p) { return camera()->viewportToWorldPoint({p.x + 0.5f, p.y + 0.5f, depth}).xy(); };
    const Vector2 min = corner(limit.position()), max = corner(limit.max());
    Vector2 limited = positionSmoothing.state.xy();
    bool changed = false;
    for (const Vector2 point : {target, pos}) {
        for (int axis = 0; axis < 2; ++axis) {
            if (min[axis] > point[axis]) {
                limited[axis] += point[axis] - min[axis];
                changed = true;
            } else if (max[axis] < point[axis]) {
                limited[axis] += point[axis] - max[axis];
                changed = true;
            }
        }
    }
    if (!changed) return;
    positionSmoothing.state = {limited, positionSmoothing.state.z};
    t_.setLocalPosition(positionSmoothing.state);
}

void CharacterCamera::Init::keepInsideBounds() {
    if (!bounds_) return;
    const Rect& area = bounds_.get();
    const float depth = -t_.position().z;
    const Vector2 min = camera()->viewportToWorldPoint({0, 0, depth}).xy(),
                  max = camera()->viewportToWorldPoint({1, 1, depth}).xy();
    Vector2 shift;
    for (int axis = 0; axis < 2; ++axis) {
        if (max[axis] - min[axis] >= area.size()[axis]) {
            shift[axis] = area.center()[axis] - (min[axis] + max[axis]) / 2;
        } else if (min[axis] < area.min()[axis]) {
            shift[axis] = area.min()[axis] - min[axis];
        } else if (max[axis] > area.max()[axis]) {
            shift[axis] = area.max()[axis] - max[axis];
        }
    }
    if (shift == Vector2::zero) return;
    positionSmoothing.state = positionSmoothing.state + Vector3(shift, 0);
    t_.setLocalPosition(t_.localPosition() + Vector3(shift, 0));
}

const std::vector<Rect>& CharacterCamera::Init::coveredNow() const {
    if (coveredAt_ != Time::frameCount()) {
        coveredNow_ = covered_();
        coveredAt_ = Time::frameCount();
    }
    return coveredNow_;
}

void CharacterCamera::Init::keepClearOfCovered(Rect shown) {
    if (!covered_) return;
    const auto cam = camera();
    const Rect seen =
        Rect::minMax(cam->worldToScreenPoint({shown.min(), 0}).xy(), cam->worldToScreenPoint({shown.max(), 0}).xy())
            .ordered();
    std::vector<Rect> over;
    for (const Rect& r : coveredNow())
        if (r.yMax() > seen.y && r.y < seen.yMax()) over.push_back(r);
    if (over.empty()) return;
    // Pixels that the character, moved by `shift` on the picture, has under the controls.
    const auto hidden = [&](float shift) {
        float sum = 0;
        for (const Rect& r : over)
            sum += std::max(0.f, std::min(seen.xMax() + shift, r.xMax()) - std::max(seen.x + shift, r.x));
        return sum;
    };
    if (hidden(0) <= 0) return;
    // Beside a control, on its side towards the picture's middle, so that a character that goes on under it is held
    // there and never jumps across it: the place that hides the least, then the nearest, kept on the picture.
    const float width = static_cast<float>(Screen::width());
    float best = 0;
    for (const Rect& r : over) {
        // A pixel apart, so that rounding leaves no edge shared.
        const float shift = r.center().x > width / 2 ? r.x - seen.xMax() - 1 : r.xMax() - seen.x + 1;
        if (seen.x + shift < 0 || seen.xMax() + shift > width) continue;
        const float a = hidden(shift), b = hidden(best);
        if (a < b || (a == b && std::abs(shift) < std::abs(best))) best = shift;
    }
    if (best == 0) return;
    // The picture's pixels to world units at the plane z = 0: the view moves against the character.
    const float depth = -t_.position().z;
    const float perPixel =
        (cam->viewportToWorldPoint({1, 0.5f, depth}).x - cam->viewportToWorldPoint({0, 0.5f, depth}).x) / width;
    const Vector3 move(-best * perPixel, 0, 0);
    positionSmoothing.state = positionSmoothing.state + move;
    t_.setLocalPosition(t_.localPosition() + move);
}

namespace {

float areaOf(Rect r) { return std::max(0.f, r.width) * std::max(0.f, r.height); }

/// Appends `value` unless it is there already: a move tried twice changes nothing.
void addOnce(std::vector<float>& values, float value) {
    if (std::ranges::find(values, value) == values.end()) values.push_back(value);
}

Rect moved(Rect r, Vector2 by) { return {r.position() + by, r.size()}; }

/// How far `p` lies outside `r`, 0 inside.
float outside(Vector2 p, Rect r) {
    const float dx = std::max({r.x - p.x, 0.f, p.x - r.xMax()}), dy = std::max({r.y - p.y, 0.f, p.y - r.yMax()});
    return std::hypot(dx, dy);
}

} // namespace

void CharacterCamera::Init::frameClearOfCovered(Option<Rect> followed, const std::vector<Rect>& things, float dt,
                                                bool resetState) {
    const CharacterCamera& b = *backing_;
    // The followed place, which the view comes back to each update.
    const Vector3 base = positionSmoothing.state;
    const Vector2 followedStep = resetState || !followedBefore_ ? Vector2::zero : base.xy() - followedBefore_.get();
    followedBefore_ = some(base.xy());
    const bool search = resetState || searchDue(dt);
    sinceSearch_ = search ? 0 : sinceSearch_ + dt;
    if (resetState) {
        framing_ = framingGoal_ = clearingMove(followed, things, Vector2::zero, true);
        framingVelocity_ = Vector2::zero;
        framingWay_ = {0, 0};
    } else if (dt > 0) {
        // Back to the followed place only while the view runs with the character anyway.
        const bool mayReturn = followedStep.magnitude() > b.clearingSpeed * dt;
        if (search) framingGoal_ = clearingMove(followed, things, framingGoal_, mayReturn);
        Vector2 velocity = framingVelocity_;
        const Vector2 eased =
            Vector2::smoothDamp(framing_, framingGoal_, velocity, std::max(b.clearingTime, 0.001f), math::infinity, dt);
        // The largest share of the eased step that keeps the view's whole step within the following's own, or within
        // `clearingSpeed` where that is larger: the root of |followed + share * step| = limit.
        const Vector2 step = eased - framing_;
        if (mayReturn) framingWay_ = {0, 0};
        const float limit = std::max(followedStep.magnitude(), b.clearingSpeed * dt);
        const float a = Vector2::dot(step, step), half = Vector2::dot(followedStep, step),
                    c = Vector2::dot(followedStep, followedStep) - limit * limit;
        float share = 1;
        if (a > 0) share = std::clamp((-half + std::sqrt(std::max(0.f, half * half - a * c))) / a, 0.f, 1.f);
        framing_ = framing_ + step * share;
        framingVelocity_ = share < 1 ? step * share / dt : velocity;
        // A ten-thousandth of a unit is no way at all.
        for (int axis = 0; axis < 2; ++axis)
            if (std::abs(step[axis] * share) > 1e-4f) framingWay_[axis] = step[axis] > 0 ? 1 : -1;
    }
    if (framing_ != Vector2::zero) t_.setLocalPosition(base + Vector3(framing_, 0));
}

Vector2 CharacterCamera::Init::clearingMove(Option<Rect> followed, const std::vector<Rect>& things, Vector2 held,
                                            bool mayReturn) const {
    if (!covered_) return {};
    const std::vector<Rect>& covered = coveredNow();
    if (covered.empty()) return {};
    const auto cam = camera();
    const auto onPicture = [&](Rect world) {
        return Rect::minMax(cam->worldToScreenPoint({world.min(), 0}).xy(),
                            cam->worldToScreenPoint({world.max(), 0}).xy())
            .ordered();
    };
    const float width = static_cast<float>(Screen::width()), height = static_cast<float>(Screen::height());
    const Rect picture(0, 0, width, height);
    // The picture's pixels to world units at the plane z = 0: the view moves against the things.
    const float depth = -t_.position().z;
    const float perPixelX =
        (cam->viewportToWorldPoint({1, 0.5f, depth}).x - cam->viewportToWorldPoint({0, 0.5f, depth}).x) / width;
    const float perPixelY =
        (cam->viewportToWorldPoint({0.5f, 1, depth}).y - cam->viewportToWorldPoint({0.5f, 0, depth}).y) / height;
    const auto toWorld = [&](Vector2 shift) { return Vector2(-shift.x * perPixelX, -shift.y * perPixelY); };
    const Vector2 heldShift = held == Vector2::zero ? Vector2::zero : Vector2(-held.x / perPixelX, -held.y / perPixelY);
    const auto underControls = [&](Rect r) {
        float sum = 0;
        for (const Rect& c : covered) sum += areaOf(r.intersection(c));
        return sum;
    };
    struct Seen {
        Rect at;
        /// Under a control or well inside the picture: moved off it, it counts as hidden. Another by its edges comes or
        /// goes with the following anyway.
        bool kept = false;
    };
    // By the edges: a tenth of the picture's size.
    const Rect well(0.1f * width, 0.1f * height, 0.8f * width, 0.8f * height);
    std::vector<Seen> seen;
    for (const Rect& thing : things) {
        const Rect r = onPicture(thing);
        if (areaOf(r) <= 0 || !r.overlaps(picture)) continue;
        seen.push_back({r, underControls(r) > 0 || areaOf(r.intersection(well)) >= areaOf(r)});
    }
    if (seen.empty() && held == Vector2::zero) return {};
    // Each thing under a control just beside it, above or below it, a pixel apart so that rounding leaves no edge
    // shared, and each such move sideways with each upwards or downwards, for two things at once; and the place eased
    // to before.
    std::vector<float> across{0}, upright{0};
    addOnce(across, heldShift.x);
    addOnce(upright, heldShift.y);
    for (const Seen& thing : seen) {
        const Rect& r = thing.at;
        for (const Rect& c : covered) {
            if (areaOf(r.intersection(c)) <= 0) continue;
            for (const float x : {c.x - r.xMax() - 1, c.xMax() - r.x + 1}) addOnce(across, x);
            for (const float y : {c.yMax() - r.y + 1, c.y - r.yMax() - 1}) addOnce(upright, y);
        }
    }
    // What of each thing, moved by each of the moves on one axis, overlaps each control and then the picture on that
    // axis: an area is the product of the two axes' overlaps, so that each pair of moves costs products alone.
    const std::size_t areas = covered.size() + 1;
    const auto overlapsAlong = [&](const std::vector<float>& moves, bool onX) {
        std::vector<float> overlaps;
        overlaps.reserve(moves.size() * seen.size() * areas);
        const auto along = [onX](Rect r, float by) {
            return onX ? std::pair{r.x + by, r.x + by + r.width} : std::pair{r.y + by, r.y + by + r.height};
        };
        for (const float by : moves) {
            for (const Seen& thing : seen) {
                const auto [low, high] = along(thing.at, by);
                for (std::size_t c = 0; c < areas; ++c) {
                    const auto [from, to] = along(c < covered.size() ? covered[c] : picture, 0);
                    const float start = std::max(low, from);
                    overlaps.push_back(std::max(start, std::min(high, to)) - start);
                }
            }
        }
        return overlaps;
    };
    const std::vector<float> acrossOverlaps = overlapsAlong(across, true),
                             uprightOverlaps = overlapsAlong(upright, false);
    // What of the things, moved by the `x`th move across and the `y`th upright, is under the controls or pushed off
    // the picture: a share of each. Past `limit` the sum stops: a place that hides more is never the best.
    const auto hidden = [&](std::size_t x, std::size_t y, float limit) {
        float sum = 0;
        const float* ox = acrossOverlaps.data() + x * seen.size() * areas;
        const float* oy = uprightOverlaps.data() + y * seen.size() * areas;
        for (const Seen& thing : seen) {
            const float area = areaOf(thing.at);
            float under = 0;
            for (std::size_t c = 0; c + 1 < areas; ++c) under += ox[c] * oy[c];
            const float off = thing.kept ? area - ox[areas - 1] * oy[areas - 1] : 0;
            sum += std::min(1.f, (under + off) / area);
            if (sum > limit) break;
            ox += areas;
            oy += areas;
        }
        return sum;
    };
    const float hiddenHere = hidden(0, 0, math::infinity);
    if (hiddenHere <= 0 && (held == Vector2::zero || mayReturn)) return {};

    // The followed character stays as clear as it is, and inside the hard limit's rectangle if it is there.
    const Rect& limit = backing_->hardLimit;
    const Rect inside((limit.x + 0.5f) * width, (limit.y + 0.5f) * height, limit.width * width, limit.height * height);
    const Option<Rect> self = followed ? some(onPicture(followed.get())) : Option<Rect>();
    const float selfUnder = self ? underControls(self.get()) : 0,
                selfOut = self ? outside(self.get().center(), inside) : 0;
    const Vector2 perPixel(perPixelX, perPixelY);
    const auto allowed = [&](Vector2 shift) {
        if (!mayReturn && !onward(toWorld(shift), perPixel)) return false;
        if (!self) return true;
        const Rect at = moved(self.get(), shift);
        return underControls(at) <= selfUnder + 0.5f && outside(at.center(), inside) <= selfOut + 0.5f;
    };

    // The place eased to before, while it is still allowed: what it hides now.
    const auto indexOf = [](const std::vector<float>& moves, float move) {
        return static_cast<std::size_t>(std::ranges::find(moves, move) - moves.begin());
    };
    const bool keepable = held != Vector2::zero && allowed(heldShift);
    // Back at the followed place, which it may not be while the view stands and has gone the other way.
    const bool zeroAllowed = mayReturn || onward(Vector2::zero, perPixel);
    const float hiddenHeld =
        keepable ? hidden(indexOf(across, heldShift.x), indexOf(upright, heldShift.y), math::infinity) : math::infinity;
    // Nothing needs it any more.
    if (keepable && mayReturn && hiddenHere <= hiddenHeld + 1e-4f) return {};
    // No place hides less than nothing: it stays without a search.
    if (keepable && hiddenHeld <= backing_->clearingMargin) return held;
    if (hiddenHere <= 0 && zeroAllowed) return {};

    // The place that hides the least, then the nearest; where neither the followed place nor the one before may be
    // had, the first found, as a calm view comes before a clear one.
    Vector2 best = zeroAllowed || !keepable ? Vector2::zero : heldShift;
    float bestHidden = zeroAllowed ? hiddenHere : keepable ? hiddenHeld : math::infinity;
    for (std::size_t x = 0; x < across.size(); ++x) {
        for (std::size_t y = 0; y < upright.size(); ++y) {
            const Vector2 shift(across[x], upright[y]);
            if (shift == Vector2::zero || !allowed(shift)) continue;
            const float h = hidden(x, y, bestHidden + 1e-4f);
            if (h < bestHidden - 1e-4f || (h <= bestHidden + 1e-4f && shift.magnitude() < best.magnitude())) {
                best = shift;
                bestHidden = h;
            }
        }
    }
    // The place eased to before stays unless another is clearly better.
    if (keepable && hiddenHeld <= bestHidden + backing_->clearingMargin) return held;
    // Nowhere to go on: where the view is now.
    if (bestHidden == math::infinity) return framing_;
    return best == Vector2::zero ? Vector2::zero : toWorld(best);
}

bool CharacterCamera::Init::onward(Vector2 goal, Vector2 perPixel) const {
    // Half a pixel back is rounding, not a turn.
    for (int axis = 0; axis < 2; ++axis) {
        const float way = (goal[axis] - framing_[axis]) * static_cast<float>(framingWay_[axis]);
        if (way < -0.5f * std::abs(perPixel[axis])) return false;
    }
    return true;
}

void CharacterCamera::Init::findZones(const Character& character, Vector2 pos) {
    auto& cache = colliderCache();
    const int count = CharacterView::overlapColliders(character, cache);
    const std::span<const Handle<Collider2D>> found(cache.data(), static_cast<size_t>(count));
    const auto reverb = firstWith<AudioReverbZone2D>(found);
    reverbPreset_.setValue(reverb ? reverb->preset : AudioReverbPreset::Off);
    const auto snapshot = firstWith<AudioSnapshotZone2D>(found);
    snapshotPreset_.setValue(snapshot ? some(SnapshotPreset{snapshot->snapshot, snapshot->calcStrength(pos)}) : None);
    cameraMoveZonePositionOverride_ = firstWith<CameraMoveZone2D>(found);
    cameraZoomOverride_ = firstWith<CameraZoomOverride2D>(found);
}

void CharacterCamera::Init::drawDebug(Vector2 pos, float multiplier) const {
    Vector3 from(pos, 0);
    const std::pair<const SmoothingParams::Init*, Color> rays[] = {{&facingDirectionSmoothing, Color::cyan},
                                                                   {&velocityAdditiveSmoothing, Color::green},
                                                                   {&velocityLookaheadSmoothing, Color::yellow}};
    for (const auto& [channel, color] : rays) {
        const Vector3 to = from + Vector3(channel->state.xy() * multiplier, 0);
        Debug::drawLine(from, to, color);
        drawSquare(to, 0.3f, color);
        from = to;
    }
    const Vector3 rig = t_.position();
    drawSquare({rig.xy(), 0}, 0.5f, Color::blue);
    const Rect& limit = backing_->hardLimit;
    const float depth = -rig.z;
    const auto corner = [&](float x, float y) {
        return Vector3(camera()->viewportToWorldPoint({x + 0.5f, y + 0.5f, depth}).xy(), 0);
    };
    const Vector3 a = corner(limit.x, limit.y), b = corner(limit.xMax(), limit.y),
                  c = corner(limit.xMax(), limit.yMax()), d = corner(limit.x, limit.yMax());
    Debug::drawLine(a, b, Color::blue);
    Debug::drawLine(b, c, Color::blue);
    Debug::drawLine(c, d, Color::blue);
    Debug::drawLine(d, a, Color::blue);
}

void CharacterCamera::Init::updateForDeployment(Vector2 position, float p, float deploymentPercentage) {
    const CharacterCamera& b = *backing_;
    const float z = math::lerp(b.cameraZInFullDeployment, b.cameraZInFrontLayer, deploymentPercentage);
    t_.setLocalPosition({position, z});
    const Vector3 w = camera()->viewportToWorldPoint({0.5f, 1 - p, z});
    t_.setLocalPosition({w.xy(), z});
    positionSmoothing.state = t_.localPosition();
    framing_ = framingGoal_ = framingVelocity_ = Vector2::zero;
    followedBefore_ = None;
    sinceSearch_ = math::infinity;
}

Vector3 CharacterCamera::Init::viewportToWorldPoint(Vector2 viewport) const {
    return camera()->viewportToWorldPoint({viewport, -camera()->transform().position().z});
}

Vector2 CharacterCamera::Init::clamp(Vector2 value, Vector2 max) {
    return {math::clamp(value.x, -max.x, max.x), math::clamp(value.y, -max.y, max.y)};
}

Color CharacterCamera::Init::tweenColorAlpha(Color color, float target, float alphaAt1, float speed) {
    color.a = math::moveTowards(color.a, target * alphaAt1, speed * Time::deltaTime());
    return color;
}

void CharacterCamera::Init::setTintAlpha(bool isOnlyInBack) {
    if (!backing_->backCameraTint) return;
    SpriteRenderer& tint = *backing_->backCameraTint;
    tint.color = tweenColorAlpha(tint.color, isOnlyInBack ? 1.f : 0.f, fullTintAlpha_, backing_->tintMoveTowardsSpeed);
}

void CharacterCamera::Init::drawSquare(Vector3 position, float size, Color color, float duration) {
    const Vector3 a = position + Vector3(-size, -size, 0), b = position + Vector3(size, -size, 0),
                  c = position + Vector3(size, size, 0), d = position + Vector3(-size, size, 0);
    Debug::drawLine(a, b, color, duration);
    Debug::drawLine(b, c, color, duration);
    Debug::drawLine(c, d, color, duration);
    Debug::drawLine(d, a, color, duration);
}

} // namespace game
