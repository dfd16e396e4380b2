/*
 * Separates the description of a load from its running. AssetLoader asks ResourceLoader for an
 * asset, and LoaderMapped passes another loader's result through a function. SingleItemLoader
 * starts a load whenever currentLoader changes, keeps the running operation in request_ and shows
 * the outcome in itemState. Changes of the priority and of the request both lead to applyPriority,
 * so the running operation follows the wanted priority until its item arrives.
 */
#pragma once

#include "reactive/values/rx_val_ops.h"
#include "toolkit/loading/resource_loader.h"

namespace vrk {

template <class A>
class ILoader {
public:
    virtual ~ILoader() = default;

    virtual A loadSync() const = 0;
    virtual Loading<A> loadASync() const = 0;
    virtual std::string ToString() const = 0;
};

template <class A>
using LoaderPtr = std::shared_ptr<const ILoader<A>>;

/// Where a loader's asset lies.
struct IAssetLoader {
    std::string assetName;
    std::string assetRuntimeResourceDirectory;
    PathStr assetEditorResourceDirectory;

    // The runtime path has no extension, the editor path does: an asset named "coin" ends in
    // "coin" here and in "coin.asset" below.
    PathStr assetRuntimeResourcePath() const { return PathStr(assetRuntimeResourceDirectory) / assetName; }
    PathStr assetEditorResourcePath() const { return assetEditorResourceDirectory / format("{0}.asset", assetName); }
};

template <class A>
class AssetLoader final : public ILoader<Handle<A>>, public IAssetLoader {
public:
    AssetLoader(std::string name, std::string runtimeDirectory, PathStr editorDirectory)
        : IAssetLoader{std::move(name), std::move(runtimeDirectory), std::move(editorDirectory)} {}

    /// Throws when the asset is missing.
    Handle<A> loadSync() const override { return ResourceLoader::load<A>(assetRuntimeResourcePath()).rightOrThrow(); }
    /// Logs a missing asset, and then never completes.
    Loading<Handle<A>> loadASync() const override {
        const auto [request, future] = ResourceLoader::loadAsync<A>(assetRuntimeResourcePath());
        // Needs flatMap: a missing asset has to turn into a future that stays open, which a plain
        // map over the result could not give.
        return {request, future.flatMap([](const Loaded<A>& loaded) {
                    if (loaded.isRight()) return Future<>::successful(loaded.unsafeGetRight());
                    Log::d().error(loaded.unsafeGetLeft().toLogEntry());
                    return Future<Handle<A>>::unfulfilled();
                })};
    }
    std::string ToString() const override {
        return format("{0}({1} @ {2})", "AssetLoader", typeid(A), assetEditorResourcePath());
    }
};

template <class A, class B>
class LoaderMapped : public ILoader<B> {
public:
    using Mapper = Delegate<B(const A&)>;

    LoaderMapped(LoaderPtr<A> loader, Mapper mapper) : loader_(std::move(loader)), mapper_(std::move(mapper)) {}

    // The mapper runs anew on every call, as nothing is cached here.
    B loadSync() const override { return mapper_(loader_->loadSync()); }
    Loading<B> loadASync() const override {
        const auto [request, future] = loader_->loadASync();
        // The request is passed on untouched, so progress and priority act on the underlying load,
        // and the mapper runs once that has delivered.
        return {request, future.map(mapper_)};
    }

    std::string ToString() const override {
        return format("LoaderMapped(loader: {0}, mapper: {1})", *loader_, mapper_);
    }
    // The loaders are compared as shared pointers: two separate loaders of the same asset are not
    // equal.
    bool operator==(const LoaderMapped& other) const { return loader_ == other.loader_ && mapper_ == other.mapper_; }
    std::int32_t GetHashCode() const { return combineHash(hashOf(loader_), hashOf(mapper_)); }

private:
    LoaderPtr<A> loader_;
    Mapper mapper_;
};

template <class A, class B>
class AssetLoaderMapped final : public LoaderMapped<A, B>, public IAssetLoader {
public:
    // Takes the loader by its concrete type, since the asset's location is copied out of it. A
    // LoaderPtr does not offer that base.
    AssetLoaderMapped(const auto& loader, typename LoaderMapped<A, B>::Mapper mapper)
        : LoaderMapped<A, B>(loader, std::move(mapper)), IAssetLoader(*loader) {}
};

namespace LoaderExts {

/// The result of mapping an asset's loader still says where the asset lies.
template <class Loader, class F>
auto map(const std::shared_ptr<Loader>& loader, F mapper) {
    using A = decltype(loader->loadSync());
    using B = std::decay_t<std::invoke_result_t<F, const A&>>;
    using Mapped =
        std::conditional_t<std::derived_from<Loader, IAssetLoader>, AssetLoaderMapped<A, B>, LoaderMapped<A, B>>;
    // The choice rests on the static type: an AssetLoader passed as a LoaderPtr becomes a plain
    // LoaderMapped and no longer tells its location. Mapping an AssetLoaderMapped again keeps it.
    return std::make_shared<Mapped>(loader, std::move(mapper));
}

} // namespace LoaderExts

enum class LoadPriority : std::uint8_t { Low, High };

struct IsLoading {
    /// False when there is no loader.
    bool value = false;

    QEL_RECORD(IsLoading, value)
};

/// Loads the item of whichever loader is current. A load that is no longer wanted goes on at the lowest priority.
template <class A>
class SingleItemLoader final : public IDisposable<> {
    using Request = Option<AsyncOperationPtr>;

    // Has to stay above itemState, whose initialiser captures it; members are initialised in the
    // order of their declaration.
    RxRef<Request> request_;

public:
    using State = Either<IsLoading, A>;
    static constexpr int PRIORITY_OFF = 0, PRIORITY_LOW = 1, PRIORITY_HIGH = 2;

    const RxRef<Option<LoaderPtr<A>>> currentLoader;
    const RxRef<LoadPriority> priority{LoadPriority::High};
    const RxVal<State> itemState = currentLoader.flatMap(
        [request = request_](const Option<LoaderPtr<A>>& loader) { return startLoading(loader, request); });

    SingleItemLoader() {
        // Once the item is there its request is let go, so later changes of priority no longer
        // touch a finished operation.
        itemState.subscribe(tracker_, [this](const State& state) {
            if (state.isRight()) discardPreviousRequest(request_);
        });
        priority.subscribe(tracker_, [this] { applyPriority(); });
        // Covers a request that starts after the priority was last set.
        request_.subscribe(tracker_, [this] { applyPriority(); });
    }

    void Dispose() override { tracker_.Dispose(); }

private:
    static RxVal<State> startLoading(const Option<LoaderPtr<A>>& loader, const RxRef<Request>& request) {
        // Comes before the check for a loader, so that clearing the loader also demotes the load
        // still running.
        discardPreviousRequest(request);
        if (!loader) return RxVal<>::a(State::Left({false}));
        const auto [operation, future] = loader.get()->loadASync();
        request.setValue(some(operation));
        return FutureExts::toRxVal(future, State::Left({true}), [](const A& item) { return State::Right(item); });
    }

    static void discardPreviousRequest(const RxRef<Request>& request) {
        // The priority is lowered first, as the operation is out of reach once the request is
        // None.
        if (request.value()) request.value().get()->setPriority(PRIORITY_OFF);
        request.setValue(None);
    }

    void applyPriority() const {
        if (request_.value())
            request_.value().get()->setPriority(priority.value() == LoadPriority::High ? PRIORITY_HIGH : PRIORITY_LOW);
    }

    DisposableTracker tracker_;
};

} // namespace vrk
