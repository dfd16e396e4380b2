#pragma once

#include <list>
#include <memory>
#include <set>

#include "platform/engine/system/debug.h"
#include "platform/engine/text/text.h"
#include "platform/engine/ui/controls/selectable.h"
#include "toolkit/base.h"

namespace vrk {

/// An overlay that shows chosen log messages over the game, newest first and coloured by severity, until it is hidden.
class ErrorsInYourFace final : public SceneComponent {
public:
    Handle<Text> _errorsText;
    Handle<Button> _hideButton;
    Color _errorColor = Color(1, 0, 0, 1);
    Color _exceptionColor = Color(1, 0, 0, 1);
    Color _assertColor = Color(0, 1, 1, 1);
    Color _warningColor = Color(1, 235.f / 255, 4.f / 255, 1);
    Color _logColor = Color(0.5f, 0.5f, 0.5f, 1);
    Color _stacktraceColor = Color(0.5f, 0.5f, 0.5f, 1);
    /// 0 leaves stack traces out.
    std::uint32_t _stacktraceTextSize = 20;
    QEL_FIELDS(required(_errorsText), required(_hideButton), _errorColor, _exceptionColor, _assertColor, _warningColor,
               _logColor, _stacktraceColor, _stacktraceTextSize)

    static constexpr int DEFAULT_MAX_SYMBOLS = 10000;
    static const std::set<LogType>& DEFAULT_HANDLED_TYPES();

    Color colorOf(LogType type) const;

    /// The running overlay. It listens only while enabled.
    class Init {
    public:
        /// Over an instance of the template "ErrorsInYourFaceCanvas".
        explicit Init(int maxSymbols = DEFAULT_MAX_SYMBOLS, Option<std::set<LogType>> handledTypes = None);
        Init(Handle<ErrorsInYourFace> binding, int maxSymbols = DEFAULT_MAX_SYMBOLS,
             Option<std::set<LogType>> handledTypes = None);
        Init(const Init&) = delete;
        ~Init();

        bool enabled() const { return enabled_; }
        /// Disabling also hides the overlay.
        void setEnabled(bool enabled);
        void show();
        void hide();

        /// On the main thread.
        void handle(std::string_view message, std::string_view stackTrace, LogType type);

        const std::set<LogType>& handledTypes() const { return handledTypes_; }
        Handle<ErrorsInYourFace> binding() const { return binding_; }
        const std::list<std::string>& entries() const { return entries_; }
        int removedMessages() const { return removedMessages_; }

    private:
        void render();

        std::set<LogType> handledTypes_;
        std::uint64_t logCallback_ = 0;
        Handle<ErrorsInYourFace> binding_;
        int maxSymbols_;
        std::list<std::string> entries_;
        int removedMessages_ = 0;
        bool enabled_ = false;
        /// Outlives the overlay in the callbacks that it hands to the main thread.
        std::shared_ptr<Init*> self_ = std::make_shared<Init*>(this);
    };
};

/// Shows live values of an object in the editor's inspector; in the game only its value types remain.
class InspectorStateExposer final : public SceneComponent {
public:
    class IValue {
    public:
        virtual ~IValue() = default;
        virtual bool Equals(const IValue& other) const = 0;
        virtual std::int32_t GetHashCode() const = 0;
        virtual std::string ToString() const = 0;
        bool operator==(const IValue& other) const { return Equals(other); }
    };

    template <class A, class Self>
    class ValueOf : public IValue {
    public:
        explicit ValueOf(A value) : value(std::move(value)) {}
        const A value;

        bool Equals(const IValue& other) const override {
            if (this == &other) return true;
            const auto* same = dynamic_cast<const Self*>(&other);
            return same && qel::lib::equals(value, same->value);
        }
        std::int32_t GetHashCode() const override { return hashOf(value); }
    };

    class StringValue final : public ValueOf<std::string, StringValue> {
    public:
        using ValueOf::ValueOf;
        std::string ToString() const override { return "StringValue(value: " + value + ")"; }
    };
    class FloatValue final : public ValueOf<float, FloatValue> {
    public:
        using ValueOf::ValueOf;
        std::string ToString() const override { return "FloatValue(value: " + toText(value) + ")"; }
    };
    class ObjectValue final : public ValueOf<Handle<Object>, ObjectValue> {
    public:
        using ValueOf::ValueOf;
        std::string ToString() const override { return "ObjectValue(value: " + toText(value) + ")"; }
    };
    /// Callables are equal when they are the same one.
    class ActionValue final : public ValueOf<std::shared_ptr<const std::function<void()>>, ActionValue> {
    public:
        using ValueOf::ValueOf;
        std::string ToString() const override {
            return format("ActionValue(value: {0})", static_cast<const void*>(value.get()));
        }
    };
};

namespace IValueMatcher {

using IValue = InspectorStateExposer::IValue;

/// Calls the callback for the value's kind; nothing for any other.
void voidMatch(const IValue& value, const std::function<void(const InspectorStateExposer::StringValue&)>& onString,
               const std::function<void(const InspectorStateExposer::FloatValue&)>& onFloat,
               const std::function<void(const InspectorStateExposer::ObjectValue&)>& onObject,
               const std::function<void(const InspectorStateExposer::ActionValue&)>& onAction);

/// Another kind throws `ArgumentOutOfRangeException`.
template <class OnString, class OnFloat, class OnObject, class OnAction>
auto match(const IValue& value, OnString onString, OnFloat onFloat, OnObject onObject, OnAction onAction) {
    if (const auto* v = dynamic_cast<const InspectorStateExposer::StringValue*>(&value)) return onString(*v);
    if (const auto* v = dynamic_cast<const InspectorStateExposer::FloatValue*>(&value)) return onFloat(*v);
    if (const auto* v = dynamic_cast<const InspectorStateExposer::ObjectValue*>(&value)) return onObject(*v);
    if (const auto* v = dynamic_cast<const InspectorStateExposer::ActionValue*>(&value)) return onAction(*v);
    throw ArgumentOutOfRangeException("Should never reach this", "obj", value.ToString());
}

} // namespace IValueMatcher

/// The editor's inspector hooks: nothing in the game.
namespace InspectorStateExposerExts {

template <class Reference, class Getter>
void exposeToInspector(Handle<SceneNode>, const Reference&, std::string_view, const Getter&) {}
template <class Reference>
void exposeAllToInspector(Handle<SceneNode>, const Reference&) {}

} // namespace InspectorStateExposerExts

} // namespace vrk
