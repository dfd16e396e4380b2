/*
 * Plays matches of bots from a seed and sums up the outcome. The constructor checks the settings,
 * draws the bots and starts a session; `step` then advances it by one tick, and `result` reads the
 * current frame. At the chosen interval `step` also replaces the game and session with new ones
 * started from the serialized frame, while the configuration and the description of the bots are
 * kept.
 */
#include "sim/headless/bot_match.h"

#include <fmt/core.h>

#include "platform/lockstep/session/log.h"
#include "sim/data/assets.h"
#include "sim/data/match/server_game_data.h"
#include "sim/state/frame_exts.h"
#include "sim/systems/detrix_game.h"

namespace detrix {
namespace {

/// Twenty minutes.
constexpr std::int32_t longestMatch = 20 * 60 * 30;

// Shared by the check of the settings and by `playablePairs`, so a listed pair is not refused for
// its mode.
bool isPlayable(const BakedMap& map, GameMode mode) { return mode != GameMode::Tutorial && map.supports(mode); }

const BakedMap& checkedMap(const GameContent& content, const BotMatchSettings& settings) {
    const BakedMap* map = content.findMap(settings.map);
    if (!map) fail<ArgumentException>("Unknown map '{0}'.", settings.map);
    if (!isPlayable(*map, settings.mode))
        fail<ArgumentException>("The map '{0}' has no {1} for bots to play.", settings.map, settings.mode);
    if (settings.bots < 1 || settings.bots > Character::MAX_COUNT)
        fail<ArgumentException>("A match holds 1 to {0} bots.", Character::MAX_COUNT);
    if (settings.rewind < 0 || settings.snapshotEvery < 0) fail<ArgumentException>("Steps cannot be negative.");
    if (settings.rewind > BotMatchSettings::mostRewoundSteps)
        fail<ArgumentException>("At most {0} steps can be rewound.", BotMatchSettings::mostRewoundSteps);
    return *map;
}

// The outcome follows from the content, map and settings alone. One number is drawn for each bot,
// so another draw in the loop would change the match that a seed gives.
IServerGameData::Ptr describe(const GameContent& content, const BakedMap& map, const BotMatchSettings& settings) {
    std::vector<const CharacterData*> characters = content.characters();
    const std::vector<const RangedWeaponData*> weapons = content.starterWeapons();
    const Option<TeamGameMode> teamMode = GameModeExts::toTeamGameMode(settings.mode);
    RNGSession rng(settings.seed);

    ServerTeamComposition sides[2];
    for (std::int32_t index = 0; index < settings.bots; ++index) {
        // Of five bots 0, 2 and 4 join A and 1 and 3 join B. Without teams all are in A, and only
        // `sides[0]` is used.
        const Team team = teamMode && index % 2 == 1 ? Team::B : Team::A;
        const auto character = characters.begin() + rng.next(0, static_cast<std::int32_t>(characters.size()));
        ServerBotData bot;
        bot.name = format("Bot {0}", index + 1);
        bot.skinnedCharacter.character = *character;
        // Bots 0 and 1 get the first weapon, 2 and 3 the second, so in team modes both sides are
        // armed alike.
        bot.startingWeapon = weapons[index / 2 % weapons.size()];
        bot.botDifficulty = BotDifficulty(static_cast<std::uint16_t>(map.extras->botDifficulty(team)->defaultIndex()));
        // No character is drawn twice. The iterator is invalid from here on, so the bot must have
        // its pointer already.
        characters.erase(character);

        ServerTeamComposition& side = sides[static_cast<int>(team)];
        // `withBot` returns a new composition, which has to be stored. The id comes from the name
        // and is therefore the same in every run.
        side = side.withBot(QGuid::fromName(bot.name), bot);
    }
    if (teamMode) return std::make_shared<ServerGameData::TeamBased>(teamMode.get(), sides[0], sides[1]);
    return std::make_shared<ServerGameData::NonTeamBased>(GameModeExts::toNonTeamGameMode(settings.mode).get(),
                                                          sides[0]);
}

} // namespace

// The argument has been moved from, so the body must read `settings_`.
BotMatch::BotMatch(const GameContent& content, BotMatchSettings settings) : settings_(std::move(settings)) {
    const BakedMap& map = checkedMap(content, settings_);
    runtimeConfig_ = content.runtimeConfig(map, settings_.seed);
    description_ = describe(content, map, settings_);
    startGame(0, {});
}

BotMatch::~BotMatch() = default;

// Starts at tick 0 with an empty snapshot for a new match, or at a later tick with a serialized
// frame.
void BotMatch::startGame(std::int32_t tick, Bytes snapshot) {
    SessionArgs args;
    args.runtimeConfig = RuntimeConfig::ToByteArray(runtimeConfig_);
    args.rewindSteps = settings_.rewind;
    // Nothing shows the match.
    args.keepsPreviousFrame = false;
    args.initialFrame = tick;
    args.frameData = std::move(snapshot);

    // The session was given a reference to the game, so the old session must go before its game is
    // replaced.
    session_.reset();
    game_ = std::make_unique<DetrixGame>(std::make_shared<DetrixGameCallbacks>(), description_);
    session_ = std::make_unique<DeterministicSession>(*game_, std::move(args));
    session_->join("bots", 0);
    session_->update(0);
    // A session that fails to start is reported here, before anyone steps it.
    if (!session_->isRunning()) fail<InvalidOperationException>("The match did not start: {0}", session_->failure());
}

// The tick, checksum and bytes are all taken before `startGame` destroys the session that holds
// the frame. A mismatch is logged and the match goes on.
void BotMatch::resumeFromSnapshot() {
    const std::int32_t tick = frame().Number();
    const std::uint64_t checksum = frame().CalculateChecksum();
    startGame(tick, frame().Serialize());
    if (frame().CalculateChecksum() != checksum)
        gameLog().error(format("The snapshot of tick {0} does not restore its frame.", tick));
}

void BotMatch::step() {
    const std::int32_t tick = frame().Number();
    // Rounding may leave a step's worth of time just short of the step.
    while (frame().Number() == tick && session_->isRunning()) session_->update(1.0 / frame().SimulationRate());
    // The first test also keeps 0 out of the modulo. With 100, the match is resumed after ticks
    // 100, 200 and so on.
    if (settings_.snapshotEvery > 0 && frame().Number() % settings_.snapshotEvery == 0) resumeFromSnapshot();
}

// A stopped session counts as over because `step` no longer advances it, and `play` would loop
// forever.
bool BotMatch::isOver() const {
    return FrameExts::matchEnded(frame()) || frame().Number() >= longestMatch || !session_->isRunning();
}

BotMatchResult BotMatch::play() {
    while (!isOver()) step();
    return result();
}

// Refers into `session_`, so `startGame` makes an earlier reference invalid.
const Frame& BotMatch::frame() const { return static_cast<const Frame&>(*session_->verifiedFrame()); }

BotMatchResult BotMatch::result() const {
    const Frame& f = frame();
    BotMatchResult result{FrameExts::matchEnded(f), f.Number(), f.CalculateChecksum(), f.Global().teamAScore,
                          f.Global().teamBScore};
    // A negative count adds nothing: 3, -1 and 2 make 5.
    for (const Character& character : f.GetAllCharacters()) result.kills += std::max<int>(character.stats(f).kills, 0);
    return result;
}

std::vector<std::pair<std::string, GameMode>> playablePairs(const GameContent& content) {
    std::vector<std::pair<std::string, GameMode>> pairs;
    for (const BakedMap& map : content.maps()) {
        // Maps with `listed` false are included too.
        for (const GameMode mode : map.extras->gameModes().supported()) {
            if (isPlayable(map, mode)) pairs.emplace_back(map.name, mode);
        }
    }
    return pairs;
}

// Doubled braces print as single ones. The checksum is padded to 16 digits, so 255 becomes
// 00000000000000ff. Zero seconds give a rate of 0, since a division would print text that is not
// JSON.
std::string toJsonLine(const BotMatchResult& result, std::int32_t errors, double seconds) {
    return fmt::format(R"({{"ended":{},"ticks":{},"checksum":"{:016x}","teamAScore":{},"teamBScore":{},)"
                       R"("kills":{},"errors":{},"stepsPerSecond":{:.0f}}})",
                       result.ended, result.ticks, result.checksum, result.teamAScore, result.teamBScore, result.kills,
                       errors, seconds > 0 ? result.ticks / seconds : 0);
}

} // namespace detrix
