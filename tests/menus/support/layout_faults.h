#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "core/text/format.h"
#include "platform/engine/ui/tools/shown_controls.h"

namespace menus::testing {

/// The window sizes that a layout is checked at: the designed one first, then a phone held upright (shown landscape
/// between bars), 4:3, a smaller 16:9 and 21:9.
inline constexpr std::pair<int, int> windowShapes[]{{1920, 1080}, {720, 1280}, {1024, 768}, {1280, 720}, {2560, 1080}};

/// The paths of the controls, in order.
inline std::vector<std::string> pathsOf(const std::vector<kestrum::ShownControl>& controls) {
    std::vector<std::string> paths;
    for (const auto& control : controls) paths.push_back(control.path);
    return paths;
}

/// What is wrong with a layout of the controls below the node at `under` (a path of names joined by slashes): "A is
/// not shown" for each path of `expected` that is missing, as a control covered by another is, and "A and B" for each
/// two controls whose rectangles overlap, one of them below `under`. A control inside the other, such as a click zone
/// inside its button, is not one.
inline std::vector<std::string> layoutFaults(const std::vector<kestrum::ShownControl>& controls,
                                             const std::string& under, const std::vector<std::string>& expected) {
    const auto below = [](const std::string& path, const std::string& outer) {
        return path.size() > outer.size() && path.starts_with(outer) && path[outer.size()] == '/';
    };
    const auto overlap = [](const kestrum::WindowRect& a, const kestrum::WindowRect& b) {
        return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
    };
    std::vector<std::string> faults;
    const auto paths = pathsOf(controls);
    for (const auto& path : expected) {
        if (std::ranges::find(paths, path) == paths.end()) faults.push_back(path + " is not shown");
    }
    for (std::size_t i = 0; i < controls.size(); ++i) {
        for (std::size_t j = i + 1; j < controls.size(); ++j) {
            const auto &a = controls[i].path, &b = controls[j].path;
            if (!below(a, under) && !below(b, under)) continue;
            if (below(a, b) || below(b, a) || !overlap(controls[i].rect, controls[j].rect)) continue;
            faults.push_back(format("{0} and {1}", a, b));
        }
    }
    return faults;
}

} // namespace menus::testing
