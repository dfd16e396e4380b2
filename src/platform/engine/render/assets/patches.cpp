/*
 * Finds which parts of a picture can be drawn as plain colour gradients and which need the
 * texture. The picture is cut into nine cells at the inner edges, and `Splitter` halves each cell
 * until a part fits a plane of colour or is too small to split. `joinTextured` then merges
 * textured neighbours within a cell, which relies on `takePatches` having put the textured patches
 * in front.
 */
#include "platform/engine/render/assets/patches.h"

#include <algorithm>
#include <array>

namespace kestrum {
namespace {

/// Smaller patches would cost more in triangles than they save in pixels.
constexpr int smallestSplitSide = 32;
/// A little more than the rounding of a rasterised gradient.
constexpr float tolerance = 2.5f / 255;

bool isClose(Color a, Color b) {
    const auto error = a - b;
    return std::max({std::abs(error.r), std::abs(error.g), std::abs(error.b), std::abs(error.a)}) <= tolerance;
}

class Splitter {
public:
    explicit Splitter(const Bitmap& picture) : picture_(picture), size_(picture.width, picture.height) {}

    /// True when the whole area became one textured patch.
    bool split(PixelRect area) {
        if (area.isEmpty()) return false;
        Patch patch{Vector2(area.x, area.y) / size_, Vector2(area.x + area.width, area.y + area.height) / size_};
        if (fitPlane(area, patch)) {
            // A clear area saves pixels too, so it counts although no patch is kept for it.
            savesAnything_ = true;
            if (patch.colorAt((patch.min + patch.max) / 2).a > 0) patches_.push_back(patch);
            return false;
        }
        // A small area, or one whose halves both stayed textured whole, becomes one patch;
        // otherwise the patches of its halves stand.
        if (std::max(area.width, area.height) > smallestSplitSide && !splitInTwo(area)) return false;
        patches_.push_back(patch);
        return true;
    }

    std::vector<Patch> takePatches() {
        if (!savesAnything_) return {};
        std::ranges::stable_partition(patches_, [](const Patch& patch) { return !patch.isSmooth; });
        return std::move(patches_);
    }

private:
    /// Takes both halves back when neither has anything to spare.
    bool splitInTwo(PixelRect area) {
        auto first = area, second = area;
        if (area.width >= area.height) {
            // `first.width` is halved before it is added, so a width of 33 splits into 16 and 17
            // without a gap.
            second.x += first.width /= 2;
            second.width -= first.width;
        } else {
            second.y += first.height /= 2;
            second.height -= first.height;
        }
        const bool firstIsTextured = split(first);
        // `split(second)` comes first in the test so that it runs whatever the first half
        // answered. When both are true, the last two patches are exactly these halves, and the
        // caller replaces them with one.
        if (!split(second) || !firstIsTextured) return false;
        patches_.resize(patches_.size() - 2);
        return true;
    }

    Color colorAt(int x, int y) const {
        constexpr float unit = 1 / 255.f;
        const auto [r, g, b, a] = picture_.at(x, y);
        // Premultiplied, so the colour stored under a clear pixel cannot spoil a fit.
        return Color(r * unit, g * unit, b * unit) * (a * unit);
    }

    bool fitPlane(PixelRect area, Patch& patch) const {
        // Filtering reaches one pixel further.
        area = PixelRect{area.x - 1, area.y - 1, area.width + 2, area.height + 2}.intersection(
            {0, 0, picture_.width, picture_.height});
        const auto corner = colorAt(area.x, area.y);
        // Three corners fix the plane, and the loop below tests every pixel against it. In an area
        // one pixel wide the difference is zero, and the 1 avoids dividing by zero.
        const auto perX = (colorAt(area.x + area.width - 1, area.y) - corner) * (1.f / std::max(area.width - 1, 1));
        const auto perY = (colorAt(area.x, area.y + area.height - 1) - corner) * (1.f / std::max(area.height - 1, 1));
        for (int y = 0; y < area.height; ++y) {
            const auto rowStart = corner + perY * y;
            for (int x = 0; x < area.width; ++x) {
                if (!isClose(colorAt(area.x + x, area.y + y), rowStart + perX * x)) return false;
            }
        }
        patch.isSmooth = true;
        // A pixel's colour belongs to its centre, hence the half. With 0.2 at pixel 10 and a slope
        // of 0.01 in a picture 100 wide, `base` is 0.095 and `perU` 1, which gives 0.2 again at u
        // = 0.105.
        patch.base = corner - perX * (area.x + 0.5f) - perY * (area.y + 0.5f);
        patch.perU = perX * size_.x;
        patch.perV = perY * size_.y;
        return true;
    }

