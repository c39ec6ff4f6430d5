#include "app/SnapshotCommand.h"

#include "app/NotBuiltYet.h"

namespace orvane {

void SnapshotCommand::run(const Invocation&, const std::filesystem::path&, const std::filesystem::path&)
{
    throw NotBuiltYet();
}

} // namespace orvane
