/*
 * Keeps each blob as a whole file and each cache as a folder. File errors are thrown inside
 * `F::doTry`, which turns them into failed results for the caller. Writing goes through a draft
 * file that replaces the target by a rename, so readers of the target do not see a half-written
 * draft.
 */
#include "toolkit/storage/file_cache.h"

#include <filesystem>
#include <fstream>

#include "core/functional/f.h"
#include "core/text/utf8.h"
#include "platform/engine/system/application.h"
#include "reactive/log/get_or_log.h"

namespace vrk {

namespace fs = std::filesystem;

namespace {

// Reads `errno`, so call it right after the failed operation, before another call can change it.
[[noreturn]] void failOn(const char* action, const std::string& file) {
    throw fs::filesystem_error(action, file, std::error_code(errno, std::generic_category()));
}

} // namespace

Option<Try<Bytes>> FileCachedBlob::read() const {
    if (!cached()) return None;
    return some(F::doTry([&] {
        Bytes bytes(fs::file_size(path.path()));
        std::ifstream file(path.path(), std::ios::binary);
        if (!file.read(reinterpret_cast<char*>(bytes.data()), std::ssize(bytes))) failOn("cannot read", path);
        return bytes;
    }));
}

Try<Unit> FileCachedBlob::store(const Bytes& bytes) const {
    // Beside the target, so the rename stays within one folder.
    const std::string draft = path.path() + ".new";
    const Try<Unit> result = F::doTry([&] {
        std::ofstream file(draft, std::ios::binary);
        // The flush brings buffered write errors out here, before the rename can replace the old
        // contents.
        if (!file.write(reinterpret_cast<const char*>(bytes.data()), std::ssize(bytes)).flush())
            failOn("cannot write", path);
        fs::rename(draft, path.path());
        return Unit();
    });
    std::error_code ignored;
    // Cleans up after a failed write or rename. The error code overload keeps a failed removal
    // from throwing and hiding the first error.
    if (result.isError()) fs::remove(draft, ignored);
    return result;
}

Try<Unit> FileCachedBlob::clear() const {
    return F::doTry([&] {
        // Removing a missing file is no error, so this check is what makes a missing folder fail.
        // The path is made absolute first because a bare file name has an empty parent.
        if (!PathStrExts::asDirectory(path.toAbsolute().dirname()))
            fail<DirectoryNotFoundException>("Could not find the folder of {0}", path);
        fs::remove(path.path());
        return Unit();
    });
}

void FileCachedBlob::discard(const std::string& error, ILog& log, LogLevel level) const {
    if (log.willLog(level))
        log.log(level,
                format("Can't deserialize {0} because of {1}, deleting and returning default value.", path, error));
    // A failed deletion is only logged, so the reader still gets its default value.
    std::ignore = getOrLog(clear(), format("Couldn't clear file: '{0}'", path), {}, log);
}

Option<FilesystemDataCache::Ptr> FilesystemDataCache::forPath(std::string_view path) {
    const std::string trimmed(utf8::trim(path));
    return trimmed.empty() ? None : some(Ptr(new FilesystemDataCache(PathStr(trimmed))));
}

Option<FilesystemDataCache::Ptr> FilesystemDataCache::persistent() {
    return forPath(Application::persistentDataPath());
}

Option<FilesystemDataCache::Ptr> FilesystemDataCache::temporary() { return forPath(Application::temporaryCachePath()); }

Try<std::vector<PathStr>> FilesystemDataCache::files() const {
    return F::doTry([&] {
        std::vector<PathStr> found;
        for (const auto& entry : fs::directory_iterator(root.path()))
            if (entry.is_regular_file()) found.emplace_back(entry.path().string());
        return found;
    });
}

Try<FilesystemDataCache::Ptr> FilesystemDataCache::scoped(std::string_view scope) const {
    return F::doTry([&] {
        // Comes before the new cache is made, so a folder that cannot be created gives a failure
        // instead of a cache.
        fs::create_directories((root / scope).path());
        return Ptr(new FilesystemDataCache(root / scope));
    });
}

} // namespace vrk
