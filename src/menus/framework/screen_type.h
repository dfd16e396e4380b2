#pragma once

#include "menus/base.h"

namespace menus {

/// The menu's full screens. The names reach the analytics, spaced out ("Weapon Skill Tree").
enum class GameScreenType : std::uint8_t {
    Main,
    Armory,
    MatchRewards,
    Rewards,
    NewGameModeUnlocked,
    WeaponSkillTree,
    CharacterSelection,
    CharacterCustomization,
    Shop,
    SetNickname,
    Error,
    Loading,
    Settings,
    Social,
    LevelRewards,
    Leaderboards,
    SpinWheel,
    IntroSlideshow,
};
QEL_ENUM_NAMES(GameScreenType, Main, Armory, MatchRewards, Rewards, NewGameModeUnlocked, WeaponSkillTree,
               CharacterSelection, CharacterCustomization, Shop, SetNickname, Error, Loading, Settings, Social,
               LevelRewards, Leaderboards, SpinWheel, IntroSlideshow)

namespace GameScreenType_ {
/// The reward screens, which nothing may interrupt.
constexpr bool isImportant(GameScreenType type) {
    return type == GameScreenType::MatchRewards || type == GameScreenType::Rewards;
}
} // namespace GameScreenType_

} // namespace menus
