#include <gmock/gmock.h>

#include "platform/lockstep/session/online/arbiter.h"

namespace lockstep::test {
namespace {

using protocol::PacketType;

/// What the arbiter sends, and the seats it tells its witness of.
struct Recording : IArbiterTransport {
    std::vector<std::pair<std::int32_t, Bytes>> sent;
    /// Client and the first tick that it may fill.
    std::vector<std::pair<std::string, std::int32_t>> seats;

    void send(std::int32_t peer, ByteView packet) override {
        sent.emplace_back(peer, Bytes(packet.begin(), packet.end()));
    }
    void seated(std::string_view clientId, std::size_t, std::size_t, std::int32_t tick) override {
        seats.emplace_back(std::string(clientId), tick);
    }

    /// The reason of the refusal sent to `peer` last, or empty when none was.
    std::string refusalTo(std::int32_t peer) const {
        for (auto at = sent.rbegin(); at != sent.rend(); ++at) {
            if (at->first != peer) continue;
            auto stream = BitStream::reader(at->second);
            protocol::Header header;
            header.Serialize(stream);
            if (header.type == PacketType::Refusal) return stream.readText();
        }
        return {};
    }
};

constexpr protocol::MatchShape onePlayer{1, 30, 3};

Bytes joinOf(std::string clientId, std::int32_t initialTick) {
    auto stream = BitStream::writer();
    protocol::Header{PacketType::Join, 7}.Serialize(stream);
    protocol::Join{0, onePlayer, 1, initialTick, std::move(clientId)}.Serialize(stream);
    return stream.toBytes();
}

TEST(ArbiterJoin, AClientComingBackFromASnapshotAheadOfTheMatchIsRefusedAndOneAtItsTickIsSeated) {
    Recording transport;
    Arbiter arbiter(transport);
    ASSERT_TRUE(arbiter.receive(1, joinOf("player", 0), 0));
    // The match starts at once with its one slot taken, and fixes ticks while the player is awaited.
    double now = 0;
    for (; now < 1.5; now += 0.01) arbiter.update(now);
    const std::int32_t fixed = arbiter.fixedTick();
    ASSERT_GT(fixed, 0);
    ASSERT_EQ(transport.seats.size(), 1u);
    arbiter.disconnect(1);

    const struct {
        std::int32_t ahead;
        bool seated;
    } cases[] = {{1, false}, {protocol::maxInputLead, false}, {1000000, false}, {0, true}, {-fixed, true}};
    std::int32_t peer = 1;
    for (const auto& c : cases) {
        ++peer;
        const std::size_t seatsBefore = transport.seats.size();
        EXPECT_TRUE(arbiter.receive(peer, joinOf("player", fixed + c.ahead), now)) << c.ahead;
        if (c.seated) {
            ASSERT_EQ(transport.seats.size(), seatsBefore + 1) << c.ahead;
            EXPECT_EQ(transport.seats.back(), std::pair(std::string("player"), fixed + 1)) << c.ahead;
            EXPECT_EQ(transport.refusalTo(peer), "") << c.ahead;
            arbiter.disconnect(peer);
        } else {
            EXPECT_EQ(transport.seats.size(), seatsBefore) << c.ahead;
            EXPECT_EQ(transport.refusalTo(peer), "The snapshot lies in the match's future.") << c.ahead;
        }
    }
}

} // namespace
} // namespace lockstep::test
