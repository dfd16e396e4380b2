#pragma once

#include "platform/engine/animation/timeline.h"

namespace kestrum {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };
QEL_ENUM_NAMES(AnimatorParameterType, Float, Int, Bool, Trigger)

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType kind = AnimatorParameterType::Float;
    /// 0 or 1 for the last two kinds.
    double value = 0;
    QEL_FIELDS(name, kind, value)
};

enum class AnimatorTest { Set, Clear, Above, Below, Is };
QEL_ENUM_NAMES(AnimatorTest, Set, Clear, Above, Below, Is)

/// Written as `[speed, Above, 2]` or `[jump]`.
struct AnimatorCondition {
    std::string parameter;
    AnimatorTest test = AnimatorTest::Set;
    float value = 0;
    QEL_FIELDS(parameter, test, value)
};

struct AnimatorTransition {
    std::string to;
    /// All must hold. Taking the transition clears the triggers among them.
    std::vector<AnimatorCondition> when;
    /// Waits until the state's timeline has played once.
    bool atEnd = false;
    QEL_FIELDS(required(to), when, atEnd)
};

struct AnimatorState {
    std::string name;
    /// Null leaves the nodes as they are.
    Handle<TimelineAsset> timeline;
    TimelineWrapMode wrapMode = TimelineWrapMode::Hold;
    /// The first that is open is taken.
    std::vector<AnimatorTransition> transitions;
    QEL_FIELDS(required(name), timeline, wrapMode, transitions)
};

/// Chooses, by parameters, the timeline that its node's `TimelinePlayer` plays, and adds that player if there is none.
/// It enters the first state whenever it is enabled and takes at most one transition a frame, with no blending.
class Animator final : public SceneComponent {
public:
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorState> states;
    QEL_FIELDS(parameters, states)

    // All throw `KeyNotFoundException` unless there is a parameter of that name and kind.
    bool getBool(std::string_view parameter);
    int getInteger(std::string_view parameter);
    float getFloat(std::string_view parameter);
    void setBool(std::string_view parameter, bool value);
    void setInteger(std::string_view parameter, int value);
    void setFloat(std::string_view parameter, float value);
    /// It stays set until a transition uses it.
    void setTrigger(std::string_view parameter);

    /// Throws for a transition that names an unknown state or parameter.
    void afterRead();

private:
    void onEnable() override;
    void onDisable() override;
    void update() override;

    AnimatorParameter& parameterNamed(std::string_view name);
    double& valueOf(std::string_view parameter, AnimatorParameterType kind);
    size_t stateIndex(std::string_view name) const;
    bool holds(const AnimatorCondition& condition);
    bool isOpen(const AnimatorTransition& transition);
    void enter(size_t state);

    Handle<TimelinePlayer> player_;
    size_t state_ = 0;
};

} // namespace kestrum
