#include "toolkit/console/errors_in_your_face.h"

#include "core/math/color_exts.h"
#include "core/text/utf8.h"
#include "platform/engine/content/resources.h"
#include "platform/engine/scene/scene.h"
#include "toolkit/async/async.h"
#include "toolkit/console/console_settings.h"
#include "toolkit/nodes/event_exts.h"

namespace vrk {
namespace {

std::size_t utf16Length(std::string_view text) { return utf8::toUtf16(text).size(); }

} // namespace

const std::set<LogType>& ErrorsInYourFace::DEFAULT_HANDLED_TYPES() {
    static const auto& types =
        *new std::set<LogType>{LogType::Exception, LogType::Assert, LogType::Error, LogType::Warning};
    return types;
}

Color ErrorsInYourFace::colorOf(LogType type) const {
    switch (type) {
        case LogType::Error: return _errorColor;
        case LogType::Assert: return _assertColor;
        case LogType::Warning: return _warningColor;
        case LogType::Log: return _logColor;
        case LogType::Exception: return _exceptionColor;
    }
    return Color::white;
}

ErrorsInYourFace::Init::Init(int maxSymbols, Option<std::set<LogType>> handledTypes)
    : Init(instantiate(Resources::require<ErrorsInYourFace>(DebugConsoleSettings::instance().errorsCanvas)), maxSymbols,
           std::move(handledTypes)) {}

ErrorsInYourFace::Init::Init(Handle<ErrorsInYourFace> binding, int maxSymbols, Option<std::set<LogType>> handledTypes)
    : handledTypes_(handledTypes.getOrElse(DEFAULT_HANDLED_TYPES())), binding_(binding), maxSymbols_(maxSymbols) {
    (void)KestrumEventExts::subscribe(binding_->_hideButton->onClick, [self = std::weak_ptr(self_)] {
        if (const auto init = self.lock()) (*init)->hide();
    });
    dontDestroyOnLoad(binding_->node());
    render();
    hide();
}

ErrorsInYourFace::Init::~Init() {
    *self_ = nullptr;
    if (logCallback_ != 0) Debug::removeLogListener(logCallback_);
}

void ErrorsInYourFace::Init::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    if (enabled) {
        logCallback_ = Debug::addLogListener([types = handledTypes_, self = std::weak_ptr(self_)](
                                                 std::string_view message, std::string_view stackTrace, LogType type) {
            if (!types.contains(type)) return;
            ASync::OnMainThread([self, message = std::string(message), stackTrace = std::string(stackTrace), type] {
                if (const auto init = self.lock(); init && *init) (*init)->handle(message, stackTrace, type);
            });
        });
    } else {
        Debug::removeLogListener(std::exchange(logCallback_, 0));
        hide();
    }
}

void ErrorsInYourFace::Init::show() {
    if (binding_) binding_->node().setActive(true);
}

void ErrorsInYourFace::Init::hide() {
    if (binding_) binding_->node().setActive(false);
}

void ErrorsInYourFace::Init::handle(std::string_view message, std::string_view stackTrace, LogType type) {
    if (!binding_) return;
    auto entry = format("<color=#{0}>{1}</color>", ColorExts::toHex(binding_->colorOf(type)), message);
    if (binding_->_stacktraceTextSize > 0) {
        entry += format("\n<color=#{0}><size={1}>", ColorExts::toHex(binding_->_stacktraceColor),
                        binding_->_stacktraceTextSize);
        entry += stackTrace;
        entry += "</size></color>";
    }
    std::size_t total = 0;
    for (const auto& held : entries_) total += utf16Length(held);
    while (!entries_.empty() && total > static_cast<std::size_t>(std::max(0, maxSymbols_))) {
        total -= utf16Length(entries_.back());
        entries_.pop_back();
        ++removedMessages_;
    }
    entries_.push_front(std::move(entry));
    render();
    show();
}

void ErrorsInYourFace::Init::render() {
    std::string text;
    for (const auto& entry : entries_) {
        if (!text.empty()) text += '\n';
        text += entry;
    }
    if (removedMessages_ > 0) text += format("\nRemoved messages: {0}", removedMessages_);
    binding_->_errorsText->setText(text);
}

namespace IValueMatcher {

void voidMatch(const IValue& value, const std::function<void(const InspectorStateExposer::StringValue&)>& onString,
               const std::function<void(const InspectorStateExposer::FloatValue&)>& onFloat,
               const std::function<void(const InspectorStateExposer::ObjectValue&)>& onObject,
               const std::function<void(const InspectorStateExposer::ActionValue&)>& onAction) {
    if (const auto* v = dynamic_cast<const InspectorStateExposer::StringValue*>(&value)) onString(*v);
    if (const auto* v = dynamic_cast<const InspectorStateExposer::FloatValue*>(&value)) onFloat(*v);
    if (const auto* v = dynamic_cast<const InspectorStateExposer::ObjectValue*>(&value)) onObject(*v);
    if (const auto* v = dynamic_cast<const InspectorStateExposer::ActionValue*>(&value)) onAction(*v);
}

} // namespace IValueMatcher

} // namespace vrk
