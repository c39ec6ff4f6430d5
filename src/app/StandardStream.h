#pragma once

#include <ext/stdio_sync_filebuf.h>

#include <cstdio>
#include <optional>
#include <ostream>

namespace orvane {

// Standard output or error over C's stream, as std::cout and std::cerr write by default, made on
// first use: <iostream> would build the eight standard streams, and with them the locales, in
// every process, the hook's too.
class StandardStream
{
public:
    explicit StandardStream(std::FILE* file)
        : file(file)
    {
    }

    std::ostream& get()
    {
        if (!stream) {
            buffer.emplace(file);
            stream.emplace(&*buffer);
        }
        return *stream;
    }

    // False when something written could not be.
    bool flush() { return !stream || stream->flush(); }

private:
    std::FILE* file;
    std::optional<__gnu_cxx::stdio_sync_filebuf<char>> buffer;
    std::optional<std::ostream> stream;
};

} // namespace orvane
