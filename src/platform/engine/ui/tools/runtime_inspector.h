#pragma once

#include "platform/engine/text/text.h"
#include "platform/engine/ui/controls/selectable.h"

namespace kestrum {

class Scene;

/// A developer's look at the running game: the node tree of the active scene, one line a node, with its own active
/// flag. It reads the tree again every `refreshSeconds` of real time and when its button is pressed.
class RuntimeInspector final : public SceneComponent {
public:
    /// The template of the whole window, whose root holds this component.
    static constexpr std::string_view TEMPLATE_PATH = "templates/console/runtime_inspector_template";

    /// Receives the tree.
    Handle<Text> tree;
    /// Receives the scene's name and its number of nodes.
    Handle<Text> caption;
    Handle<Button> refreshButton;
    float refreshSeconds = 0.5f;
    QEL_FIELDS(required(tree), caption, refreshButton, refreshSeconds)

    /// A line a node, depth first in the order of the children: two blanks a level deeper, "[x] " for a node whose
    /// own flag is on and "[ ] " for one whose flag is off, then its name. A node that is inactive through a parent
    /// is greyed.
    static std::string describe(const Scene& scene);
    /// "{name}: {n} nodes", or "No active scene".
    static std::string captionOf(const Scene* scene);

    /// Reads the active scene again.
    void refresh();

private:
    void start() override;
    void update() override;

    float untilRefresh_ = 0;
};

} // namespace kestrum
