/*
 * Turns a `StackFrame` into backtrace text, with the class and method strings joined by a colon.
 */
#include "reactive/log/stack_frame.h"

#include <algorithm>

#include "core/text/sequence_text.h"

namespace vrk::StackFrameExts {

BacktraceElem toBacktraceElem(const StackFrame& frame) {
    return {format("{0}:{1}", declaringClassString(frame), methodString(frame)),
            some(BacktraceElem::FileInfo{frame.file, frame.line}).filter(frame.line != 0)};
}

std::string declaringClassString(const StackFrame& frame) {
    // A type without a method also gives "-", so such a frame renders as "-:".
    if (frame.method.empty() || frame.declaringType.empty()) return "-";
    auto name = frame.declaringType;
    std::ranges::replace(name, '+', '.');
    return name;
}

std::string methodString(const StackFrame& frame) {
    using qel::lib::exts::IEnumerableExts::mkString;
    if (frame.method.empty()) return {};
    std::vector<std::string> parameters;
    for (const auto& [type, name] : frame.parameters)
        parameters.push_back((type.empty() ? "<UnknownType>" : type) + ' ' + name);
    const auto generics = frame.genericArguments.empty() ? "" : mkString(frame.genericArguments, ",", "[", "]");
    // Method `Get` with generic argument `int` and an untyped parameter `key` gives
    // `Get[int](<UnknownType> key)`.
    return frame.method + generics + mkString(parameters, ", ", "(", ")");
}

std::string fileAndLine(const StackFrame& frame) { return format("{0}:{1}", frame.file, frame.line); }

} // namespace vrk::StackFrameExts
