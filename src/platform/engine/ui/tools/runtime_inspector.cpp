/*
 * Writes the active scene's node tree as marked-up text into one label and its node count into
 * another. `start` fills both at once; after that `update` counts real time down to the next
 * `refresh`, which the button also calls. Each refresh walks the scene afresh, so no node is held
 * in between.
 */
#include "platform/engine/ui/tools/runtime_inspector.h"

#include "platform/engine/loop/time.h"
#include "platform/engine/scene/scene.h"

namespace kestrum {
namespace {

/// The colour of a node that a parent keeps inactive.
constexpr std::string_view hiddenColor = "#8a90a0";

void describeNode(const SceneNode& node, int depth, std::string& out) {
    out.append(2 * static_cast<std::size_t>(depth), ' ');
    // A node whose own flag is off isn't greyed, even below an inactive parent: its empty box
    // already tells.
    const bool greyed = node.activeSelf() && !node.activeInHierarchy();
    if (greyed) out.append(format("<color={0}>", hiddenColor));
    out.append(node.activeSelf() ? "[x] " : "[ ] ");
    // A name is shown as it is, whatever marks it holds.
    out.append("<noparse>").append(node.name()).append("</noparse>");
    if (greyed) out.append("</color>");
    out.push_back('\n');
    for (const SceneNode* child : node.childPointers()) describeNode(*child, depth + 1, out);
}

int countNodes(const SceneNode& node) {
    int count = 1;
    for (const SceneNode* child : node.childPointers()) count += countNodes(*child);
    return count;
}

} // namespace

std::string RuntimeInspector::describe(const Scene& scene) {
    std::string out;
    for (const SceneNode* root : scene.rootPointers()) describeNode(*root, 0, out);
    // Drops the break after the last line; a scene without nodes has none, and `pop_back` on an
    // empty string is undefined.
    if (!out.empty()) out.pop_back();
    return out;
}

std::string RuntimeInspector::captionOf(const Scene* scene) {
    if (!scene) return "No active scene";
    int nodes = 0;
    for (const SceneNode* root : scene->rootPointers()) nodes += countNodes(*root);
    const std::string& name = scene->path().empty() ? scene->name() : scene->path();
    return format("{0}: {1} nodes", name, nodes);
}

void RuntimeInspector::refresh() {
    // Set here rather than in `update`, so that a press of the button also starts a full interval.
    untilRefresh_ = refreshSeconds;
    const auto scene = SceneManager::activeScene();
    if (caption) caption->setText(captionOf(scene.get()));
    // Used without a test because the field is declared as required, unlike the caption and the
    // button.
    tree->setText(scene ? describe(*scene) : "");
}

void RuntimeInspector::start() {
    if (refreshButton)
        refreshButton->onClick.add([self = Handle(this)] {
            if (self) self->refresh();
        });
    refresh();
}

void RuntimeInspector::update() {
    // Real time, so that a paused game is still inspected.
    untilRefresh_ -= Time::unscaledDeltaTime();
    if (untilRefresh_ <= 0) refresh();
}

} // namespace kestrum