    const Bitmap& picture_;
    Vector2 size_;
    std::vector<Patch> patches_;
    bool savesAnything_ = false;
};

/// Joins textured patches that share a whole side, unless that side lies on one of the cuts: each patch costs the
/// driver two triangles wherever it is drawn, and a textured pixel costs the same in a large patch as in a small one.
/// The cuts are the picture's own 0..1 at which its inner edges lie.
void joinTextured(std::vector<Patch>& patches, const std::array<float, 2>& cutsX, const std::array<float, 2>& cutsY) {
    const auto firstSmooth = std::ranges::find_if(patches, [](const Patch& patch) { return patch.isSmooth; });
    auto textured = static_cast<size_t>(firstSmooth - patches.begin());
    const auto isCut = [](float at, const std::array<float, 2>& cuts) { return at == cuts[0] || at == cuts[1]; };
    for (bool joined = true; joined;) {
        joined = false;
        for (size_t i = 0; i < textured && !joined; ++i) {
            for (size_t j = i + 1; j < textured && !joined; ++j) {
                auto &a = patches[i], &b = patches[j];
                // Neighbours get a shared side from the same pixel number and picture size, so
                // exact comparison works.
                const bool sameRows = a.min.y == b.min.y && a.max.y == b.max.y;
                const bool sameColumns = a.min.x == b.min.x && a.max.x == b.max.x;
                const bool besideX = sameRows && (a.max.x == b.min.x || b.max.x == a.min.x) &&
                                     !isCut(a.max.x == b.min.x ? a.max.x : a.min.x, cutsX);
                const bool besideY = sameColumns && (a.max.y == b.min.y || b.max.y == a.min.y) &&
                                     !isCut(a.max.y == b.min.y ? a.max.y : a.min.y, cutsY);
                if (!besideX && !besideY) continue;
                a.min = Vector2::min(a.min, b.min);
                a.max = Vector2::max(a.max, b.max);
                // `j` lies above `i`, so `a` keeps its place. The scan then starts over, because
                // the grown patch may match one already passed.
                patches.erase(patches.begin() + static_cast<std::ptrdiff_t>(j));
                --textured;
                joined = true;
            }
        }
    }
}

} // namespace

std::vector<Patch> findPatches(const Bitmap& picture, Vector4 inner) {
    const auto cuts = [](float low, float high, int size) {
        // Rounding outwards gives a partly covered pixel to the middle cell: 0.105 to 0.895 of 100
        // pixels cuts at 10 and 90. The clamps keep the cuts in order, so a cell can be empty but
        // not negative.
        const int first = std::clamp(math::floorToInt(low * size), 0, size);
        return std::array{0, first, std::clamp(math::ceilToInt(high * size), first, size), size};
    };
    const auto xs = cuts(inner.x, inner.z, picture.width), ys = cuts(inner.y, inner.w, picture.height);
    Splitter splitter(picture);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            splitter.split({xs[column], ys[row], xs[column + 1] - xs[column], ys[row + 1] - ys[row]});
        }
    }
    auto patches = splitter.takePatches();
    const auto inside = [](const std::array<int, 4>& cuts, int size) {
        return std::array{static_cast<float>(cuts[1]) / static_cast<float>(size),
                          static_cast<float>(cuts[2]) / static_cast<float>(size)};
    };
    joinTextured(patches, inside(xs, picture.width), inside(ys, picture.height));
    return patches;
}

} // namespace kestrum
