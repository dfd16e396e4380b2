/*
 * Builds the JSON for requests to the friend service. toJsonObj() makes the envelope from the
 * message's type and its data, which IOutMsg fetches from the struct it holds; each struct writes
 * its own keys. IOutMsg::msgId() finds out from the shape of the held struct whether there is an
 * id to match a confirmation with.
 */
#include "online/friends/out_msg.h"

namespace online::OutMsg {

JsonObject Auth::dataJsonObj() const {
    return JsonObject{{"sessionToken", sessionToken.asString()},
                      {"status", status.toJsonObj()},
                      {"gameVersion", gameVersion.asString()},
                      {"clientPlatform", clientPlatform.asString()}};
}

// Covers the same four fields as the defaulted operator==, so equal values have equal hashes. A
// new field has to be added here by hand, and to the JSON above.
std::int32_t Auth::GetHashCode() const {
    std::int32_t hash = hashOf(sessionToken);
    hash = combineHash(hash, hashOf(status));
    hash = combineHash(hash, hashOf(gameVersion));
    return combineHash(hash, hashOf(clientPlatform));
}

std::string Auth::ToString() const {
    return format("Auth(status: {0}, gameVersion: {1}, clientPlatform: {2})", status, gameVersion, clientPlatform);
}

JsonObject FindFriend::dataJsonObj() const { return JsonObject{{"nameStartsWith", nameStartsWith}}; }

JsonObject SendFriendRequest::dataJsonObj() const {
    return JsonObject{{"msgId", msgId.asString()}, {"to", to.asString()}};
}

JsonObject AcceptFriendRequest::dataJsonObj() const {
    return JsonObject{{"msgId", msgId.asString()}, {"from", from.asString()}};
}

JsonObject UpdateStatus::dataJsonObj() const { return JsonObject{{"status", status.toJsonObj()}}; }

JsonObject Unfriend::dataJsonObj() const { return JsonObject{{"msgId", msgId.asString()}, {"id", id.asString()}}; }

JsonObject InviteToParty::dataJsonObj() const {
    return JsonObject{{"msgId", msgId.asString()}, {"userId", userId.asString()}};
}

JsonObject DeclinePartyInvitation::dataJsonObj() const { return JsonObject{{"from", fromUserId.asString()}}; }

JsonObject AcceptPartyInvitation::dataJsonObj() const {
    // The key "regions" is written in both cases; without regions its value is a default JsonNode.
    return JsonObject{{"from", fromUserId.asString()},
                      {"regions", regions.isSome() ? JsonNode(regions.get().dataJsonObj()) : JsonNode()}};
}

JsonObject SetReady::dataJsonObj() const {
    return JsonObject{{"msgId", msgId.asString()}, {"regions", regions.dataJsonObj()}};
}

JsonObject SetNotReady::dataJsonObj() const { return JsonObject{{"msgId", msgId.asString()}}; }

JsonObject UpdateRegions::dataJsonObj() const { return JsonObject{{"regions", regions.dataJsonObj()}}; }

JsonObject LeaveParty::dataJsonObj() const { return JsonObject{{"msgId", msgId.asString()}}; }

JsonObject SetGameModes::dataJsonObj() const {
    return JsonObject{{"msgId", msgId.asString()}, {"gameModes", gameModes.dataJsonObj()}};
}

JsonObject ChatMsg::dataJsonObj() const { return JsonObject{{"text", text}, {"chat", ChatType_::toJson(chat)}}; }

JsonObject SearchingForOpenParty::dataJsonObj() const {
    return JsonObject{{"msgId", msgId.asString()}, {"regions", regions.dataJsonObj()}};
}

JsonObject SetOpenParty::dataJsonObj() const {
    // Unwraps the flag, so the JSON holds a bare true or false, the form that OpenParty::parser()
    // reads.
    return JsonObject{{"msgId", msgId.asString()}, {"openParty", openParty.b}};
}

JsonObject StartSingleMatchmaking::dataJsonObj() const { return JsonObject{{"request", request.toJsonObj()}}; }

JsonObject SetMatchmakingSettings::dataJsonObj() const {
    return JsonObject{{"msgId", msgId.asString()}, {"settings", settings.dataJsonObj()}};
}

// A LeaveParty gives "leave-party" with the msgId in its data; a CancelSingleMatchmaking gives its
// type with an empty object. Both keys are thus present for either kind.
JsonObject toJsonObj(const IOutMsg& msg) {
    return JsonObject{{"type", JsonNode(msg.type())}, {"data", msg.dataJsonObj()}};
}

} // namespace online::OutMsg

namespace online {

Option<MsgId> IOutMsg::msgId() const {
    return std::visit(
        [](const auto& m) -> Option<MsgId> {
            // Decided at compile time for each alternative. The test asks only for a msgId member
            // that converts to MsgId, so a new struct with such a field is covered without a
            // change here. The other branch is needed because m.msgId would not compile for a kind
            // like FindFriend.
            if constexpr (IOutMsgWithConfirmation<std::decay_t<decltype(m)>>) {
                return some(m.msgId);
            } else {
                return None;
            }
        },
        v);
}

} // namespace online
