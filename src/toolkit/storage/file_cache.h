#pragma once

#include "core/binary/serializer.h"
#include "reactive/log/log.h"
#include "toolkit/storage/cached_blob.h"

namespace vrk {

/// A whole file. Its folder is not created.
class FileCachedBlob final : public ICachedBlob<Bytes> {
public:
    explicit FileCachedBlob(PathStr path) : path(std::move(path)) {}

    /// A file that `rw` cannot read is deleted, and reads as `defaultValue`.
    template <class A>
    static CachedBlobPtr<A> a(ISerializedRW<A> rw, const PathStr& path, std::type_identity_t<A> defaultValue,
                              ILog& log = Log::d(), LogLevel onDeserializeFailureLogLevel = LogLevel::ERROR) {
        const auto file = std::make_shared<FileCachedBlob>(path);
        const auto read = [=, &log](const Bytes& bytes) {
            const ReadResult<A> result = rw.deserialize(bytes, 0);
            if (result.isRight()) return result.unsafeGetRight().value;
            file->discard(result.unsafeGetLeft(), log, onDeserializeFailureLogLevel);
            return defaultValue;
        };
        return ICachedBlobExts::bimap(file,
                                      BiMapper<Bytes, A>::a(read, [rw](const A& value) { return rw.toBytes(value); }));
    }

    bool cached() const override { return PathStrExts::asFile(path).isSome(); }
    Option<Try<Bytes>> read() const override;
    /// A failure leaves the old contents.
    Try<Unit> store(const Bytes& bytes) const override;
    Try<Unit> clear() const override;
    std::string ToString() const override { return format("{0}[{1}]", "FileCachedBlob", path); }

    const PathStr path;

private:
    void discard(const std::string& error, ILog& log, LogLevel level) const;
};

class FilesystemDataCache final : public ICache<Bytes> {
public:
    using Ptr = std::shared_ptr<const FilesystemDataCache>;

    /// None for a blank path. The folder is neither checked nor created.
    static Option<Ptr> forPath(std::string_view path);
    static Option<Ptr> persistent();
    static Option<Ptr> temporary();

    std::shared_ptr<const FileCachedBlob> fileBlobFor(std::string_view name) const {
        return std::make_shared<FileCachedBlob>(root / name);
    }
    CachedBlobPtr<Bytes> blobFor(std::string_view name) const override { return fileBlobFor(name); }
    /// Those directly in the root.
    Try<std::vector<PathStr>> files() const override;
    /// Creates the subfolder.
    Try<Ptr> scoped(std::string_view scope) const;

    const PathStr root;

private:
    explicit FilesystemDataCache(PathStr root) : root(std::move(root)) {}
};

} // namespace vrk
