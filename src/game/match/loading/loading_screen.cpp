/*
 * Fills the player cards of the loading screen and decides who still keeps the match waiting.
 * MapLoadingTeam::Init copies a hidden template card for each character whose data it finds, and
 * has MapLoadingPlayer::init() dress and label the copy. While the character count stays the same,
 * update() just moves the bars and spinners. allProgressesGTE() reads its values back from those
 * bars, so its answer is as fresh as the last update().
 */
#include "game/match/loading/loading_screen.h"

#include <limits>

#include "platform/engine/text/rich_text.h"
#include "progression/data/assets/character_data_asset.h"
#include "progression/data/assets/game_config_asset.h"
#include "reactive/log/log.h"
#include "sim/data/assets/character_data.h"
#include "sim/data/assets/game_config.h"
#include "toolkit/nodes/node_exts.h"

namespace game {
namespace {

// An unset handle is skipped here and in the helpers below, so a card's scene may leave out parts
// it does not need.
void show(const Handle<SceneNode>& node, bool visible) {
    if (node) node->setActive(visible);
}
template <class C>
void show(const Handle<C>& component, bool visible) {
    if (component) component->node().setActive(visible);
}

void setText(const Handle<Text>& text, std::string_view value) {
    if (text) text->setText(value);
}

void alignText(const Handle<Text>& text, Alignment alignment) {
    if (!text) return;
    auto setting = text->setting();
    setting.align = alignment;
    text->setSetting(setting);
}

Handle<CharacterDataAsset> characterAsset(const ServerCharacterData& entry) {
    return GetKestrumAsset(entry.skinnedCharacter.character.instance());
}

} // namespace

// Values below the share count too: 0 and 0.3 give true, 0.31 gives false. Without the margin, a
// 0.3 that went through some arithmetic could land just above the limit and lose its spinner.
bool isHoldingUp(float progress) {
    // The stage's share widened from single precision, as it is stored, with room for rounding.
    return static_cast<double>(0.3f) + 1e-6 >= progress;
}

// Sorts entries into three cases: a user, a bot shown as a bot (showBotIcon), and a bot shown like
// a user, which keeps the rank icon, rating and season frame but has no level.
void MapLoadingPlayer::init(const ServerCharacterData& entry, const CharacterAnimationConfig& config,
                            const GetIconForRank& getIconForRank, bool isTutorial, bool showLevel,
                            const GameConfigAsset& gameConfig, bool showBotIcon) {
    const auto character = characterAsset(entry);
    std::vector<SkinItem> items;
    for (const QGuid& id : entry.skinnedCharacter.skinItems) {
        // Ids that the config does not know are left out without a message.
        if (const SkinItem* item = config.byGuid.find(id)) items.push_back(*item);
    }
    for (const SkinItem& item : config.defaultPartsOfMissingTypes(entry.skinnedCharacter.skinItems))
        items.push_back(item);
    if (character && character->animationsBindingTemplate)
        setSkinFull(*character->animationsBindingTemplate.get(), items);

    if (progressFill) progressFill->setFillAmount(0);
    setText(playerName, RichText::literal(entry.name));

    const auto* user = dynamic_cast<const ServerPlayerData*>(&entry);
    const bool isUser = user != nullptr;
    show(rankIcon, isUser || !showBotIcon);
    show(rankIconOutline, isUser || !showBotIcon);
    show(mmr, isUser || !showBotIcon);
    // A bot with its icon on counts as having a level although that label's text stays empty, so
    // its name and group align left as they do beside a user's level.
    const bool levelShown = (isUser && showLevel) || (!isUser && showBotIcon);
    show(level, levelShown);
    // Local matches give a bot without a difficulty of its own the largest value, which no player should read.
    const bool hasDifficulty = entry.botDifficulty.botDifficulty != std::numeric_limits<std::uint16_t>::max();
    show(difficulty, !isUser && showBotIcon && hasDifficulty);
    show(botImage, !isUser && showBotIcon);
    show(bottomHolder, !isTutorial);
    show(frame, !isTutorial);

    setText(mmr, entry.mmr.asString());
    const auto icon = getIconForRank ? (*getIconForRank)(entry.mmr) : nullptr;
    if (rankIcon) rankIcon->setSprite(icon);
    if (rankIconOutline) rankIconOutline->setSprite(icon);
    // An image without a sprite is a plain box: a rating without an icon shows none.
    if (!icon) {
        show(rankIcon, false);
        show(rankIconOutline, false);
    }

    if (group) group->align = levelShown ? Alignment::Left : Alignment::Center;
    alignText(playerName, levelShown ? Alignment::Left : Alignment::Center);

    // Stays empty for a bot shown as a bot, so getFrameSprites() gets no rank for it.
    Option<std::int32_t> rank;
    if (isUser) {
        // Stored from zero and shown from one: a level of 6 reads "LVL 7", and a bot difficulty of
        // 0 reads "Difficulty 1".
        setText(level, showLevel ? format("LVL {0}", static_cast<std::int32_t>(user->level) + 1) : "");
        rank = entry.pastSeasonFrame;
    } else {
        setText(level, "");
        setText(difficulty, format("Difficulty {0}", static_cast<std::int32_t>(entry.botDifficulty) + 1));
        if (!showBotIcon) rank = entry.pastSeasonFrame;
    }
    if (frame) frame->setSprite(gameConfig.getFrameSprites(rank).mapLoading);
}

void MapLoadingPlayer::setProgress(float progress, float timeOutProgress, bool showSpinner) const {
    if (progressFill) progressFill->setFillAmount(progress);
    if (timeOutFill) timeOutFill->setFillAmount(timeOutProgress);
    show(timeOutSpinner, showSpinner);
}

void MapLoadingPlayer::setSkinFull(const CharacterAnimationsBinding& character, std::span<const SkinItem> currentItems,
                                   std::span<const SkinItem> highlightedItems) const {
    if (skinItemDisplay) skinItemDisplay->setSkinFull(character, currentItems, highlightedItems);
    if (!skeletonGraphic) return;
    for (const auto& custom : customScales) {
        // Entries are matched by the asset's address and the first match wins. The scale
        // multiplies and the offset adds to the present placement: a scale of 0.5 with a factor of
        // 1.2 becomes 0.6.
        if (custom.character.get() != &character) continue;
        auto& placed = skeletonGraphic->transform();
        placed.setLocalScale(placed.localScale() * custom.scale);
        const Vector3 at = placed.localPosition();
        placed.setLocalPosition({at.x + custom.offset.x, at.y + custom.offset.y, at.z});
        break;
    }
}

MapLoadingTeam::Init::Init(Handle<GameConfigAsset> gameConfig, Handle<MapLoadingTeam> backing, const Configs& configs,
                           GetIconForRank getIconForRank, bool showLevel, bool showBotIcon)
    : gameConfig_(gameConfig),
      backing_(backing),
      configs_(&configs),
      getIconForRank_(std::move(getIconForRank)),
      showLevel_(showLevel),
      showBotIcon_(showBotIcon) {
    // The template only serves as a source for copies, so it is hidden here and initialize() turns
    // each copy on.
    backing_->template_->node().setActive(false);
}

void MapLoadingTeam::Init::update(const ServerTeamComposition& composition, const ProgressOf& progressOf,
                                  bool allowTimeoutSpinner, float timeoutShare, bool isTutorial) {
    // An empty composition equals the initial count of 0 and builds nothing.
    if (builtForCount_ != composition.characterCount()) initialize(composition, isTutorial);
    for (const Data& data : datum_) {
        const float bar = progressOf(data.id);
        data.binding->setProgress(bar, timeoutShare, allowTimeoutSpinner && isHoldingUp(bar));
    }
}

bool MapLoadingTeam::Init::allProgressesGTE(float value) const {
    return std::ranges::all_of(datum_, [&](const Data& data) { return data.binding->progress() >= value; });
}

void MapLoadingTeam::Init::initialize(const ServerTeamComposition& composition, bool isTutorial) {
    if (!datum_.empty()) {
        vrk::Log::d().error("initialize should happen once!", vrk::LogContext::of(backing_));
        // The nodes go before the list is cleared, because datum_ is the way to reach them.
        for (const Data& data : datum_) destroy(Handle<SceneNode>(data.binding->node()));
        datum_.clear();
    }
    builtForCount_ = composition.characterCount();
    const auto parent = backing_->template_->node().parent();
    for (const auto& [id, entry] : composition.characters()) {
        const auto character = characterAsset(*entry);
        const CharacterAnimationConfig* config = character ? configs_->find(character) : nullptr;
        if (!config) {
            vrk::Log::d().error(format("character {0} data not found!", entry->skinnedCharacter.character),
                                vrk::LogContext::of(backing_));
            // A skipped character gets no entry in datum_, so allProgressesGTE() does not wait for
            // it.
            continue;
        }
        const auto card = instantiate(backing_->template_, parent);
        // The card's own tutorial flag is false for cards in a list, which keeps bottomHolder and
        // frame shown; isTutorial only turns the bot icon on here.
        card->init(*entry, *config, getIconForRank_, false, showLevel_, *gameConfig_, showBotIcon_ || isTutorial);
        card->node().setActive(true);
        datum_.push_back({card, id});
    }
}

} // namespace game
