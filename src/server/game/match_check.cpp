#include "server/game/match_check.h"

#include "core/exts/encodings.h"
#include "core/json/json.h"
#include "core/values/guid.h"
#include "platform/lockstep/session/session_config.h"
#include "server/game/routes.h"
#include "server/game/rules.h"
#include "sim/values/byte_tools.h"

namespace server {
namespace {

/// Seconds that a report may come before the match could have ended, for clocks read to the second.
constexpr std::int64_t slackSeconds = 2;
/// A client's steps may run this much faster than real time, in percent.
constexpr std::int64_t clockTolerancePercent = 2;
/// How long after its start a match that a player joined late waits for a report from one who was there from its
/// start, on top of the longest match, in seconds.
constexpr std::int64_t lateReportSeconds = 30 * 60;
/// The first step of a match's inputs; a later one is a late joiner's.
constexpr std::int32_t firstStep = 1;
/// How long a late joiner's frame may take to reach it, in seconds: on a harsh line one has taken more than ten.
constexpr std::int32_t lateFrameSeconds = 60;
constexpr std::int64_t secondsPerHour = 60 * 60;
constexpr std::array<std::string_view, 3> questNames = {"easy", "medium", "hard"};

/// The milliseconds of the boot of `steadyNow` at which `match` started; none for a start on another boot of the
/// machine, or of a server that kept none, whose seconds of the wall clock are all there is.
Option<std::int64_t> startedOnThisBoot(const StartedMatch& match, const Option<SteadyMoment>& steadyNow) {
    if (!match.steadyStart || !steadyNow || match.steadyStart.unsafeGet().boot != steadyNow.unsafeGet().boot)
        return None;
    return some(match.steadyStart.unsafeGet().ms);
}

/// When a match can have ended at the soonest: in seconds since the epoch on the wall clock, and in milliseconds on the
/// clock of the machine's boot, for a match that started on this one.
struct EarliestEnd {
    std::int64_t wall = 0;
    Option<std::int64_t> bootMs;

