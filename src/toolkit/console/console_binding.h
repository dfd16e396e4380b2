#pragma once

#include "platform/engine/text/text.h"
#include "platform/engine/ui/controls/input_field.h"
#include "platform/engine/ui/controls/scroll_view.h"
#include "platform/engine/ui/controls/selectable.h"
#include "toolkit/base.h"
#include "toolkit/console/console_log.h"

namespace vrk {

/// A labelled button of the console, the template of every group and command button.
class ButtonBinding final : public SceneComponent {
public:
    Handle<Button> button;
    Handle<Text> text;
    QEL_FIELDS(required(button), required(text))
};

/// A list of buttons with a filter.
class DebugConsoleListBinding final : public SceneComponent {
public:
    /// A caption that the console leaves as it is.
    Handle<Text> label;
    Handle<InputField> filterInput;
    Handle<Button> clearFilterButton;
    /// The parent of the buttons.
    Handle<SceneNode> holder;
    QEL_FIELDS(label, required(filterInput), required(clearFilterButton), required(holder))
};

/// The root of the console's template, which `DConsole::show` copies.
class DebugConsoleBinding final : public SceneComponent {
public:
    Handle<DebugConsoleListBinding> commandGroups, commands;
    Handle<Text> commandGroupLabel;
    Handle<ButtonBinding> buttonTemplate;
    Handle<Button> closeButton, minimiseButton;
    Handle<DynamicVerticalLayout> dynamicLayout;
    VerticalLayoutLogEntryTemplate logEntry;
    Handle<SceneNode> logPanel;
    QEL_FIELDS(required(commandGroups), required(commands), required(commandGroupLabel), required(buttonTemplate),
               required(closeButton), required(minimiseButton), required(dynamicLayout), logEntry, required(logPanel))

    /// The width of the log list's mask, in the panel's units.
    float lineWidth() const;
};

} // namespace vrk
