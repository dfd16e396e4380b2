#pragma once

// Every asset class, for loaders and tests. Rules include just the ones they read.

#include "sim/data/assets/ability_data.h"
#include "sim/data/assets/attack_data.h"
#include "sim/data/assets/character_data.h"
#include "sim/data/assets/damage_data.h"
#include "sim/data/assets/game_config.h"
#include "sim/data/assets/impact_data.h"
#include "sim/data/assets/item_data.h"
#include "sim/data/assets/mob_data.h"
#include "sim/data/assets/randomness_tables.h"
#include "sim/data/assets/status_effects.h"
#include "sim/data/assets/weapon_data.h"
#include "sim/data/bots/bot_data.h"
#include "sim/data/map/collider_data.h"
#include "sim/data/map/map_extra_data.h"
