#include "platform/relay/server/seat_tickets.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include "core/errors.h"
#include "core/exts/encodings.h"
#include "platform/relay/server/witness_channel.h"

namespace corvex {
namespace {

constexpr std::size_t keyBytes = 32;
/// What the key of the tickets is derived from the shared secret with.
constexpr std::string_view keyPurpose = "stravelle seat tickets";

Bytes hmacOf(ByteSpan key, ByteSpan message) {
    Bytes code(EVP_MAX_MD_SIZE);
    unsigned int size = 0;
    if (!HMAC(EVP_sha256(), key.data(), int(key.size()), message.data(), message.size(), code.data(), &size))
        fail("HMAC-SHA256 is not available");
    code.resize(size);
    return code;
}

ByteSpan bytesOf(std::string_view text) { return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}; }

} // namespace

SeatTickets::SeatTickets(std::string_view secret) : key_(hmacOf(bytesOf(secret), bytesOf(keyPurpose))) {}

SeatTickets SeatTickets::random() {
    SeatTickets tickets;
    tickets.key_.resize(keyBytes);
    if (RAND_bytes(tickets.key_.data(), int(keyBytes)) != 1) fail("The system gives no random bytes");
    return tickets;
}

Bytes SeatTickets::codeOf(std::string_view room, std::string_view user) const {
    // The room's length first, so that no other pair of texts signs the same bytes.
    Bytes message;
    for (int shift = 24; shift >= 0; shift -= 8) message.push_back(std::uint8_t(room.size() >> shift));
    message.insert(message.end(), room.begin(), room.end());
    message.insert(message.end(), user.begin(), user.end());
    return hmacOf(key_, message);
}

std::string SeatTickets::issue(std::string_view room, std::string_view user) const {
    return std::string(user) + "." + Base64::encode(codeOf(room, user));
}

Option<std::string> SeatTickets::holder(std::string_view room, std::string_view ticket) const {
    const auto dot = ticket.rfind('.');
    if (dot == std::string_view::npos) return None;
    const std::string_view user = ticket.substr(0, dot);
    Bytes code;
    try {
        code = Base64::decode(ticket.substr(dot + 1));
    } catch (const FormatException&) {
        return None;
    }
    if (!witness_channel::sameMac(code, codeOf(room, user))) return None;
    return some(std::string(user));
}

} // namespace corvex
