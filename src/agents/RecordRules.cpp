/*
 * Turns simdjson lookup results into plain values under one set of conversions. A failed lookup
 * carries its error inside the value and is answered like a value of the wrong kind, so a parser
 * can pass a lookup on unchecked. Stamps and counts build on the filtered number, and the model
 * name builds on the text reader. Text views, objects and arrays point into the parsed document
 * and hold only as long as it does.
 */
#include "agents/RecordRules.h"

#include "agents/InternetDateTime.h"
#include "text/Placeholders.h"

#include <locale.h>
#include <simdjson.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace orvane {
namespace {

using simdjson::dom::element_type;

constexpr double millisecondsAbove = 1e11;
constexpr double largestCount = 9e12;

// strtod_l gives the C grammar (sign, hexadecimal forms, exponents) whatever the process locale is.
locale_t cLocale()
{
    // Created once on first use and kept for the life of the process, so it is not freed.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t {});
    return locale;
}

std::optional<double> numericText(std::string_view text)
{
    // strtod skips leading blanks; a numeric text here must be the number and nothing else.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text.front()))) {
        return std::nullopt;
    }
    // strtod_l needs a terminating zero, which a string_view does not promise.
    const std::string terminated(text);
    char* end = nullptr;
    const double value = strtod_l(terminated.c_str(), &end, cLocale());
    // The number must reach the end of the text: "12" gives 12, "12px" gives none. "nan" and "inf"
    // do pass here and are dropped by number().
    if (end != terminated.c_str() + terminated.size()) {
        return std::nullopt;
    }
    return value;
}

std::optional<double> rawNumber(const RecordRules::Value& value)
{
    simdjson::dom::element element;
    if (value.get(element) != simdjson::SUCCESS) {
        return std::nullopt;
    }
    switch (element.type()) {
    case element_type::STRING:
        return numericText(element.get_string().value_unsafe());
    case element_type::INT64:
        return static_cast<double>(element.get_int64().value_unsafe());
    case element_type::UINT64:
        return static_cast<double>(element.get_uint64().value_unsafe());
    case element_type::DOUBLE:
        return element.get_double().value_unsafe();
    case element_type::BOOL:
        return element.get_bool().value_unsafe() ? 1.0 : 0.0;
    default:
        return std::nullopt;
    }
}

// Shortest round-trip digits, never in exponent form.
std::string fixed(double value)
{
    // Large enough for every double: the largest needs 309 digits, and 5e-324 needs 326
    // characters.
    char buffer[400];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return std::string(buffer, written.ptr);
}

} // namespace

std::optional<double> RecordRules::number(const Value& value)
{
    const auto result = rawNumber(value);
    if (!result || std::isnan(*result) || std::isinf(*result) || *result < 0) {
        return std::nullopt;
    }
    return result;
}

std::optional<double> RecordRules::stamp(const Value& value)
{
    // 1700000000000 is above the limit and becomes 1700000000, while 1700000000 stays as it is. A
    // numeric text is taken as a number here before it is tried as a date.
    if (const auto seconds = number(value)) {
        return *seconds > millisecondsAbove ? *seconds / 1000 : *seconds;
    }
    if (const auto written = text(value)) {
        return InternetDateTime::seconds(*written);
    }
    return std::nullopt;
}

std::int64_t RecordRules::count(const Value& value)
{
    const auto result = number(value);
    // The limit is tested before the cast, because converting a double outside the int64 range is
    // undefined. 12.9 gives 12.
    if (!result || *result > largestCount) {
        return 0;
    }
    return static_cast<std::int64_t>(*result);
}

std::optional<std::string_view> RecordRules::text(const Value& value)
{
    std::string_view result;
    if (value.get(result) != simdjson::SUCCESS) {
        return std::nullopt;
    }
    return result;
}

std::optional<simdjson::dom::object> RecordRules::object(const Value& value)
{
    simdjson::dom::object result;
    if (value.get(result) != simdjson::SUCCESS) {
        return std::nullopt;
    }
    return result;
}

std::optional<simdjson::dom::array> RecordRules::array(const Value& value)
{
    simdjson::dom::array result;
    if (value.get(result) != simdjson::SUCCESS) {
        return std::nullopt;
    }
    return result;
}

std::string RecordRules::model(const Value& value)
{
    // Only a missing or non-text value gets the placeholder; an empty name is returned empty.
    const auto name = text(value);
    return name ? std::string(*name) : std::string(unrecordedModel);
}

std::string RecordRules::plainText(simdjson::dom::element value)
{
    switch (value.type()) {
    case element_type::STRING:
        return std::string(value.get_string().value_unsafe());
    case element_type::INT64:
        return std::to_string(value.get_int64().value_unsafe());
    case element_type::UINT64:
        return std::to_string(value.get_uint64().value_unsafe());
    case element_type::DOUBLE:
        return fixed(value.get_double().value_unsafe());
    case element_type::BOOL:
        return value.get_bool().value_unsafe() ? "1" : "0";
    // Objects, arrays and null land here; null becomes the text "null".
    default:
        return simdjson::minify(value);
    }
}

std::string RecordRules::decimal(double value)
{
    std::string result = fixed(value);
    // 3 is written "3" and becomes "3.0", 0.5 stays, and infinities and not-a-number get no
    // suffix.
    if (std::isfinite(value) && result.find('.') == std::string::npos) {
        result += ".0";
    }
    return result;
}

} // namespace orvane
