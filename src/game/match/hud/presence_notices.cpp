#include "game/match/hud/presence_notices.h"

#include <utility>

#include "core/text/format.h"
#include "game/match/player/player_controller.h"
#include "platform/engine/text/rich_text.h"
#include "sim/data/match/server_game_data.h"
#include "sim/state/frame.h"

namespace game {

std::vector<std::string> PresenceNotices::see(const Frame& f, const PlayerController& players) {
    std::vector<std::string> texts;
    for (const auto& remote : players.getRemotePlayers()) {
        const Character* character = f.findCharacterById(remote->id());
        if (!character) continue;
        // Bots have no slot, so they never change; a user without one has not joined yet.
        const auto slot = character->type.isAssignedPlayer();
        const bool present = slot.isSome() && f.playerConnected(slot.get());
        const auto [seen, first] = seen_.try_emplace(remote->id(), Seen{present});
        if (first || seen->second.present == present) continue;
        seen->second.present = present;
        // A name is shown as it was chosen, whatever it holds.
        const auto name = RichText::literal(character->serverData(f).name);
        if (!present) {
            texts.push_back(format("{0} is absent", name));
            seen->second.reportedAbsent = true;
        } else if (std::exchange(seen->second.reportedAbsent, false)) {
            texts.push_back(format("{0} is back", name));
        }
    }
    return texts;
}

} // namespace game
