#pragma once

#include "menus/base.h"
#include "platform/engine/text/text.h"
#include "platform/engine/ui/controls/input_field.h"
#include "platform/engine/ui/controls/selectable.h"
#include "platform/engine/ui/controls/slider.h"
#include "platform/engine/ui/graphics/canvas_group.h"
#include "reactive/values/rx_ref.h"
#include "toolkit/components/pointer_forwarders.h"

// The rows of the settings screen. What each control does is wired by the screen that uses it.
namespace menus {

/// A row that a screen can hide, for controls that do not apply to this build.
class SettingsItem : public SceneComponent {
public:
    RxRef<bool> active{true};
    QEL_FIELDS()

    /// From now until `tracker` ends, the node is active exactly while `active` is.
    void initialize(IDisposableTracker& tracker);
};

class SettingsButton final : public SettingsItem {
public:
    Handle<UIClickForwarder> click;
    QEL_DERIVED_FIELDS(SettingsItem, storedAs(click, "_click"))
};

class SettingsToggle final : public SettingsItem {
public:
    Handle<Toggle> toggle;
    QEL_DERIVED_FIELDS(SettingsItem, storedAs(toggle, "_toggle"))
};

class SettingsSlider final : public SettingsItem {
public:
    Handle<Slider> slider;
    Handle<Text> valueText;
    QEL_DERIVED_FIELDS(SettingsItem, storedAs(slider, "_slider"), storedAs(valueText, "_valueText"))
};

class SettingsSignIn final : public SettingsItem {
public:
    Handle<SceneNode> connected, disconnected;
    Handle<UIClickForwarder> click;
    QEL_DERIVED_FIELDS(SettingsItem, storedAs(connected, "_connected"), storedAs(disconnected, "_disconnected"),
                       storedAs(click, "_click"))

    void setState(bool isConnected) const;
};

class SettingsClaimPromoCode final : public SettingsItem {
public:
    Handle<InputField> inputField;
    Handle<UIClickForwarder> click;
    Handle<CanvasGroup> group;
    QEL_DERIVED_FIELDS(SettingsItem, storedAs(inputField, "_inputField"), storedAs(click, "_click"),
                       storedAs(group, "_group"))
};

class SettingsChangeNickname final : public SettingsItem {
public:
    Handle<InputField> inputField;
    Handle<Text> cost;
    Handle<UIClickForwarder> click;
    Handle<CanvasGroup> group;
    QEL_DERIVED_FIELDS(SettingsItem, storedAs(inputField, "_inputField"), storedAs(cost, "_cost"),
                       storedAs(click, "_click"), storedAs(group, "_group"))
};

} // namespace menus
