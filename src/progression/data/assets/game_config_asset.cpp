/*
 * Answers what menus and views ask of the game configuration, with a fallback where the data has
 * no entry. A missing nickname gives the tutorial's name, an unknown chest a placeholder, and a
 * rank outside the tables the last icon or the frame for no rank. The resolution factors are
 * checked separately, and problems with them come back as text.
 */
#include "progression/data/assets/game_config_asset.h"

#include <algorithm>

#include "platform/engine/content/resources.h"
#include "platform/engine/ui/graphics/image.h"
#include "reactive/log/log.h"

namespace game {

Handle<GameConfigAsset> GameConfigAsset::instance() { return Resources::require<GameConfigAsset>("db/config/game"); }

std::string GameConfigAsset::playerName(const Option<std::string>& storedNickname) const {
    return storedNickname.getOrElse(tutorial.initialPlayerName);
}

std::string GameConfigAsset::getChestName(const std::string& chestId, std::int32_t count) const {
    const Chest* chest = chests.byId.find(chestId);
    return chest ? chest->displayName(count) : format("{0} Unknown chests", count);
}

void GameConfigAsset::setChestOnImage(const std::string& chestId, Image& image) const {
    const Chest* chest = chests.byId.find(chestId);
    // The scale is set for an unknown chest too, so an image used again does not keep the scale of
    // the chest before.
    image.transform().setLocalScale(Vector3::one * (chest ? chest->scale : 1));
    image.setSprite(chest ? chest->sprite : nullptr);
}

Handle<Sprite> GameConfigAsset::getIconForRank(std::uint32_t rankIndex) const {
    if (rankIndex < rankIcons.size()) return rankIcons[rankIndex];
    vrk::Log::d().error(format("Tried to get rank icon with {0} = {1}, but there isn't matching icon for this index",
                               "rankIndex", rankIndex));
    return rankIcons.empty() ? nullptr : rankIcons.back();
}

const GameConfigAsset::FrameSprites& GameConfigAsset::getFrameSprites(Option<std::int32_t> rankIndex) const {
    // None becomes -1 and so fails the same range check as a bad index. With three frames, 0 to 2
    // pick a frame, while None and 3 give `noRankFrame`, without a log entry.
    const std::int32_t index = rankIndex.getOrElse(-1);
    return index >= 0 && index < std::ssize(rankFrames) ? rankFrames[index] : noRankFrame;
}

bool GameConfigAsset::validateResolutionFactors(std::span<const float> values, std::string& message) {
    if (values.empty() || values.front() != 1) {
        message = "First one has to be 1";
        return false;
    }
    // Finds a neighbour that is not smaller than the one before it, so equal steps fail too: 1,
    // 0.75, 0.5 passes and 1, 0.5, 0.5 does not.
    if (std::ranges::adjacent_find(values, std::less_equal()) != values.end()) {
        message = "Needs to be sorted max -> min";
        return false;
    }
    return true;
}

std::vector<std::string> GameConfigAsset::onObjectValidate() const {
    std::string message;
    if (!validateResolutionFactors(resolutionFactors, message)) return {message};
    // The check above has proved the list filled and falling, so `back()` exists and is the
    // smallest factor.
    if (resolutionFactors.back() < 0.01f) return {"A resolution factor is below 0.01"};
    return {};
}

} // namespace game
