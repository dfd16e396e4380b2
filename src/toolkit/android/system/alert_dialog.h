#pragma once

#include "toolkit/android/android_activity.h"

namespace vrk::android {

struct AlertDialog : Binding {
    using Binding::Binding;

    /// Cancels the dialog at once, then runs the action on the main thread.
    struct OnClickListener : JavaProxy {
        explicit OnClickListener(std::function<void()> action)
            : JavaProxy("android.content.DialogInterface$OnClickListener",
                        {{"onClick", [action](const JArgs& args) {
                              args.at(0).as<JavaObject>().call("cancel");
                              OnMainThread::run(action);
                              return JValue();
                          }}}) {}
    };

    struct Builder : Binding {
        struct PositiveButton {
            std::string text;
            std::function<void()> onClick;
        };

        explicit Builder(const Activity& activity = AndroidActivity::current())
            : Binding(Droid::jo("android.app.AlertDialog$Builder", activity)) {}

        void setTitle(std::string_view title) const { java().call("setTitle", title); }
        void setMessage(std::string_view message) const { java().call("setMessage", message); }
        void setCancelable(bool cancelable) const { java().call("setCancelable", cancelable); }
        void setPositiveButton(const PositiveButton& button) const {
            java().call("setPositiveButton", button.text, OnClickListener(button.onClick));
        }
        AlertDialog create() const { return AlertDialog(Droid::cjo(java(), "create")); }
    };

    void show() const { java().call("show"); }
};

} // namespace vrk::android
