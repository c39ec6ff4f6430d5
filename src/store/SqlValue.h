#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace orvane {

// One statement parameter. Only text, 64-bit integers and doubles bind as themselves; every other
// value (Booleans, int, a null marker, an empty optional) binds as NULL, so callers convert flags
// and counts to std::int64_t first.
class SqlValue
{
public:
    using Storage = std::variant<std::monostate, std::string, std::int64_t, double>;

    SqlValue() = default;
    SqlValue(std::string text)
        : storage(std::move(text))
    {
    }
    SqlValue(std::string_view text)
        : storage(std::string(text))
    {
    }
    SqlValue(const char* text)
        : storage(std::string(text))
    {
    }
    SqlValue(std::int64_t integer)
        : storage(integer)
    {
    }
    SqlValue(double real)
        : storage(real)
    {
    }
    template<typename T> SqlValue(const std::optional<T>& optional)
    {
        if (optional) {
            storage = SqlValue(*optional).storage;
        }
    }
    // Anything else is NULL.
    template<typename T> SqlValue(const T&) { }

    const Storage& value() const { return storage; }

private:
    Storage storage;
};

} // namespace orvane
