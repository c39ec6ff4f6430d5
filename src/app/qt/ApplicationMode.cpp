/*
 * Running the application here throws NotBuiltYet whatever the arguments, and never returns.
 */
#include "app/qt/ApplicationMode.h"

#include "app/NotBuiltYet.h"

namespace orvane {

void ApplicationMode::run(int, char**, const std::filesystem::path&, const std::filesystem::path&)
{
    throw NotBuiltYet();
}

} // namespace orvane
