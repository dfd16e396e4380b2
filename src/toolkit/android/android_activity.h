#pragma once

#include "reactive/futures/future.h"
#include "reactive/threads/on_main_thread.h"
#include "reactive/threads/sync_other_thread_op.h"
#include "toolkit/android/system/package_manager.h"

namespace vrk::android {

/// A step for another thread that runs `work` there and completes `promise` with its result on the main thread.
template <class A, class Work>
std::function<void()> completeOnMain(const Promise<A>& promise, Work work) {
    // Promises take no lock, so the other thread only moves this one; it never copies or drops it.
    return [held = std::make_shared<Promise<A>>(promise), work]() mutable {
        const Try<A> outcome = Try<Unit>().map([&](Unit) { return work(); });
        OnMainThread::run([held = std::move(held), outcome] {
            if (outcome.isError()) std::rethrow_exception(outcome.unsafeException());
            held->complete(outcome.unsafeGet());
        });
    };
}

/// The activity that the program runs in, found on first use. In the editor there is none, and the wrappers are null.
namespace AndroidActivity {

struct DPI {
    float xDpi = 0;
    float yDpi = 0;

    std::string ToString() const { return format("DPI[xDpi: {0}, yDpi: {1}]", xDpi, yDpi); }
};

const Activity& current();
const Context& appContext();
const PackageManager& packageManager();
const std::string& packageName();

/// After a failure, which is logged, these give 0 and the empty text.
std::int32_t versionCode();
std::string versionName();

/// This application's store page.
std::string rateURL();
Option<std::string> installReferrer();

/// Runs `work` on the system's UI thread. Its result, if it has one, comes as a future on the main thread; if it
/// throws, that future never completes.
template <class Work>
auto runOnUI(Work work) {
    using A = std::invoke_result_t<Work&>;
    if constexpr (std::is_void_v<A>) {
        current().runOnUIThread(std::move(work));
    } else {
        return Future<A>::async(
            [&](const Promise<A>& promise) { current().runOnUIThread(completeOnMain(promise, std::move(work))); });
    }
}

} // namespace AndroidActivity

namespace AndroidUIThreadExecutor {

/// Runs `code` and reports its outcome, both on the UI thread.
template <class A>
OtherThreadExecutor<A> a(std::function<A()> code) {
    return [code](auto onSuccess, auto onError) {
        AndroidActivity::runOnUI([=] {
            const Try<A> outcome = Try<Unit>().map([&](Unit) { return code(); });
            outcome.toEither().voidFold(onError, onSuccess);
        });
    };
}

} // namespace AndroidUIThreadExecutor

namespace AndroidActivity {

/// Waits for `work` on the UI thread and passes on its result or exception. After a second the result is the default.
template <class Work>
auto runOnUIBlocking(Work work) {
    using A = std::invoke_result_t<Work&>;
    if constexpr (std::is_void_v<A>) {
        runOnUIBlocking([work] { return work(), Unit(); });
    } else {
        return SyncOtherThreadOp<A>::a(AndroidUIThreadExecutor::a<A>(std::move(work))).execute();
    }
}

} // namespace AndroidActivity

namespace AndroidView {

/// Whether the bar was hidden; always false off Android.
Future<bool> hideNavigationBar(bool stableLayout);

} // namespace AndroidView

namespace AndroidDevice {

/// Asks the window for a clock that the device can keep up without overheating (on) or for its highest (off), on the
/// UI thread. Nothing off Android; a failure is logged.
void setSustainedPerformanceMode(bool enabled);

} // namespace AndroidDevice

namespace Droid {

bool hasSystemFeature(std::string_view feature);
bool hasTouchscreen();

} // namespace Droid
} // namespace vrk::android
