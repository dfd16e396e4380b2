#include <algorithm>

#include "core/exts/encodings.h"
#include "core/text/utf8.h"
#include "server/game/routes.h"

namespace server {
namespace {

constexpr std::size_t maxNicknameCharacters = 24;
constexpr std::size_t leaderboardRows = 20;
constexpr std::size_t featuredReplayCount = 20;
constexpr std::size_t maxPreferenceNameBytes = 256;
constexpr std::size_t maxPreferenceTextBytes = 16384;
/// What one player may keep: the client stores a few dozen small values.
constexpr std::size_t maxPreferences = 256;
constexpr std::size_t maxPreferenceBytes = 256 * 1024;

/// Characters that draw nothing of their own or change how others are drawn: the format characters and the other
/// default-ignorable ones, as Unicode lists them, and the blank braille pattern, which draws nothing either, so that no
/// name can be invisible, reorder its neighbours or pass for another one.
constexpr std::pair<char32_t, char32_t> hiddenCharacters[] = {
    {0x00AD, 0x00AD},   {0x034F, 0x034F},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},
    {0x070F, 0x070F},   {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x115F, 0x1160},   {0x17B4, 0x17B5},
    {0x180B, 0x180F},   {0x200B, 0x200F},   {0x202A, 0x202E},   {0x2060, 0x206F},   {0x2800, 0x2800},
    {0x3164, 0x3164},   {0xFE00, 0xFE0F},   {0xFEFF, 0xFEFF},   {0xFFA0, 0xFFA0},   {0xFFF0, 0xFFFB},
    {0x110BD, 0x110BD}, {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A},
    {0xE0000, 0xE0FFF},
};

/// Whether a name may hold the character: not a control, a line or paragraph separator, a hidden character, a
/// noncharacter, or what stands for malformed bytes (a lone surrogate among them).
bool isNameCharacter(char32_t code) {
    if (code < 0x20 || (code >= 0x7F && code <= 0x9F) || code == 0x2028 || code == 0x2029) return false;
    if ((code >= 0xFDD0 && code <= 0xFDEF) || (code & 0xFFFE) == 0xFFFE) return false;
    if (code == utf8::replacementCharacter) return false;
    return std::ranges::none_of(hiddenCharacters,
                                [code](const auto& range) { return code >= range.first && code <= range.second; });
}

/// Pictographs that an emoji sequence joins or styles: the symbol planes, arrows, technical and miscellaneous symbols,
/// dingbats and the few letter-like signs that have an emoji form.
bool isPictograph(char32_t code) {
    constexpr std::pair<char32_t, char32_t> pictographs[] = {
        {0x00A9, 0x00A9}, {0x00AE, 0x00AE}, {0x203C, 0x203C}, {0x2049, 0x2049}, {0x2122, 0x2122},   {0x2139, 0x2139},
        {0x2190, 0x21FF}, {0x2300, 0x23FF}, {0x24C2, 0x24C2}, {0x25A0, 0x27BF}, {0x2900, 0x297F},   {0x2B00, 0x2BFF},
        {0x3030, 0x3030}, {0x303D, 0x303D}, {0x3297, 0x3297}, {0x3299, 0x3299}, {0x1F000, 0x1FAFF},
    };
    return std::ranges::any_of(pictographs,
                               [code](const auto& range) { return code >= range.first && code <= range.second; });
}

/// The joiner and the text and emoji presentation selectors are hidden, but an emoji sequence needs them: a name may
/// hold a selector right after a pictograph (or a keycap's digit, `#` or `*`), and a joiner between two pictographs.
bool joinsEmoji(char32_t code, char32_t previous, char32_t next) {
    const bool afterEmoji = isPictograph(previous) || previous == 0xFE0F;
    if (code == 0x200D) return afterEmoji && isPictograph(next);
    if (code == 0xFE0E || code == 0xFE0F)
        return isPictograph(previous) || (previous >= '0' && previous <= '9') || previous == '#' || previous == '*';
    return false;
}

JsonNode setNickname(RouteContext& c) {
    const std::string& nickname = c.body.text("nickname");
    std::string_view rest = nickname;
    std::size_t characters = 0;
    // What stands before the first character and after the last one is no pictograph.
    char32_t previous = 0;
    while (!rest.empty()) {
        const char32_t code = utf8::takeCodePoint(rest);
        std::string_view ahead = rest;
        const char32_t next = ahead.empty() ? 0 : utf8::takeCodePoint(ahead);
        if (!isNameCharacter(code) && !joinsEmoji(code, previous, next)) c.body.fail("nickname", "bad character");
        ++characters;
        previous = code;
    }
    if (utf8::trim(nickname).empty() || characters > maxNicknameCharacters) c.body.fail("nickname", "bad length");
    // The first name is free; a change costs what the configuration says.
    if (c.state.nickname) spend(c.state.hardCurrency, c.content.changeNicknameCost, "not-enough-currency");
    c.state.nickname = some(nickname);
    return ok();
}

JsonNode connectGoogleAccount(RouteContext& c) {
    const std::string& token = c.body.text("googleSignInIdToken");
    if (token.empty()) c.body.fail("googleSignInIdToken", "empty");
    // An identifier token cannot be verified here, so it links only this account and never names another.
    c.state.googleConnected = true;
    return JsonObject{{"alreadyConnectedToken", nullptr}};
}

std::string upperCase(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    }
    return upper;
}

