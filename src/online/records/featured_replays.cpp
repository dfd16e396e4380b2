/*
 * Turns the id of one replay into a request body and parses the replies to that request and to the
 * listing of replays. A reply carries a "type" tag that selects the concrete response class, and
 * the matcher later recovers that class by dynamic cast. The listing is built in layers: the reply
 * parser uses the list parser, which uses the entry parser.
 */
#include "online/records/featured_replays.h"

#include "core/json/collection_parsers.h"
#include "progression/metagame/parsing.h"
#include "records/matched/parsers.h"

namespace online {
namespace {

namespace Parsers = qel::replays::Parsers;

} // namespace

JsonObject GetFeaturedReplay::Request::toJsonObj() const { return JsonObject{{"id", id.asString()}}; }

const std::shared_ptr<const GetFeaturedReplay::NotFound>& GetFeaturedReplay::NotFound::instance() {
    // Allocated once and deliberately never freed, so the shared object stays valid even while
    // other statics are destroyed at exit.
    static const auto& shared = *new std::shared_ptr<const NotFound>(std::make_shared<const NotFound>());
    return shared;
}

const ConfigParser<GetFeaturedReplay::ResponsePtr>& GetFeaturedReplay::Response::parser() {
    return objectParser([](const Config& c) -> ResponsePtr {
        // The tag is read first because "data" belongs to "found" alone; a "notFound" reply needs
        // no other key. Any other tag is an error and is not taken for a missing replay.
        const std::string type = c.getString("type");
        if (type == "notFound") return NotFound::instance();
        if (type == "found") return std::make_shared<const Found>(c.get("data", Parsers::base64ByteArray()));
        fail<FormatException>("unknown type '{0}'", type);
    });
}

void IFeaturedReplayResponseMatcher::voidMatch(const GetFeaturedReplay::IFeaturedReplayResponse* response,
                                               const std::function<void(const GetFeaturedReplay::NotFound&)>& notFound,
                                               const std::function<void(const GetFeaturedReplay::Found&)>& found) {
    // A null response fails both casts, so neither action runs, whereas `match` throws for it.
    if (const auto* r = dynamic_cast<const GetFeaturedReplay::NotFound*>(response))
        notFound(*r);
    else if (const auto* r = dynamic_cast<const GetFeaturedReplay::Found*>(response))
        found(*r);
}

const ConfigParser<ListFeaturedReplays::Replay>& ListFeaturedReplays::Replay::parser() {
    return objectParser([](const Config& c) {
        Replay replay;
        // The dotted keys reach into the nested "client" object.
        replay.id = c.get("client.id", ReplayId::parser());
        replay.userId = c.get("client.userId", UserId::parser());
        replay.username = c.getString("username");
        replay.level = c.get("client.level", Level::parser());
        replay.map = c.get("client.map", MapGuid::parser());
        replay.mode = c.get("client.mode", Parsers::teamGameMode());
        replay.character = c.get("client.character", Parsers::upgradableGuid());
        replay.createdOn = c.get("client.createdOn", UnixTime::parser());
        return replay;
    });
}

const ConfigParser<ImmutableArray<ListFeaturedReplays::Replay>>& ListFeaturedReplays::Replay::listParser() {
    static const auto& parser = immortal(Config::immutableArrayParser(Replay::parser()));
    return parser;
}

const ConfigParser<ListFeaturedReplays::Response>& ListFeaturedReplays::Response::parser() {
    return objectParser([](const Config& c) { return Response{c.get("replays", Replay::listParser())}; });
}

} // namespace online
