/*
 * Turns the small quantity types into text, reads percentages from config, and supplies price
 * arithmetic and the age calculation. The shared parser and arithmetic table are built once, on
 * first use.
 */
#include "core/data/quantities.h"

#include "core/data/numeric.h"
#include "core/json/config.h"
#include "core/time/date_time.h"

namespace qel::lib {

std::string Percentage::ToString() const { return format("Percentage(_value: {0})", value_); }

const ConfigParser<Percentage>& Percentage::parser() {
    static const auto& parser = immortal(Config::floatParser().mapTo<Percentage>());
    return parser;
}

std::string Price::ToString() const { return format("{0}({1:G15})", "Price", cents * 0.01); }

const Numeric<Price>& Price::numeric() {
    // Every operand is a raw count of cents, so a plain factor goes through fromInt: 250 cents
    // times fromInt(3) is 750 cents.
    static const auto& numeric = immortal(Numeric<Price>({
        .add = [](Price a, Price b) { return Price{wrappingAdd(a.cents, b.cents)}; },
        .subtract = [](Price a, Price b) { return Price{wrappingSub(a.cents, b.cents)}; },
        .mult = [](Price a, Price b) { return Price{wrappingMul(a.cents, b.cents)}; },
        .div = [](Price a, Price b) { return Price{safeDivide(a.cents, b.cents)}; },
        .fromInt = [](std::int32_t cents) { return Price{cents}; },
    }));
    return numeric;
}

Either<std::string, Age> Age::calculate(const DateTime& birthDate, const DateTime& now) {
    // Pairs compare month first, then day. Born on 20 May 2000, a player is 19 on 19 May 2020 and
    // 20 a day later.
    const bool birthdayToCome = std::pair(now.month(), now.day()) < std::pair(birthDate.month(), birthDate.day());
    const int years = now.year() - birthDate.year() - birthdayToCome;
    // Must come before the unsigned cast, which would turn -1 into 4,294,967,295.
    if (years < 0) return format("Player age is negative: {0}", years);
    return Age{static_cast<std::uint32_t>(years)};
}

std::string Age::asString() const { return toText(value); }

std::string Age::ToString() const { return format("{0}({1})", "Age", value); }

std::string Size::ToString() const { return format("{0}[{1}x{2}]", "Size", width, height); }

} // namespace qel::lib
