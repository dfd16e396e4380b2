/*
 * Loads assets by path, at once or over frames, and turns an empty handle into an ErrorMsg that
 * names the type and the path. The version over frames returns its request at once, while a
 * routine waits for that request and then completes the promise behind the future.
 * ResourceReference goes through the same functions and then swaps the loaded reference for the
 * asset it points at.
 */
#pragma once

#include "platform/engine/content/resources.h"
#include "reactive/futures/future_exts.h"
#include "reactive/log/error_msg.h"
#include "toolkit/async/async.h"
#include "toolkit/async/async_operation.h"
#include "toolkit/storage/path_str.h"

namespace vrk {

/// The request, for its progress and priority, and its outcome.
template <class A>
using Loading = Tpl<AsyncOperationPtr, Future<A>>;

template <class A>
using Loaded = Either<ErrorMsg, Handle<A>>;

namespace ResourceLoader {

template <class A>
ErrorMsg notFound(std::string_view path) {
    return ErrorMsg(format("Resource of type {0} not found at: {1}", typeid(A), path));
}

template <class A>
Loaded<A> orNotFound(Handle<A> asset, std::string_view path) {
    return asset ? Loaded<A>::Right(asset) : Loaded<A>::Left(notFound<A>(path));
}

template <class A>
Loaded<A> load(const PathStr& loadPath) {
    return orNotFound(Resources::load<A>(loadPath.kestrumPath()), loadPath.kestrumPath());
}

// Takes its arguments by value, because a coroutine outlives the call that starts it and
// references could dangle.
template <class A>
Routine waitForLoadFrameRoutine(std::shared_ptr<IResourceRequest> request, Promise<Loaded<A>> whenDone,
                                std::string path) {
    // The asset is read only after this wait, when the request has finished.
    co_yield request->yieldInstruction();
    whenDone.complete(orNotFound(request->asset().template as<A>(), path));
}

template <class A>
Loading<Loaded<A>> loadAsync(const PathStr& loadPath) {
    // Shared by the caller and the routine, so the progress a caller sees is that of the very load
    // that completes the future.
    const auto request = std::make_shared<WrappedResourceRequest>(Resources::loadAsync<A>(loadPath));
    return {request, Future<Loaded<A>>::async([&](const Promise<Loaded<A>>& promise) {
                ASync::StartFrameRoutine(waitForLoadFrameRoutine<A>(request, promise, loadPath));
            })};
}

/// The future of a failed load never completes.
template <class A>
Loading<Handle<A>> loadAsyncIgnoreErrors(const PathStr& loadPath, bool logOnError = true) {
    const auto [request, future] = loadAsync<A>(loadPath);
    return {request, FutureExts::dropError(future, logOnError)};
}

} // namespace ResourceLoader

/// An asset that only points at another, which it lets be loaded by path. Loading through it unloads it again.
template <class A>
class ResourceReference final : public Asset {
public:
    Handle<A> _reference;
    QEL_FIELDS(_reference)

    static Handle<A> getReferenceFromResource(Handle<ResourceReference> resourceReference) {
        // Copied out before the unload, after which the reference's own field must not be read.
        const Handle<A> reference = resourceReference->_reference;
        Resources::unload(resourceReference);
        return reference;
    }

    static Loaded<A> load(const PathStr& loadPath) { return follow(ResourceLoader::load<ResourceReference>(loadPath)); }

    static Loading<Loaded<A>> loadAsync(const PathStr& loadPath) {
        const auto [request, future] = ResourceLoader::loadAsync<ResourceReference>(loadPath);
        return {request, future.map(follow)};
    }

    static Loading<Handle<A>> loadAsyncIgnoreErrors(const PathStr& loadPath, bool logOnError = true) {
        const auto [request, future] = loadAsync(loadPath);
        return {request, FutureExts::dropError(future, logOnError)};
    }

private:
    // A failure passes through unchanged, so its message names the ResourceReference type and not
    // the asset behind it.
    static Loaded<A> follow(const Loaded<ResourceReference>& loaded) {
        return loaded.mapRight(getReferenceFromResource);
    }
};

} // namespace vrk
