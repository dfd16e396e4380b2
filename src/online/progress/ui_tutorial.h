/*
 * Models each menu tutorial as a small state record and wraps them in one value type that can hold
 * any of them. Each record lists its steps in an enum that ends in `Finished`, and its default
 * state is the first step. `UiTutorial` forwards its questions to the record it holds, so a reader
 * can ask whether a tutorial is finished without knowing its kind, or ask for one kind and read
 * its step. Nothing here moves a tutorial from one step to the next.
 */
#pragma once

#include <variant>

#include "online/base.h"

// The guided steps that the menus run over the first sessions. The session only reads them; the menus advance them.

namespace online {

struct SpinWheelOfFortuneTutorial {
    enum class State : std::uint8_t { SpinWheel, Finished };
    State state{};
    QEL_RECORD(SpinWheelOfFortuneTutorial, state)
    bool isFinished() const { return state == State::Finished; }
};
QEL_ENUM_NAMES(SpinWheelOfFortuneTutorial::State, SpinWheel, Finished)

struct ResearchTalentTutorial {
    // `State{}` is the first enumerator, so the order matters: a step put in front would become
    // the state of a default-made tutorial.
    enum class State : std::uint8_t { PickFirstStarterWeapon, Research, ConfirmResearch, Finished };
    State state{};
    QEL_RECORD(ResearchTalentTutorial, state)
    bool isFinished() const { return state == State::Finished; }
};
QEL_ENUM_NAMES(ResearchTalentTutorial::State, PickFirstStarterWeapon, Research, ConfirmResearch, Finished)

struct LevelRewardCharacterTutorial {
    enum class State : std::uint8_t { ClaimLevelReward, Finished };
    State state{};
    QEL_RECORD(LevelRewardCharacterTutorial, state)
    bool isFinished() const { return state == State::Finished; }
};
QEL_ENUM_NAMES(LevelRewardCharacterTutorial::State, ClaimLevelReward, Finished)

struct ClaimDailyMissionTutorial {
    enum class State : std::uint8_t { ClaimMissionReward, Finished };
    State state{};
    QEL_RECORD(ClaimDailyMissionTutorial, state)
    bool isFinished() const { return state == State::Finished; }
};
QEL_ENUM_NAMES(ClaimDailyMissionTutorial::State, ClaimMissionReward, Finished)

/// The highlight over the play button of a player's first session.
struct FirstTimePlayTutorial {
    enum class State : std::uint8_t { ClickPlay, Finished };
    State state{};
    QEL_RECORD(FirstTimePlayTutorial, state)
    bool isFinished() const { return state == State::Finished; }
};
QEL_ENUM_NAMES(FirstTimePlayTutorial::State, ClickPlay, Finished)

struct BuyStartingWeaponTutorial {
    // Both steps before `Finished` count as unfinished; `isFinished` does not tell picking from
    // buying.
    enum class State : std::uint8_t { PickFirstLockedStarterWeapon, BuyFirstLockedStarterWeapon, Finished };
    State state{};
    QEL_RECORD(BuyStartingWeaponTutorial, state)
    bool isFinished() const { return state == State::Finished; }
};
QEL_ENUM_NAMES(BuyStartingWeaponTutorial::State, PickFirstLockedStarterWeapon, BuyFirstLockedStarterWeapon, Finished)

/// One menu tutorial in one of its states.
class UiTutorial {
public:
    using Kind = std::variant<SpinWheelOfFortuneTutorial, ResearchTalentTutorial, LevelRewardCharacterTutorial,
                              ClaimDailyMissionTutorial, BuyStartingWeaponTutorial, FirstTimePlayTutorial>;

    // Holds the variant's first alternative, a `SpinWheelOfFortuneTutorial` at `SpinWheel`, so a
    // default `UiTutorial` is an unfinished tutorial and not an empty value.
    UiTutorial() = default;
    // Not explicit, so a tutorial record converts to a `UiTutorial` wherever one is expected; the
    // constraint rejects types that the variant can't hold.
    template <class T>
    requires std::is_constructible_v<Kind, T> UiTutorial(T tutorial) : kind_(std::move(tutorial)) {}

    bool isFinished() const {
        // The visitor is instantiated for every alternative, so a kind added to the variant needs
        // its own `isFinished`, and likewise `GetHashCode` and `ToString` for the visitors below.
        return std::visit([](const auto& tutorial) { return tutorial.isFinished(); }, kind_);
    }
    /// The tutorial when it is of kind `T`.
    template <class T>
    Option<T> as() const {
        // `get_if` gives null for another kind, which becomes an empty option; a match is returned
        // as a copy.
        const T* tutorial = std::get_if<T>(&kind_);
        return tutorial ? Option<T>(*tutorial) : Option<T>();
    }
    const Kind& kind() const { return kind_; }

    // Variants compare the alternative first, so two tutorials of different kinds are unequal even
    // when both are finished.
    bool operator==(const UiTutorial&) const = default;
    std::int32_t GetHashCode() const {
        return std::visit(
            [this](const auto& tutorial) {
                // The kind's index is mixed in so that records of different kinds with the same
                // state number don't simply share a hash. Reordering the variant therefore changes
                // the hashes.
                return combineHash(static_cast<std::int32_t>(kind_.index()), tutorial.GetHashCode());
            },
            kind_);
    }
    std::string ToString() const {
        return std::visit([](const auto& tutorial) { return tutorial.ToString(); }, kind_);
    }

private:
    Kind kind_;
};

} // namespace online