    /// Whether the match cannot have ended by `now` on the wall clock and `steadyNow` on the boot's: on the boot's
    /// clock where the match started on it, which a step of the wall clock meanwhile does not move.
    bool after(std::int64_t now, const Option<SteadyMoment>& steadyNow) const {
        if (bootMs && steadyNow) return steadyNow.unsafeGet().ms < bootMs.unsafeGet();
        return now < wall;
    }
};

/// When a match of `steps` at `rate` a second that began at the start of `match` can have ended at the soonest, with
/// the clocks' tolerance.
EarliestEnd earliestEnd(const StartedMatch& match, std::int32_t steps, std::int32_t rate,
                        const Option<SteadyMoment>& steadyNow) {
    const std::int64_t scaled = std::int64_t(steps) * (100 - clockTolerancePercent);
    const std::int64_t perSecond = 100 * std::int64_t(std::max(rate, 1));
    EarliestEnd end{match.startedOn + scaled / perSecond - slackSeconds, None};
    if (const auto started = startedOnThisBoot(match, steadyNow))
        end.bootMs = some(started.get() + scaled * 1000 / perSecond - slackSeconds * 1000);
    return end;
}

/// How long before `now` the match of `start` began, for the log: on the boot's clock where it started on this boot.
std::string sinceStart(const StartedMatch& start, std::int64_t now, const Option<SteadyMoment>& steadyNow) {
    if (const auto started = startedOnThisBoot(start, steadyNow))
        return format("{0:F1} s after its start on the server's steady clock",
                      double(steadyNow.unsafeGet().ms - started.get()) / 1000);
    return format("{0}, started at {1}", now, start.startedOn);
}

/// The longest match the server starts, in seconds; the time limit counts 60 frames a second.
std::int64_t longestMatchSeconds(const MatchLimits& limits, std::int32_t timeLimitFrames) {
    return std::max<std::int64_t>(limits.longestModeSeconds, std::max(timeLimitFrames, 0) / 60) + limits.marginSeconds;
}

MatchCheck refused(std::string code, std::string reason, const std::string& userId, std::string nonceHash = {}) {
    return {std::move(code), std::move(reason), userId, std::move(nonceHash), {}};
}

[[noreturn]] void refuse(const std::string& userId, const std::string& code, const std::string& reason) {
    logLine(LogSeverity::Warn, format("Refused the match report of {0} ({1}): {2}", userId, code, reason));
    throw RefusedException(code);
}

std::string nonceHashOf(const detrix::Nonce& nonce) {
    const auto digest = detrix::CryptoHash::sha256(nonce.bytes);
    return Base64::encode(std::span<const std::uint8_t>(digest));
}

bool sameUser(std::string_view a, std::string_view b) {
    const auto x = Guid::parse(a), y = Guid::parse(b);
    return x && y && x.get() == y.get();
}

/// The refusal of a report whose inputs of another player's slot differ from that player's own credited report, and
/// the log of an earlier one whose inputs of this player's slot differ from this one's.
void requireAgreeingSlots(RouteContext& c, const StartedMatch& start, const MatchCheck& check) {
    for (const SlotInputs& slot : check.slots) {
        const std::string owner = slot.owner.asString();
        for (const ReportedSlot& kept : c.matches->reportedSlots(start, owner)) {
            if (kept.reporter == c.userId) continue;
            const auto differs =
                slot.firstDifference({slot.owner, kept.firstSecond, SlotInputs::digestsOf(kept.digests)});
            if (!differs) continue;
            if (sameUser(kept.reporter, owner))
                refuse(c.userId, "inputs-differ",
                       format("its inputs of the slot of {0} differ from that player's own report from second {1}",
                              owner, differs.get()));
            if (sameUser(owner, c.userId))
                logLine(
                    LogSeverity::Warn,
                    format("The credited match report of {0} holds inputs of the slot of {1} that differ from {1}'s "
                           "own report from second {2}",
                           kept.reporter, c.userId, differs.get()));
        }
    }
}

/// The relay's room of an online match, as its start keeps it; none for a match played on the device.
Option<std::string> relayRoomOf(const StartedMatch& start) {
    const JsonObject* matched = start.matched.asObject();
    const JsonNode* room = matched ? matched->find(relayRoomKey) : nullptr;
    if (!room || !room->asText()) return None;
    return some(*room->asText());
}

/// Why the report of `user` disagrees with what the relay saw of its match, as a refusal's code and reason; none when
/// it agrees. The relay's record must cover every whole second of the report: until it does the report waits.
Option<std::pair<std::string, std::string>> witnessRefusal(const ReportedInputs& inputs, const detrix::QGuid& user,
                                                           const WitnessedMatches::Found& found, std::int32_t rate) {
    using Refusal = std::pair<std::string, std::string>;
    const corvex::WitnessedMatch& seen = found.match;
    if (found.contested)
        return some(Refusal{"unwitnessed-match", "rooms of other games, versions or times took its relay room's name"});
    const std::vector<SlotInputs> slots = everySlotInputsOf(inputs);
    if (slots.size() != seen.slots.size())
        return some(
            Refusal{"inputs-differ", format("it holds {0} slots; the relay saw {1}", slots.size(), seen.slots.size())});
    const std::int32_t reportEnd =
        slots.empty() ? 0 : slots.front().firstSecond + std::int32_t(slots.front().digests.size());
    if (seen.endSecond() < reportEnd) {
        if (seen.ended || seen.truncated)
            return some(Refusal{
                "inputs-differ",
                format("it holds inputs up to second {0}; the relay saw them up to {1}", reportEnd, seen.endSecond())});
        return some(Refusal{"match-not-witnessed",
                            format("the relay has told of its match up to second {0}, and its inputs go on to {1}",
                                   seen.endSecond(), reportEnd)});
    }
    const std::int32_t firstTick = inputs.ticks.empty() ? firstStep : inputs.ticks.front().tick;
    const std::vector<Option<detrix::RuntimePlayer>> owners = inputs.slotOwners();
    Option<std::size_t> ownSlot;
    for (std::size_t slot = 0; slot < seen.slots.size(); ++slot) {
        const corvex::WitnessedSlot& witnessed = seen.slots[slot];
        const auto differs = slots[slot].firstDifference({{}, witnessed.firstSecond, witnessed.digests});
        if (differs)
            return some(
                Refusal{"inputs-differ",
                        format("its inputs of slot {0} differ from the relay's from second {1}", slot, differs.get())});
        const bool owned = slot < owners.size() && owners[slot];
        if (witnessed.clientId.empty()) {
            if (owned)
                return some(Refusal{"inputs-differ", format("it holds a join in slot {0}, which nobody took", slot)});
            continue;
        }
        detrix::QGuid holder;
        if (!detrix::QGuid::tryParseAllocating(witnessed.clientId, holder))
            return some(Refusal{"inputs-differ", format("the relay saw slot {0} taken by no player", slot)});
        // One who sends another's join first in its own slot has it refused, at its own cost alone.
        if (owned && owners[slot].unsafeGet().userId != holder && holder == user)
            return some(Refusal{"join-refused", format("its join in slot {0} is not that of {1}, who took it", slot,
                                                       witnessed.clientId)});
        // A join that the report's ticks cover must be in them.
        if (!owned && witnessed.joinedTick >= firstTick)
            return some(Refusal{"inputs-differ", format("it holds no join of {0}, who took slot {1} at step {2}",
                                                        witnessed.clientId, slot, witnessed.joinedTick)});
        if (holder == user) ownSlot = some(slot);
    }
    if (!ownSlot) return some(Refusal{"inputs-differ", "the relay saw the player take no slot"});
    // A late joiner, or one that came back, starts from another's frame, fixed before it took its slot: its steps
    // begin at most as much earlier as a frame takes to come on a bad line.
    const std::int32_t joinedAt = seen.slots[ownSlot.get()].rejoinedTick;
    if (firstTick > firstStep &&
        (joinedAt <= firstStep || firstTick > joinedAt || joinedAt - firstTick > lateFrameSeconds * rate))
        return some(Refusal{"not-joined-late",
                            format("its inputs begin at step {0}; the relay saw the player take its slot at step {1}",
                                   firstTick, joinedAt)});
    return None;
}

/// Whether the relay saw `user` take its slot at the start of a match whose report of inputs from `firstTick` on it
/// agreed with: such inputs are those of a player who left and came back from another's frame.
bool cameBack(const corvex::WitnessedMatch& seen, const detrix::QGuid& user, std::int32_t firstTick) {
    if (firstTick <= firstStep) return false;
    return std::ranges::any_of(seen.slots, [&](const corvex::WitnessedSlot& slot) {
        detrix::QGuid holder;
        return slot.joinedTick <= firstStep && detrix::QGuid::tryParseAllocating(slot.clientId, holder) &&
               holder == user;
    });
}

/// Whether the slot that the relay saw `user` take holds `join` as its first join.
bool takenWith(const corvex::WitnessedMatch& seen, const std::vector<Option<detrix::RuntimePlayer>>& owners,
               const detrix::QGuid& user, const detrix::RuntimePlayer& join) {
    for (std::size_t slot = 0; slot < seen.slots.size() && slot < owners.size(); ++slot) {
        detrix::QGuid holder;
        if (!detrix::QGuid::tryParseAllocating(seen.slots[slot].clientId, holder) || holder != user) continue;
        return owners[slot] && owners[slot].unsafeGet().userId == user && owners[slot].unsafeGet().nonce == join.nonce;
    }
    return false;
}

/// Whether `seen` is the record of the match that `slots` were played in: it has as many slots, and each agrees with
/// it in every second that both cover. Every slot that a player joined begins with the nonce of that match's start,
/// so that the record of another match, even one between the same players, agrees with none of them.
bool recordOf(const corvex::WitnessedMatch& seen, const std::vector<SlotInputs>& slots) {
    if (slots.size() != seen.slots.size()) return false;
    for (std::size_t slot = 0; slot < slots.size(); ++slot) {
        const corvex::WitnessedSlot& witnessed = seen.slots[slot];
        if (slots[slot].firstDifference({{}, witnessed.firstSecond, witnessed.digests})) return false;
    }
    return true;
}

/// Which of `joins`, those in the name of `user`, is the player's own: the first whose match the server started for
/// the player and, of an online match, whose relay record is that of the match that `inputs` were played in and holds
/// it first in the slot which the relay saw the player take. Another player may send one in this one's name in a slot
/// of its own before the player's, made up or of an earlier match, in which the player may have held that slot.
/// Failing that, of the matches whose relay record is not in memory, an uncredited one before a credited one, and of
/// those the one started last: a nonce sent in the player's name by another is one that it saw in a match before, and
/// the report then waits for the record of the match chosen, or of the one played, which tells. Else the first of a
/// match that the server started and has not credited, else the first started, else the first, whose refusal then
/// tells why.
std::size_t ownJoin(const std::vector<detrix::RuntimePlayer>& joins, const ReportedInputs& inputs,
                    const detrix::QGuid& user,
                    const std::function<Option<StartedMatch>(const std::string& nonceHash)>& findStart,
                    const std::function<Option<WitnessedMatches::Found>(const std::string& room)>& findWitnessed) {
    const std::vector<Option<detrix::RuntimePlayer>> owners = inputs.slotOwners();
    const std::vector<SlotInputs> slots = everySlotInputsOf(inputs);
    Option<std::size_t> unwitnessed, uncredited, started;
    // Of `unwitnessed`: whether it is still uncredited, and when it started.
    std::pair<bool, std::int64_t> unwitnessedStart{};
    for (std::size_t i = 0; i < joins.size(); ++i) {
        const auto start = findStart(nonceHashOf(joins[i].nonce));
        if (!start) continue;
        if (!started) started = some(i);
        if (!uncredited && !start.unsafeGet().credited) uncredited = some(i);
        const auto room = relayRoomOf(start.unsafeGet());
        if (!room) return i;
        const auto found = findWitnessed(room.get());
        if (!found) {
            // A credited one cannot be credited again: it is the player's own only for a report sent again.
            const std::pair<bool, std::int64_t> when{!start.unsafeGet().credited, start.unsafeGet().startedOn};
            if (!unwitnessed || when > unwitnessedStart) {
                unwitnessed = some(i);
                unwitnessedStart = when;
            }
        } else if (recordOf(found.get().match, slots) && takenWith(found.get().match, owners, user, joins[i])) {
            return i;
        }
    }
    if (unwitnessed) return unwitnessed.get();
    if (uncredited) return uncredited.get();
    return started ? started.get() : 0;
}

Option<std::int64_t> integerOf(const JsonNode& node) {
    if (const auto unsignedValue = node.asUnsigned(); unsignedValue && unsignedValue.get() <= INT64_MAX)
        return some(std::int64_t(unsignedValue.get()));
    return node.asSigned();
}

} // namespace

std::uint32_t RefusedReports::usedBy(const std::string& userId, std::int64_t now) {
    const auto found = used_.find(userId);
    if (found == used_.end()) return 0;
    Used& used = found->second;
    const std::int64_t back =
        std::min<std::int64_t>(std::max<std::int64_t>(now - used.since, 0) / refillSeconds, used.count);
    used.count -= std::uint32_t(back);
    used.since += back * refillSeconds;
    if (used.count > 0) return used.count;
    used_.erase(found);
    return 0;
}

bool RefusedReports::mayCheck(const std::string& userId, std::int64_t now) {
    const std::lock_guard lock(mutex_);
    return usedBy(userId, now) < allowed;
}

void RefusedReports::refused(const std::string& userId, std::int64_t now) {
    const std::lock_guard lock(mutex_);
    if (usedBy(userId, now) == 0) used_[userId] = {0, now};
    used_[userId].count += 1;
}

StartedMatch startedMatch(const std::string& userId, const JsonNode& matched, std::int64_t now,
                          Option<SteadyMoment> steadyNow) {
    const JsonFields fields(matched, "matched");
    JsonObject kept;
    for (const JsonMember& member : fields.members()) {
        if (member.Key != "nonce" && member.Key != "sessionMode") kept.set(member.Key, member.Value);
    }
    // The same for every player of the match, as the rest is.
    const JsonObject* mode =
        fields.members().find("sessionMode") ? fields.members().find("sessionMode")->asObject() : nullptr;
    const JsonNode* room = mode ? mode->find("roomId") : nullptr;
    const JsonNode* type = mode ? mode->find("type") : nullptr;
    if (room && room->asText() && type && type->asText() && *type->asText() == "online")
        kept.set(std::string(relayRoomKey), *room);
    StartedMatch start{userId, nonceHashOf(detrix::Nonce{Base64::decode(fields.text("nonce"))}), now, std::move(kept),
                       false};
    start.steadyStart = std::move(steadyNow);
    return start;
}

void QuestDraws::drawn(const std::string& userId, std::uint32_t refresh, const SteadyMoment& at) {
    if (at.boot != boot_) {
        boot_ = at.boot;
        byUser_.clear();
        inOrder_.clear();
    }
    while (!inOrder_.empty() && (inOrder_.front().first < at.ms - keptMs || inOrder_.size() >= maxKept)) {
        const auto [ms, user] = std::move(inOrder_.front());
        inOrder_.pop_front();
        if (const auto found = byUser_.find(user); found != byUser_.end() && found->second.ms == ms)
            byUser_.erase(found);
    }
    byUser_[userId] = {refresh, at.ms};
    inOrder_.emplace_back(at.ms, userId);
}

Option<std::int64_t> QuestDraws::drawnAt(const std::string& userId, std::uint32_t refresh,
                                         const SteadyMoment& now) const {
    if (now.boot != boot_) return None;
    const auto found = byUser_.find(userId);
    if (found == byUser_.end() || found->second.refresh != refresh) return None;
    return some(found->second.ms);
}

bool requireQuestProgress(const RouteContext& c, const MatchClaim& claim, const StartedMatch& start) {
    if (!c.check) fail<InvalidOperationException>("A match report runs without its check.");
    // Drawn anew while the match was played: the client counted the quests that these replaced. Drawn in the second
    // that it started, either may have come first, and a claim on the old ones must not refuse the whole report.
    // Of one boot, the draw and the start are told apart on its clock.
    const auto started = startedOnThisBoot(start, c.steadyNow);
    const auto drawnAt = started && c.questDraws
                             ? c.questDraws->drawnAt(c.userId, c.state.dailyQuestRefresh, c.steadyNow.unsafeGet())
                             : None;
    const std::int64_t drawnOn =
        std::int64_t(c.state.dailyQuestRefresh) - std::int64_t(c.content.questRefreshHours) * secondsPerHour;
    if (drawnAt ? drawnAt.get() >= started.get() : drawnOn >= start.startedOn) return false;
    if (c.check->cameBack) return false;
    if (c.check->joinedLate) {
        requirePlausibleQuests(c.content.matchRules.limits, claim, c.state);
        return true;
    }
    for (std::size_t i = 0; i < questNames.size(); ++i) {
        const DailyQuest& quest = c.state.dailyQuests[i];
        if (!quest.progress) continue;
        // Less is what a client that counted nothing, or from an older state, sends: it credits no more than is due.
        const std::uint32_t gives = questProgressAfter(quest.type, quest.progress.unsafeGet(), c.check->played.deeds);
        if (claim.questProgress[i] > gives)
            refuse(c.userId, "quests-differ",
                   format("it claims {0} for the {1} quest {2} at {3}; the match gave {4}", claim.questProgress[i],
                          questNames[i], Json::Serialize(quest.type), quest.progress.unsafeGet(), gives));
    }
    return true;
}

bool sameResults(const JsonNode& a, const JsonNode& b) {
    const JsonObject* left = a.asObject();
    const JsonObject* right = b.asObject();
    if (!left || !right) {
        // Numbers compare by value, however each was written.
        const auto x = integerOf(a), y = integerOf(b);
        if (x && y) return x.get() == y.get();
        return a == b;
    }
    if (left->size() != right->size()) return false;
    for (const JsonMember& member : *left) {
        const JsonNode* other = right->find(member.Key);
        if (!other || !sameResults(member.Value, *other)) return false;
    }
    return true;
}

MatchCheck checkReportedMatch(
    const JsonFields& body, const std::string& userId, const MatchLimits& limits, std::int32_t timeLimitFrames,
    std::int64_t now, const std::function<Option<StartedMatch>(const std::string& nonceHash)>& findStart,
    const std::function<Option<WitnessedMatches::Found>(const std::string& room)>& findWitnessed,
    const Option<SteadyMoment>& steadyNow) {
    const std::string& text = body.text("inputs");
    const JsonNode& claimed = body.object("results").members();
    const std::int32_t rate = lockstep::DeterministicSessionConfig{}.simulationRate;
    ReportedInputs inputs;
    try {
        inputs = readReportedInputs(text, std::size_t(longestMatchSeconds(limits, timeLimitFrames) * rate));
    } catch (const FormatException& error) {
        return refused("unreadable-inputs", error.message(), userId);
    }
    detrix::QGuid user;
    if (!detrix::QGuid::tryParseAllocating(userId, user)) fail<InvalidOperationException>("Bad user id {0}", userId);
    const std::vector<detrix::RuntimePlayer> joins = inputs.joinsOf(user);
    if (joins.empty()) return refused("unknown-match", "the inputs hold no join of the player", userId);
    const std::string nonceHash =
        nonceHashOf(joins[joins.size() == 1 ? 0 : ownJoin(joins, inputs, user, findStart, findWitnessed)].nonce);
    const auto start = findStart(nonceHash);
    if (!start)
        return refused("unknown-match", "no match was started with the nonce it joined with", userId, nonceHash);
    if (start.unsafeGet().credited)
        return refused("match-credited", "its match was credited already", userId, nonceHash);
    // Before they are played, so that a report too early costs little.
    const std::int32_t lastStep = inputs.ticks.empty() ? 0 : inputs.ticks.back().tick;
    if (earliestEnd(start.unsafeGet(), lastStep, rate, steadyNow).after(now, steadyNow))
        return refused("too-early",
                       format("inputs of {0} steps cannot have been played by {1}", lastStep,
                              sinceStart(start.unsafeGet(), now, steadyNow)),
                       userId, nonceHash);

    const std::int32_t firstTick = inputs.ticks.empty() ? firstStep : inputs.ticks.front().tick;
    MatchCheck check{{}, {}, userId, nonceHash, {}, firstTick > firstStep};
    Option<WitnessedMatches::Found> witnessed;
    if (const auto room = relayRoomOf(start.unsafeGet())) {
        witnessed = findWitnessed(room.get());
        if (!witnessed)
            return refused("match-not-witnessed", "the relay has not told of its match yet", userId, nonceHash);
        if (const auto refusal = witnessRefusal(inputs, user, witnessed.get(), rate))
            return refused(refusal.get().first, refusal.get().second, userId, nonceHash);
        check.cameBack = cameBack(witnessed.get().match, user, firstTick);
        check.room = room.get();
    }
    // Each online slot is of the player whom the relay saw take it, whatever join another sent there in its name.
    std::vector<Option<detrix::QGuid>> holders;
    if (witnessed) {
        for (const corvex::WitnessedSlot& slot : witnessed.get().match.slots) {
            detrix::QGuid holder;
            holders.push_back(detrix::QGuid::tryParseAllocating(slot.clientId, holder) ? some(holder) : None);
        }
    }
    check.slots = slotInputsOf(inputs, holders);
    if (check.slots.size() < 2) check.slots.clear();
    JsonNode replayed;
    if (check.joinedLate) {
        if (start.unsafeGet().results.isNull())
            return refused("match-not-checked", "it was joined late, and nobody from its start has reported it yet",
                           userId, nonceHash);
        check.played = {true, start.unsafeGet().steps, rate, {}};
        replayed = start.unsafeGet().results;
        const JsonFields teams = JsonFields(start.unsafeGet().matched, "matched").object("gameModeWithTeams");
        if (teams.text("type") != "teamBased")
            check.firstWithoutTeams = some(sameUser(start.unsafeGet().firstPlace, userId));
    } else {
        try {
            check.played = playMatch(describeMatch(start.unsafeGet().matched), inputs, user);
        } catch (const FormatException& error) {
            return refused("unplayable-inputs", error.message(), userId, nonceHash);
        }
        // At worst a seat taken by another becomes a void: the match that it played is credited to nobody.
        // A refused join costs its own slot's player alone: the match went on with the slot unvalidated. That player
        // is the one whom the relay saw take the slot, whatever join it sent there first.
        const std::vector<Option<detrix::RuntimePlayer>> owners = inputs.slotOwners();
        for (const std::int32_t slot : check.played.refusedJoins) {
            const std::size_t index = std::size_t(slot);
            const bool own = witnessed
                                 ? index < witnessed.get().match.slots.size() &&
                                       sameUser(witnessed.get().match.slots[index].clientId, userId)
                                 : index < owners.size() && owners[index] && owners[index].unsafeGet().userId == user;
            if (own)
                return refused("join-refused", format("the match refused the join in slot {0}", slot), userId,
                               nonceHash);
        }
        if (!check.played.ended)
            return refused("match-not-ended",
                           format("the inputs end at step {0}, before the match", check.played.steps), userId,
                           nonceHash);
        replayed = check.played.results.toJsonObj();
        if (!detrix::GameModeExts::isTeamBased(check.played.deeds.mode))
            check.firstWithoutTeams = some(check.played.firstPlace && check.played.firstPlace.unsafeGet() == user);
    }
    if (!sameResults(claimed, replayed))
        return refused("results-differ",
                       format("it claims {0}; the match gave {1}", Json::Serialize(claimed), Json::Serialize(replayed)),
                       userId, nonceHash);
    return check;
}

StartedMatch requireCreditable(RouteContext& c) {
    if (!c.check || !c.matches) fail<InvalidOperationException>("A match report runs without its check.");
    const MatchCheck& check = *c.check;
    const auto start = check.nonceHash.empty() ? None : c.matches->find(c.userId, check.nonceHash);
    if ((check.refusal == "match-not-checked" || check.refusal == "match-not-witnessed") && start) {
        const std::int64_t waits =
            longestMatchSeconds(c.content.matchRules.limits, c.settings.matchTimeLimitFrames) + lateReportSeconds;
        const auto started = startedOnThisBoot(start.unsafeGet(), c.steadyNow);
        const bool over = started ? c.steadyNow.unsafeGet().ms - started.get() > waits * 1000
                                  : c.now > start.unsafeGet().startedOn + waits;
        if (over)
            refuse(c.userId, check.refusal == "match-not-witnessed" ? "unwitnessed-match" : "unverifiable-match",
                   check.reason + ", long after its end");
        logLine(LogSeverity::Info, format("Held back the match report of {0}: {1}", c.userId, check.reason));
        throw NotYetException(check.refusal);
    }
    if (!check.refusal.empty()) refuse(c.userId, check.refusal, check.reason);
    if (!start) refuse(c.userId, "unknown-match", "its start is forgotten");
    if (start.unsafeGet().credited) refuse(c.userId, "match-credited", "its match was credited already");
    const EarliestEnd playedUntil = earliestEnd(start.unsafeGet(), check.played.steps, check.played.rate, c.steadyNow);
    if (playedUntil.after(c.now, c.steadyNow))
        refuse(c.userId, "too-early",
               format("a match of {0} steps cannot have ended by {1}", check.played.steps,
                      sinceStart(start.unsafeGet(), c.now, c.steadyNow)));
    // A player plays one match at a time: matches played at once, as a client with no window can, pay once.
    if (c.matches->overlapsCredited(start.unsafeGet(), playedUntil.wall, playedUntil.bootMs))
        refuse(c.userId, "overlapping-match",
               format("another match of the player's was under way between {0} and {1}", start.unsafeGet().startedOn,
                      playedUntil.wall));
    requireAgreeingSlots(c, start.unsafeGet(), check);
    c.matches->markCredited(c.userId, check.nonceHash, playedUntil.wall, playedUntil.bootMs);
    std::vector<ReportedSlot> slots;
    for (const SlotInputs& slot : check.slots)
        slots.push_back({c.userId, slot.owner.asString(), slot.firstSecond, slot.digestBytes()});
    c.matches->recordSlots(start.unsafeGet(), slots);
    if (!check.joinedLate)
        c.matches->recordResults(start.unsafeGet(), check.played.results.toJsonObj(), check.played.steps,
                                 check.played.firstPlace ? check.played.firstPlace.unsafeGet().asString() : "");
    return start.unsafeGet();
}

} // namespace server
