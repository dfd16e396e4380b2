#include "toolkit/android/java/throwable.h"

#include "core/text/utf8.h"

namespace vrk::android {

std::vector<StackTraceElement> Throwable::getStackTrace() const {
    return wrapEach<StackTraceElement>(java().call<std::vector<JavaObject>>("getStackTrace"));
}

std::string Throwable::stacktraceString() const {
    const StringWriter text;
    printStackTrace(PrintWriter(text));
    return text.ToString();
}

StackTraceElement StackTraceElementExts::asAndroid(const BacktraceElem& element) {
    const auto& place = element.fileInfo;
    return {methodAsAndroid(element.method), "_", place ? some(place.get().file) : None,
            place ? place.get().lineNo : -1};
}

std::string StackTraceElementExts::methodAsAndroid(std::string_view method) {
    std::string name;
    while (!method.empty()) {
        const char32_t c = utf8::takeCodePoint(method);
        const bool kept =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
        name += kept ? static_cast<char>(c) : '$';
    }
    return name;
}

} // namespace vrk::android
