#pragma once

#include "reactive/threads/on_main_thread.h"
#include "reactive/trackers/disposable_tracker.h"
#include "reactive/values/rx_val.h"
#include "toolkit/android/proxies.h"

// Faces for advertising objects that live on the Java side. Main thread only.
namespace vrk::android {

class IStandardBanner {
public:
    virtual ~IStandardBanner() = default;

    virtual void setVisibility(bool visible) = 0;
    virtual void load() = 0;
    virtual void destroy() = 0;
    virtual void onPause() = 0;
    virtual void onResume() = 0;
};

class IStandardBannerKnowsState : public virtual IStandardBanner {
public:
    virtual RxVal<bool> hasAd() const = 0;
};

class IStandardInterstitial {
public:
    virtual ~IStandardInterstitial() = default;

    virtual void load() = 0;
    virtual bool ready() const = 0;
    virtual void show() = 0;
};

class IStandardRewarded : public IStandardInterstitial {
public:
    virtual Observable<bool> adWatched() const = 0;
};

/// Follows the application's pauses and its quit until it is destroyed.
class StandardBanner : public virtual IStandardBanner {
public:
    /// A banner that keeps itself alive until `destroy`.
    static std::shared_ptr<StandardBanner> create(JavaObject java);
    explicit StandardBanner(JavaObject java);

    void setVisibility(bool visible) override { java_.call("setVisibility", visible); }
    void load() override { java_.call("load"); }
    void destroy() override;
    void onPause() override { java_.call("onPause"); }
    void onResume() override { java_.call("onResume"); }

private:
    JavaObject java_;
    std::shared_ptr<StandardBanner> self_;
    DisposableTracker dt_;
};

/// Shows the first of several banners that has an ad.
class StandardBannerAggregator final : public IStandardBannerKnowsState {
public:
    using Banner = std::shared_ptr<IStandardBannerKnowsState>;

    explicit StandardBannerAggregator(std::vector<Banner> banners);

    RxVal<bool> hasAd() const override { return hasAd_; }
    /// False when none has an ad. A banner that is already showing is not hidden.
    bool play();
    void close();

    void setVisibility(bool visible) override;
    void load() override { forEach(&IStandardBanner::load); }
    void destroy() override { forEach(&IStandardBanner::destroy); }
    void onPause() override { forEach(&IStandardBanner::onPause); }
    void onResume() override { forEach(&IStandardBanner::onResume); }

private:
    void forEach(void (IStandardBanner::*operation)());

    std::vector<Banner> banners_;
    RxVal<bool> hasAd_;
    Banner active_;
};

class StandardInterstitial : public IStandardInterstitial {
public:
    explicit StandardInterstitial(JavaObject java) : java_(std::move(java)) {}

    void load() override { java_.call("load"); }
    bool ready() const override { return java_.call<bool>("isReady"); }
    void show() override { java_.call("show"); }

private:
    JavaObject java_;
};

/// The base of listeners that Java calls on its own threads.
class BaseAdListener : public JavaProxy {
public:
    using JavaProxy::JavaProxy;

    /// On the main thread, asks `handler` for the action of that moment and, if there is one, runs it with `args`.
    static void invoke(auto handler, auto... args) {
        OnMainThread::run([=] {
            if (const auto action = handler()) action(args...);
        });
    }
};

} // namespace vrk::android
