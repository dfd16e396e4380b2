/*
 * Builds the binary form of the last seen offer on the first call and returns that same object on
 * later ones.
 */
#include "menus/framework/menu_records.h"

namespace menus {

const ISerializedRW<SpecialOfferSeenLast>& SpecialOfferSeenLast::rw() {
    static const auto& rw = immortal(SerializedRW::and_(SerializedRW::dateTime(), SerializedRW::integer(),
                                                        SerializedRW::construct<SpecialOfferSeenLast>,
                                                        &SpecialOfferSeenLast::day, &SpecialOfferSeenLast::id));
    return rw;
}

} // namespace menus
