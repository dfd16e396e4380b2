/*
 * Builds the id parsers once, on first use, by wrapping the parsed guid in its own type, and
 * derives the short tag shown beside a player's name.
 */
#include "progression/metagame/ids.h"

#include "core/exts/encodings.h"
#include "core/json/config.h"
#include "records/matched/parsers.h"

namespace game {

const ConfigParser<UserId>& UserId::parser() {
    static const auto& parser = immortal(qel::replays::Parsers::qGuid().mapTo<UserId>());
    return parser;
}

const ConfigParser<Option<UserId>>& UserId::optParser() {
    static const auto& optional = immortal(Config::opt(parser()));
    return optional;
}

std::string UserId::discriminator() const {
    // Base32 spends 5 bits on a character, so four characters show the top 20 bits of
    // `mostSigBits`. Two users can share a tag, which makes it unfit as a key.
    std::array<std::uint8_t, 8> bigEndian{};
    // The highest byte goes first: the shift is 56 for i = 0 and 0 for i = 7.
    for (int i = 0; i < 8; ++i) bigEndian[i] = static_cast<std::uint8_t>(id.mostSigBits >> (56 - 8 * i));
    return Base32::ToBase32String(bigEndian).substr(0, 4);
}

const ConfigParser<ReplayId>& ReplayId::parser() {
    static const auto& parser = immortal(qel::replays::Parsers::qGuid().mapTo<ReplayId>());
    return parser;
}

} // namespace game
