#pragma once

#include <functional>

#include "core/comparers/comparer.h"
#include "core/data/forward.h"
#include "core/text/utf8.h"
#include "toolkit/base.h"

namespace vrk {

/// A file-system path whose only separator is '/'. Nothing else about its text is normalised.
class PathStr {
public:
    PathStr() = default;
    explicit PathStr(std::string path);
    static PathStr a(std::string path) { return PathStr(std::move(path)); }
    static const ISerializedRW<PathStr>& serializedRW();

    /// Orders paths as `CompareTo` does.
    class PathRelationalComparer final : public Comparer<PathStr> {
    public:
        int Compare(const PathStr& x, const PathStr& y) const override { return x.CompareTo(y); }
    };
    static const ComparerPtr<PathStr>& pathComparer();

    const std::string& path() const { return path_; }
    operator const std::string&() const { return path_; }
    const std::string& asString() const { return path_; }
    const std::string& ToString() const { return path_; }
    const std::string& unixString() const { return path_; }
    const std::string& kestrumPath() const { return path_; }

    /// An absolute `right` replaces this path.
    PathStr operator/(std::string_view right) const;
    PathStr dirname() const;
    PathStr basename() const;
    /// With its dot; empty when the name has none or ends in one.
    std::string extension() const;
    PathStr withoutExtension() const { return PathStr(path_.substr(0, path_.size() - extension().size())); }
    PathStr ensureBeginsWith(const PathStr& prefix) const {
        return path_.starts_with(prefix.path_) ? *this : prefix / path_;
    }
    PathStr toAbsolute() const;

    bool operator==(const PathStr&) const = default;
    std::strong_ordering operator<=>(const PathStr& other) const { return CompareTo(other) <=> 0; }
    /// Ordinal by UTF-16 units and case-sensitive, as on every platform the paths are shared with.
    int CompareTo(const PathStr& other) const { return utf8::compareUtf16(path_, other.path_); }
    std::int32_t GetHashCode() const { return hashOf(path_); }

private:
    std::string path_;
};

namespace PathStrExts {
Option<PathStr> asFile(const std::string& path);
Option<PathStr> asDirectory(const std::string& path);
} // namespace PathStrExts

QEL_EXCEPTION(DirectoryNotFoundException);

namespace FileUtil {

using Filter = std::function<bool(const PathStr&)>;

/// Stops at the first error, such as an existing file without `overwrite`; what was copied stays.
void copyDirectory(const PathStr& source, const PathStr& destination, bool overwrite, const Filter& filePredicate = {},
                   const Filter& directoryPredicate = {});

} // namespace FileUtil
} // namespace vrk
