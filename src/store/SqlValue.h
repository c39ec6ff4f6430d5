#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace orvane {

// One statement parameter: NULL, text, a 64-bit integer or a double. Flags and int are widened to
// 64-bit integers on purpose; any other type (an unsigned size, a pointer) does not compile, so no
// value is silently bound as something else.
class SqlValue
{
public:
    using Storage = std::variant<std::monostate, std::string, std::int64_t, double>;

    SqlValue(std::nullptr_t) { }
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
    SqlValue(int integer)
        : storage(std::int64_t {integer})
    {
    }
    // A template, so that a pointer or another type convertible to bool does not end up here.
    template<std::same_as<bool> Flag>
    SqlValue(Flag flag)
        : storage(std::int64_t {flag ? 1 : 0})
    {
    }
    SqlValue(double real)
        : storage(real)
    {
    }
    // An empty optional is NULL.
    template<typename T>
    requires std::constructible_from<SqlValue, const T&> SqlValue(const std::optional<T>& optional)
    {
        if (optional) {
            storage = SqlValue(*optional).storage;
        }
    }

    const Storage& value() const { return storage; }

private:
    Storage storage;
};

} // namespace orvane
