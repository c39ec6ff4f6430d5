#pragma once

// simdjson's DOM types for declarations only. simdjson.h takes seconds to compile, so headers name
// the types from here and only the files that read JSON include the library itself.
namespace simdjson {

template<typename T> struct simdjson_result;

namespace dom {
class array;
class document;
class element;
class object;
class parser;
} // namespace dom

} // namespace simdjson
