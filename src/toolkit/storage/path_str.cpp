/*
 * Handles paths as text with '/' separators, and checks and copies files through
 * `std::filesystem`. Joining and splitting go through the library and back into the constructor,
 * which restores the separator on platforms where the library writes '\\'. Only the absolute form,
 * the type checks and the copying consult the file system.
 */
#include "toolkit/storage/path_str.h"

#include <filesystem>

#include "core/binary/serialized_rw.h"

namespace vrk {

namespace fs = std::filesystem;

PathStr::PathStr(std::string path) : path_(std::move(path)) { std::ranges::replace(path_, '\\', '/'); }

const ISerializedRW<PathStr>& PathStr::serializedRW() {
    static const auto& rw = immortal(SerializedRW::str().mapNoFail(PathStr::a, &PathStr::path));
    return rw;
}

const ComparerPtr<PathStr>& PathStr::pathComparer() {
    static const auto& comparer = immortal(ComparerPtr<PathStr>(std::make_shared<PathRelationalComparer>()));
    return comparer;
}

PathStr PathStr::operator/(std::string_view right) const {
    // An empty `right` is returned early because the library would otherwise append a trailing
    // separator.
    return right.empty() ? *this : PathStr((fs::path(path_) / right).string());
}

PathStr PathStr::dirname() const {
    std::string folder = fs::path(path_).parent_path().string();
    // Collapses runs of '/', so "a//b/c" gives "a/b".
    folder.erase(std::ranges::unique(folder, [](char a, char b) { return a == '/' && b == '/'; }).begin(),
                 folder.end());
    return PathStr(folder);
}

PathStr PathStr::basename() const { return PathStr(fs::path(path_).filename().string()); }

std::string PathStr::extension() const {
    // Searching for either character finds a dot only in the last name: "a.b/c" stops at the '/'
    // and has no extension, while "save.tar.gz" gives ".gz". A name such as ".profile" counts
    // wholly as extension.
    const size_t dot = path_.find_last_of("./");
    return dot == std::string::npos || path_[dot] == '/' || dot + 1 == path_.size() ? "" : path_.substr(dot);
}

// Resolves "." and ".." by text alone, so the path need not exist: "a/../b" under "/data" becomes
// "/data/b".
PathStr PathStr::toAbsolute() const { return PathStr(fs::absolute(path_).lexically_normal().string()); }

Option<PathStr> PathStrExts::asFile(const std::string& path) {
    // With an error code, a path that cannot be examined gives None instead of an exception.
    std::error_code ignored;
    return fs::is_regular_file(path, ignored) ? some(PathStr(path)) : None;
}

Option<PathStr> PathStrExts::asDirectory(const std::string& path) {
    std::error_code ignored;
    return fs::is_directory(path, ignored) ? some(PathStr(path)) : None;
}

void FileUtil::copyDirectory(const PathStr& source, const PathStr& destination, bool overwrite,
                             const Filter& filePredicate, const Filter& directoryPredicate) {
    if (!PathStrExts::asDirectory(source))
        fail<DirectoryNotFoundException>("Source directory does not exist or could not be found: {0}", source);

    // Listed first, so that a destination inside the source is not copied into itself.
    std::vector<PathStr> files, folders;
    for (const auto& entry : fs::directory_iterator(source.path()))
        (entry.is_directory() ? folders : files).emplace_back(entry.path().string());
    fs::create_directories(destination.path());

    const auto options = overwrite ? fs::copy_options::overwrite_existing : fs::copy_options::none;
    // The filters see the full source path, not just the name, and an empty filter accepts
    // everything.
    for (const PathStr& file : files)
        if (!filePredicate || filePredicate(file))
            fs::copy_file(file.path(), (destination / file.basename().path()).path(), options);
    // A rejected folder is skipped with all its contents, while an accepted one is created even if
    // nothing in it is copied.
    for (const PathStr& folder : folders)
        if (!directoryPredicate || directoryPredicate(folder))
            copyDirectory(folder, destination / folder.basename().path(), overwrite, filePredicate, directoryPredicate);
}

} // namespace vrk
