#include "platform/relay/server/seat_tickets.h"

#include <charconv>

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include "core/errors.h"
#include "core/exts/encodings.h"
#include "core/text/format.h"
#include "platform/lockstep/session/player_ref.h"
#include "platform/lockstep/session/session_config.h"
#include "platform/relay/server/witness_channel.h"

namespace corvex {
namespace {

constexpr std::size_t keyBytes = 32;
/// What the key of the tickets is derived from the shared secret with.
constexpr std::string_view keyPurpose = "stravelle seat tickets";
/// Begins what a ticket signs, so that a ticket of the form before it signs other bytes.
constexpr std::uint8_t ticketForm = 2;
/// The numbers after the player's id.
constexpr std::size_t numberFields = 6;

Bytes hmacOf(ByteSpan key, ByteSpan message) {
    Bytes code(EVP_MAX_MD_SIZE);
    unsigned int size = 0;
    if (!HMAC(EVP_sha256(), key.data(), int(key.size()), message.data(), message.size(), code.data(), &size))
        fail("HMAC-SHA256 is not available");
    code.resize(size);
    return code;
}

ByteSpan bytesOf(std::string_view text) { return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}; }

void putNumber(Bytes& into, std::uint64_t value, int size) {
    for (int shift = 8 * (size - 1); shift >= 0; shift -= 8) into.push_back(std::uint8_t(value >> shift));
}

/// Its length first, so that no other texts sign the same bytes.
void putText(Bytes& into, std::string_view text) {
    putNumber(into, text.size(), 4);
    into.insert(into.end(), text.begin(), text.end());
}

/// The decimal number that `text` begins with, up to a dot; none for anything else.
Option<std::int64_t> numberOf(std::string_view text) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return None;
    return some(value);
}

} // namespace

SeatTickets::SeatTickets(std::string_view secret) : key_(hmacOf(bytesOf(secret), bytesOf(keyPurpose))) {}

SeatTickets SeatTickets::random() {
    SeatTickets tickets;
    tickets.key_.resize(keyBytes);
    if (RAND_bytes(tickets.key_.data(), int(keyBytes)) != 1) fail("The system gives no random bytes");
    return tickets;
}

Bytes SeatTickets::codeOf(const SeatTicket& seat) const {
    Bytes message{ticketForm};
    for (const std::string_view text : {seat.room, seat.user, seat.relay, seat.version}) putText(message, text);
    for (const std::uint8_t number :
         {seat.shape.playerCount, seat.shape.simulationRate, seat.shape.inputSize, seat.localPlayers})
        message.push_back(number);
    putNumber(message, std::uint64_t(seat.issued), 8);
    putNumber(message, std::uint64_t(seat.until), 8);
    return hmacOf(key_, message);
}

std::string SeatTickets::issue(const SeatTicket& seat) const {
    return format("{0}.{1}.{2}.{3}.{4}.{5}.{6}.{7}", seat.user, int(seat.shape.playerCount), int(seat.localPlayers),
                  int(seat.shape.simulationRate), int(seat.shape.inputSize), seat.issued, seat.until,
                  Base64::encode(codeOf(seat)));
}

Option<SeatTicket> SeatTickets::read(std::string_view ticket, std::string_view room, std::string_view relay,
                                     std::string_view version) const {
    // From the end, since the code and the numbers hold no dot.
    std::string_view rest = ticket;
    std::int64_t numbers[numberFields] = {};
    const auto lastField = [&]() -> Option<std::string_view> {
        const auto dot = rest.rfind('.');
        if (dot == std::string_view::npos) return None;
        const std::string_view field = rest.substr(dot + 1);
        rest = rest.substr(0, dot);
        return some(field);
    };
    if (lastField().isNone()) return None;
    for (std::size_t index = numberFields; index-- > 0;) {
        const auto field = lastField();
        const auto number = field.isSome() ? numberOf(field.get()) : None;
        if (number.isNone()) return None;
        numbers[index] = number.get();
    }
    const auto inByte = [](std::int64_t value) { return value >= 1 && value <= 255; };
    if (!inByte(numbers[0]) || !inByte(numbers[1]) || !inByte(numbers[2]) || !inByte(numbers[3])) return None;
    SeatTicket seat{std::string(room),
                    std::string(rest),
                    std::string(relay),
                    std::string(version),
                    {std::uint8_t(numbers[0]), std::uint8_t(numbers[2]), std::uint8_t(numbers[3])},
                    std::uint8_t(numbers[1]),
                    numbers[4],
                    numbers[5]};
    // The whole ticket as it was issued, so that no byte of it may differ: each number in its one form, the code of
    // the one length.
    const std::string issued = issue(seat);
    if (!witness_channel::sameMac(bytesOf(ticket), bytesOf(issued))) return None;
    if (seat.user.empty() || seat.shape.playerCount > lockstep::maxPlayers ||
        seat.shape.simulationRate > lockstep::maxSimulationRate || seat.shape.playerCount % seat.localPlayers != 0)
        return None;
    return some(std::move(seat));
}

} // namespace corvex
