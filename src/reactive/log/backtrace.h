#pragma once

#include <span>
#include <vector>

#include "reactive/base.h"

namespace vrk {

struct BacktraceElem {
    struct FileInfo {
        std::string file;
        std::int32_t lineNo = 0;

        bool operator==(const FileInfo&) const = default;
        std::int32_t GetHashCode() const { return combineHash(hashOf(file), lineNo); }
        std::string ToString() const { return format("{0}:{1}", file, lineNo); }
    };

    std::string method;
    Option<FileInfo> fileInfo = None;

    /// Reads "method" or "method (at file:line)". Throws `FormatException` for a line number beyond 32 bits.
    static BacktraceElem parseKestrumBacktraceLine(std::string_view line);

    /// False for the engine's own frames.
    bool inApp() const;

    std::string asString() const;
    std::string ToString() const { return asString(); }
    bool operator==(const BacktraceElem&) const = default;
    std::int32_t GetHashCode() const { return combineHash(hashOf(method), hashOf(fileInfo)); }
};

/// Calls, innermost first. Every producer gives none rather than an empty one.
struct Backtrace {
    std::vector<BacktraceElem> elements;

    static Option<Backtrace> of(std::vector<BacktraceElem> elements);
    /// Where an `Exception` was made; none for anything else that can be thrown.
    static Option<Backtrace> fromException(const std::exception_ptr& exception);
    static Option<Backtrace> generateFromHere(int skipFrames = 0);
    /// Names each return address by its symbol, or else as "module+0xoffset", which `addr2line` resolves.
    static Option<Backtrace> convertFromStacktrace(std::span<void* const> frames);
    /// Reads the text that the engine attaches to its messages, one call a line.
    static Option<Backtrace> parseKestrumBacktrace(std::string_view text);

    std::string ToString() const;
    bool operator==(const Backtrace&) const = default;
};

} // namespace vrk
