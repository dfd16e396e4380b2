/*
 * Reads the math types from asset nodes, each of which may be written in several shapes. Most
 * readers branch on whether the node is a scalar, and fixed-length lists go through `readNumbers`,
 * which checks the length before it writes. Curves and gradients build key lists in time order, as
 * their `evaluate` methods need.
 */
#include <algorithm>

#include "core/fields/codecs.h"
#include "core/math/curve.h"
#include "core/math/quaternion.h"
#include "core/math/rect.h"

namespace qel::lib {
namespace {

using asset_scalars::readFloat;

/// Fills the first `required` targets or more from a list; the others keep their values.
void readNumbers(const AssetNode& node, size_t required, std::initializer_list<float*> targets, std::string_view form) {
    // The upper bound matters as much as the lower: the loop below writes through one target per
    // item.
    if (!node.isList() || node.items().size() < required || node.items().size() > targets.size()) {
        node.failExpected(form);
    }
    auto target = targets.begin();
    for (const auto& item : node.items()) **target++ = readFloat(item);
}

} // namespace

void Vector2::readField(const AssetNode& node, const FieldContext&) {
    if (!node.isScalar()) return readNumbers(node, 2, {&x, &y}, "[x, y]");
    *this = one * readFloat(node);
}

void Vector3::readField(const AssetNode& node, const FieldContext&) {
    // With two numbers z keeps the value it had before the read.
    if (!node.isScalar()) return readNumbers(node, 2, {&x, &y, &z}, "[x, y] or [x, y, z]");
    *this = one * readFloat(node);
}

void Vector4::readField(const AssetNode& node, const FieldContext&) {
    if (!node.isScalar()) return readNumbers(node, 4, {&x, &y, &z, &w}, "a list of four numbers");
    *this = one * readFloat(node);
}

// A lone number is a turn about z in degrees; other shapes are read as a `Vector3` of Euler
// angles.
void Quaternion::readField(const AssetNode& node, const FieldContext&) {
    *this = euler(node.isScalar() ? Vector3(0, 0, readFloat(node)) : readAsset<Vector3>(node));
}

// There is no scalar form: `readNumbers` rejects a node that is not a list.
void Rect::readField(const AssetNode& node, const FieldContext&) {
    readNumbers(node, 4, {&x, &y, &width, &height}, "[x, y, width, height]");
}

void Color::readField(const AssetNode& node, const FieldContext&) {
    constexpr std::string_view form = "a colour such as ff8800, white or [1, 0.5, 0] (an unquoted # starts a comment)";
    // Set before parsing so that a list of three channels comes out opaque; a fourth number
    // overwrites it.
    a = 1;
    if (!node.isScalar()) return readNumbers(node, 3, {&r, &g, &b, &a}, form);
    // Tried as written first, for names and quoted "#" forms, then with "#" in front: ff8800
    // succeeds on the second try.
    if (!tryParseHtmlColor(node.scalar(), *this) && !tryParseHtmlColor("#" + node.scalar(), *this)) {
        node.failExpected(form);
    }
}

// List channels are therefore 0..1 here as well, not bytes: 0.5 becomes 128.
void Color32::readField(const AssetNode& node, const FieldContext&) { *this = readAsset<Color>(node); }

void AnimationCurve::readField(const AssetNode& node, const FieldContext&) {
    if (node.isScalar()) {
        *this = constant(readFloat(node));
        return;
    }
    const auto items = node.items();
    std::vector<Vector2> points(items.size()), slopes(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        readNumbers(items[i], 2, {&points[i].x, &points[i].y, &slopes[i].x, &slopes[i].y}, "[time, value, slopes...]");
        // Equal times pass, and make a jump in the curve.
        if (i > 0 && points[i].x < points[i - 1].x) items[i].fail("the keys must be in time order");
    }
    *this = polyline(points);
    // Runs after `polyline`, which has given each key straight-line tangents; keys with their own
    // slopes now replace them. [1, 5, 2] sets both sides to 2, while [1, 5, 2, -2] arrives with
    // slope 2 and leaves with -2.
    for (size_t i = 0; i < items.size(); ++i) {
        const size_t numbers = items[i].items().size();
        if (numbers == 2) continue;
        keys[i].inTangent = slopes[i].x;
        keys[i].outTangent = numbers == 3 ? slopes[i].x : slopes[i].y;
    }
}

void Gradient::readField(const AssetNode& node, const FieldContext&) {
    // The branches below append, so earlier keys must go first.
    keys.clear();
    if (node.isScalar()) {
        keys.push_back({0, readAsset<Color>(node)});
    } else if (node.isList()) {
        // Five colours give a spacing of 1/4 and times 0, 0.25, 0.5, 0.75 and 1. The lower limit
        // of 1 keeps a single colour from dividing by zero.
        const float spacing = 1 / std::max(1.f, static_cast<float>(node.items().size()) - 1);
        for (const auto& item : node.items()) keys.push_back({spacing * keys.size(), readAsset<Color>(item)});
    } else {
        for (const auto& entry : node.entries()) keys.push_back({readFloat(entry.key), readAsset<Color>(entry.value)});
        // Map entries may be written in any order, but `evaluate` searches by time. Entries with
        // equal times keep their written order.
        std::ranges::stable_sort(keys, {}, &GradientKey::time);
    }
}

} // namespace qel::lib
