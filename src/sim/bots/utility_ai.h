#pragma once

#include <functional>

#include "sim/bots/bot_tactics.h"

namespace detrix {

/// Receives every intermediate value of a scoring.
using UtilityAIDebug = std::function<void(const std::string&)>;

/// What `MoveTo::HealthFields` weighs.
struct HealthArgs {
    FP currentHpAbsolute, currentHpPercentage, currentHpPercentageOverhealth;
    FP currentArmorAbsolute, currentArmorPercentage;

    static HealthArgs create(const Character& character, const Technologies& techs);
};

/// The item or character that the weights score highest; of equals, the first.
MoveTarget calculate(const MoveTo& weights, const Frame& f, const Character& you, const UtilityAIDebug& debug);

} // namespace detrix
