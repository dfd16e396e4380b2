/*
 * Turns return addresses, thrown exceptions and the engine's trace text into `Backtrace` values.
 * Addresses go through `convertFromStacktrace`, which names each with `frameName`; text is cut
 * into lines, which `parseKestrumBacktraceLine` splits into method and place. Both paths end in
 * `Backtrace::of`, which turns an empty list into none.
 */
#include "reactive/log/backtrace.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <memory>

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include "core/text/utf8.h"
#include "reactive/log/indented_list.h"

namespace vrk {
namespace {

// Tries the demangled symbol, the raw symbol, module and offset, then the bare address. The offset
// counts from the module's load base, so it stays the same wherever the module is loaded.
std::string frameName(void* address) {
    Dl_info place{};
    if (!dladdr(address, &place) || !place.dli_fname)
        return format("0x{0:x}", reinterpret_cast<std::uintptr_t>(address));
    if (place.dli_sname) {
        // `__cxa_demangle` allocates with `malloc`, hence `std::free`, and gives null for a name
        // it cannot demangle, such as a C function's.
        const std::unique_ptr<char, decltype(&std::free)> readable(
            abi::__cxa_demangle(place.dli_sname, nullptr, nullptr, nullptr), std::free);
        return readable ? readable.get() : place.dli_sname;
    }
    const std::string_view module = place.dli_fname;
    return format("{0}+0x{1:x}", module.substr(module.rfind('/') + 1),
                  static_cast<char*>(address) - static_cast<char*>(place.dli_fbase));
}

} // namespace

BacktraceElem BacktraceElem::parseKestrumBacktraceLine(std::string_view line) {
    constexpr std::string_view opening = " (at ";
    // Searching from 1 keeps the method from being empty.
    const auto at = line.find(opening, 1);
    const auto colon = line.rfind(':');
    if (at == line.npos || colon == line.npos || colon < at || !line.ends_with(')')) return {std::string(line)};

    const std::string_view digits = line.substr(colon + 1, line.size() - colon - 2);
    // With signs and other characters excluded here, overflow is the one way left for `from_chars`
    // to fail: 2147483648 throws.
    if (digits.empty() || digits.find_first_not_of("0123456789") != digits.npos) return {std::string(line)};

    FileInfo info{std::string(line.substr(at + opening.size(), colon - at - opening.size()))};
    if (std::from_chars(digits.begin(), digits.end(), info.lineNo).ec != std::errc()) {
        fail<FormatException>("The line number {0} is too large", digits);
    }
    return {std::string(line.substr(0, at)), some(std::move(info))};
}

bool BacktraceElem::inApp() const { return !method.starts_with("KestrumEngine.") && !method.starts_with("kestrum::"); }

std::string BacktraceElem::asString() const { return fileInfo ? method + format(" (at {0})", fileInfo.get()) : method; }

Option<Backtrace> Backtrace::of(std::vector<BacktraceElem> elements) {
    return elements.empty() ? None : some(Backtrace{std::move(elements)});
}

Option<Backtrace> Backtrace::fromException(const std::exception_ptr& exception) {
    if (!exception) return None;
    try {
        std::rethrow_exception(exception);
    } catch (const Exception& error) {
        return convertFromStacktrace({error.frames(), static_cast<std::size_t>(error.frameCount())});
    } catch (...) {
        return None;
    }
}

// Kept out of line so that it has a frame of its own, which the `+ 1` below drops. With 10 frames
// and `skipFrames` 2, the result starts at index 3.
[[gnu::noinline]] Option<Backtrace> Backtrace::generateFromHere(int skipFrames) {
    constexpr int maxFrames = 64;
    void* frames[maxFrames];
    const int count = backtrace(frames, maxFrames);
    // Clamping keeps the range valid: 5 frames with `skipFrames` 9 leave an empty range, hence
    // none.
    const int skipped = std::clamp(skipFrames, 0, count);
    return convertFromStacktrace({frames + std::min(skipped + 1, count), frames + count});
}

Option<Backtrace> Backtrace::convertFromStacktrace(std::span<void* const> frames) {
    std::vector<BacktraceElem> elements;
    for (void* address : frames) elements.push_back({frameName(address)});
    return of(std::move(elements));
}

Option<Backtrace> Backtrace::parseKestrumBacktrace(std::string_view text) {
    std::vector<BacktraceElem> elements;
    for (std::size_t start = 0; start < text.size();) {
        // Without a final newline `find` gives `npos`, which `min` cuts to the text's size; `end +
        // 1` then ends the loop.
        const auto end = std::min(text.find('\n', start), text.size());
        const std::string_view line = utf8::trim(text.substr(start, end - start));
        if (!line.empty()) elements.push_back(BacktraceElem::parseKestrumBacktraceLine(line));
        start = end + 1;
    }
    return of(std::move(elements));
}

std::string Backtrace::ToString() const { return format("{0}({1})", "Backtrace", indentedList(elements)); }

} // namespace vrk
