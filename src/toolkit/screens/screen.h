#pragma once

#include <algorithm>
#include <memory>

#include "core/lifetime/disposable_interface.h"
#include "platform/engine/scene/node.h"
#include "reactive/log/log.h"
#include "reactive/streams/subject.h"
#include "reactive/values/rx_ref.h"
#include "toolkit/screens/associated_scene.h"

// The screens that the history stack and the screen controller move between. All of it runs on the main thread.
namespace vrk {

template <class ScreenType = void>
class IScreen;

/// A screen of any type.
template <>
class IScreen<void> {
public:
    virtual ~IScreen() = default;

    /// For the owner's UI; navigation does not read it.
    virtual bool backButtonEnabled() const = 0;
    /// The name for analytics and logs.
    virtual std::string baseScreenName() const = 0;
    /// Added to that name; may be empty.
    virtual std::string nameSuffix() const = 0;
    /// Holds the screen's UI; the controller activates it whenever the screen becomes current.
    virtual Handle<SceneNode> sceneNode() const = 0;
    /// For the owner's UI: whether the shared background goes under the screen.
    virtual bool useBackground() const = 0;
    /// Offered each back click first; true when the screen consumed it.
    virtual bool handleBack() = 0;
    virtual void onLeave() = 0;
    virtual void onEnter() = 0;
    /// For the owner: whether the screen's events are held back.
    virtual RxVal<bool> blockScreenEvents() const = 0;
    /// Emits each time the screen is entered.
    virtual Observable<Unit> onBecomeActiveObs() const = 0;
    virtual Option<std::shared_ptr<IScreenAssociatedScene>> associatedScene() const = 0;
    /// Extra data for the owner's analytics.
    virtual Option<std::string> analyticsAdditionalData() const = 0;
    /// Asked every frame: back was pressed in this frame.
    virtual bool backWasPressed() const = 0;

    virtual std::string ToString() const = 0;
};

/// A screen that names its kind.
template <class ScreenType>
class IScreen : public virtual IScreen<> {
public:
    virtual ScreenType screenType() const = 0;
    /// Whether this screen stays in the history under `next`, the screen about to be shown.
    virtual bool recordInHistory(const IScreen<ScreenType>& next) const = 0;
};

template <class ScreenType = void>
class IUsableScreen;

/// A screen that a history can hold: it is disposed when it leaves the history.
template <>
class IUsableScreen<void> : public virtual IScreen<>, public IDisposable<> {};

template <class ScreenType>
class IUsableScreen : public IUsableScreen<>, public virtual IScreen<ScreenType> {};

namespace IScreenExts {

/// The base name, then a blank and the suffix when there is one.
std::string analyticsScreenName(const IScreen<>& screen);

template <class ScreenType>
bool isScreenNameInList(const IScreen<ScreenType>& screen, std::span<const ScreenType> types) {
    return std::find(types.begin(), types.end(), screen.screenType()) != types.end();
}

} // namespace IScreenExts

namespace detail {
/// A blank between a lower-case and an upper-case ASCII letter that follows it: "MainScreen" is "Main Screen".
std::string spaceOutCamelCase(std::string_view text);
bool escapeWentDown();
} // namespace detail

/// The base of menu screens; each concrete one supplies its node and, when it goes into a history, its disposal.
template <class ScreenType>
class DefaultScreen : public virtual IScreen<ScreenType> {
public:
    /// The screen type's text with a blank between each lower-case letter and an upper-case one after it.
    static std::string computeBaseScreenName(const ScreenType& screenType) {
        return detail::spaceOutCamelCase(toText(screenType));
    }

    ScreenType screenType() const final { return screenType_; }
    std::string nameSuffix() const final { return nameSuffix_; }
    std::string baseScreenName() const final { return baseScreenName_; }
    RxVal<bool> blockScreenEvents() const final { return blockScreenEvents_; }
    Observable<Unit> onBecomeActiveObs() const final { return onBecomeActive_; }

    Option<std::shared_ptr<IScreenAssociatedScene>> associatedScene() const override { return associatedScene_; }
    Option<std::string> analyticsAdditionalData() const override { return analyticsAdditionalData_; }
    bool backWasPressed() const override { return detail::escapeWentDown(); }
    bool backButtonEnabled() const override { return true; }
    bool useBackground() const override { return true; }
    bool recordInHistory(const IScreen<ScreenType>&) const override { return true; }
    bool handleBack() override { return false; }
    void onEnter() override { onBecomeActive_.push(); }
    virtual void disable() { sceneNode()->setActive(false); }
    void onLeave() override { disable(); }

    using IScreen<ScreenType>::sceneNode;

    std::string ToString() const override {
        return format("{0}[{1}]", "DefaultScreen", IScreenExts::analyticsScreenName(*this));
    }

protected:
    /// No suffix is the empty one.
    explicit DefaultScreen(ScreenType screenType, Option<std::string> nameSuffix = None)
        : screenType_(std::move(screenType)),
          nameSuffix_(nameSuffix.getOrElse(std::string())),
          baseScreenName_(computeBaseScreenName(screenType_)) {}

    RxRef<bool> blockScreenEvents_{false};
    Option<std::shared_ptr<IScreenAssociatedScene>> associatedScene_;
    Option<std::string> analyticsAdditionalData_;

private:
    ScreenType screenType_;
    std::string nameSuffix_;
    std::string baseScreenName_;
    Subject<Unit> onBecomeActive_;
};

/// Passes everything to another screen, but has its own stream of enterings.
template <class Backing, class ScreenType>
class ForwardedScreen : public virtual IScreen<ScreenType> {
public:
    explicit ForwardedScreen(std::shared_ptr<Backing> backing) : backing(std::move(backing)) {}

    bool backButtonEnabled() const final { return backing->backButtonEnabled(); }
    bool recordInHistory(const IScreen<ScreenType>& next) const final { return backing->recordInHistory(next); }
    Option<std::shared_ptr<IScreenAssociatedScene>> associatedScene() const final { return backing->associatedScene(); }
    Option<std::string> analyticsAdditionalData() const final { return backing->analyticsAdditionalData(); }
    Observable<Unit> onBecomeActiveObs() const final { return onBecomeActive_; }

    std::string baseScreenName() const override { return backing->baseScreenName(); }
    std::string nameSuffix() const override { return backing->nameSuffix(); }
    Handle<SceneNode> sceneNode() const override { return backing->sceneNode(); }
    bool useBackground() const override { return backing->useBackground(); }
    ScreenType screenType() const override { return backing->screenType(); }
    bool handleBack() override { return backing->handleBack(); }
    void onLeave() override { backing->onLeave(); }
    void onEnter() override {
        backing->onEnter();
        onBecomeActive_.push();
    }
    RxVal<bool> blockScreenEvents() const override { return backing->blockScreenEvents(); }
    bool backWasPressed() const override { return backing->backWasPressed(); }
    std::string ToString() const override { return backing->ToString(); }

    const std::shared_ptr<Backing> backing;

private:
    Subject<Unit> onBecomeActive_;
};

} // namespace vrk