JsonNode claimPromoCode(RouteContext& c) {
    const std::string code = upperCase(c.body.text("code"));
    const auto found = c.content.promoCodes.find(code);
    if (found == c.content.promoCodes.end()) return JsonObject{{"type", "unknown-code"}};
    if (std::ranges::find(c.state.claimedPromoCodes, code) != c.state.claimedPromoCodes.end())
        return JsonObject{{"type", "code-claimed"}};
    const JsonFields reply(found->second, "promoCodes." + code);
    if (reply.text("type") == "hard-currency") {
        c.state.claimReward({0, reply.u32("hardCurrency")});
    } else {
        const JsonFields rewards = reply.object("rewards");
        const std::string& character = rewards.text("character");
        unlockCharacter(c.state, character, reply.text("weapon"));
        auto& all = c.state.skinParts[character].all;
        for (const JsonNode& part : rewards.list("parts")) {
            const std::string& id = readText(part, "parts");
            if (std::ranges::find(all, id) == all.end()) all.push_back(id);
        }
    }
    c.state.claimedPromoCodes.push_back(code);
    // A character that a shop offer showed: its slot is drawn again and the reply carries the row, as an unlock's does.
    const auto row = redrawnShopOffers(c);
    if (!row) return found->second;
    JsonObject answered = *found->second.asObject();
    answered.set("shopOffers", row.get());
    return answered;
}

/// The top rows, then a gap and the asking player's row when it is further down.
JsonList leaderboard(RouteContext& c, Standings::Board board) {
    const auto json = [](const Standing& row, std::size_t rank) {
        return JsonNode(JsonList{std::uint64_t(rank), row.userId,
                                 row.nickname ? JsonNode(row.nickname.unsafeGet()) : JsonNode(), row.character,
                                 row.level, row.mmr});
    };
    JsonList list;
    for (const Standing& row : c.boards.top(board, leaderboardRows)) list.push_back(json(row, list.size()));
    const auto own = c.boards.placeOf(board, c.userId);
    if (own && own.unsafeGet().first >= leaderboardRows) {
        list.push_back(nullptr);
        list.push_back(json(own.unsafeGet().second, own.unsafeGet().first));
    }
    return list;
}

JsonNode leaderboardCasual(RouteContext& c) { return JsonObject{{"rows", leaderboard(c, Standings::Board::Casual)}}; }

JsonNode leaderboardRanked(RouteContext& c) {
    return JsonObject{{"type", "ok"}, {"rows", leaderboard(c, Standings::Board::Ranked)}};
}

/// Deletions first, then the values: a name deleted and set again in one batch keeps its new value.
JsonNode storeServerPrefs(RouteContext& c) {
    const JsonFields data = c.body.object("data");
    const JsonList& deleted = data.list("r");
    const JsonFields added = data.object("a");
    const auto checkName = [&](const std::string& name, std::string_view key) {
        if (name.size() > maxPreferenceNameBytes) data.fail(key, "name too long");
    };
    for (const JsonNode& name : deleted) {
        const std::string& text = readText(name, data.pathOf("r"));
        checkName(text, "r");
        c.accounts.deletePreference(c.userId, text);
    }
    const JsonFields strings = added.object("s");
    for (const JsonMember& member : strings.members()) {
        checkName(member.Key, "a.s");
        if (strings.text(member.Key).size() > maxPreferenceTextBytes) strings.fail(member.Key, "too long");
        c.accounts.setPreference(c.userId, member.Key, member.Value, 's');
    }
    const JsonFields integers = added.object("i");
    for (const JsonMember& member : integers.members()) {
        checkName(member.Key, "a.i");
        c.accounts.setPreference(c.userId, member.Key, integers.i32(member.Key), 'i');
    }
    const JsonFields floats = added.object("f");
    for (const JsonMember& member : floats.members()) {
        checkName(member.Key, "a.f");
        const double value = floats.real(member.Key);
        if (!std::isfinite(float(value))) floats.fail(member.Key, "not a finite float");
        c.accounts.setPreference(c.userId, member.Key, value, 'f');
    }
    // Checked on the result, so that a batch that replaces or deletes values passes; a refusal rolls it all back.
    const PreferenceUsage usage = c.accounts.preferenceUsage(c.userId);
    if (usage.count > maxPreferences || usage.bytes > maxPreferenceBytes) throw RefusedException("preferences-full");
    return ok();
}

JsonNode listFeaturedReplays(RouteContext& c) {
    JsonList replays;
    for (const ReplayEntry& entry : c.accounts.featuredReplays(featuredReplayCount)) {
        replays.emplace_back(JsonObject{{"username", entry.username},
                                        {"client", JsonObject{{"id", entry.id},
                                                              {"userId", entry.userId},
                                                              {"level", entry.level},
                                                              {"map", entry.map},
                                                              {"mode", entry.mode},
                                                              {"character", entry.character},
                                                              {"createdOn", entry.createdOn}}}});
    }
    return JsonObject{{"replays", std::move(replays)}};
}

JsonNode getFeaturedReplay(RouteContext& c) {
    const auto data = c.accounts.replayData(c.body.text("id"));
    if (!data) return JsonObject{{"type", "notFound"}};
    return JsonObject{{"type", "found"}, {"data", Base64::encode(data.unsafeGet())}};
}

constexpr Route routes[] = {
    {"set-nickname", setNickname},
    {"connect-google-account", connectGoogleAccount},
    {"claim-promo-code", claimPromoCode},
    {"leaderboard-casual", leaderboardCasual, true},
    {"leaderboard-ranked", leaderboardRanked, true},
    {"store-server-prefs", storeServerPrefs},
    {"list-featured-replays", listFeaturedReplays},
    {"get-featured-replay", getFeaturedReplay},
};

} // namespace

std::span<const Route> accountRoutes() { return routes; }

} // namespace server
