#pragma once

#include "agents/AgentSource.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orvane {

class UsageStore;

// The figures of a snapshot that span the whole cache: the number of usage rows and of rows stored
// after a counter reset, and per source and project the rows, the tokens and the latest time.
// Triggers on `usage` keep them current in the transaction that writes the rows, whichever build
// writes them, so a snapshot reads a few rows instead of every usage row. Older builds ignore the
// tables ("usage_totals", "usage_projects", "usage_summary_deferred") and the triggers.
//
// A row's source is told from its session key as the snapshot's source filter tells it: keys that
// are not LIKE 'external/%' are Codex's (source ""), the others belong to the lower-cased segment
// after "external/" (the source's raw value), or to "/" when there is no such segment.
class UsageSummary
{
public:
    struct Totals
    {
        std::int64_t events = 0;
        std::int64_t resets = 0;
    };

    // Creates the tables and triggers on a writable store, filling the tables from the rows already
    // stored when they are new, all in one write transaction.
    static void create(UsageStore& store);
    // Inside a write transaction: the rows added from here on skip the triggers and are counted by
    // one statement per table in countDeferred, with the mark defer gave, before the commit. A
    // rollback takes the deferral back with the rows.
    static std::int64_t defer(UsageStore& store);
    static void countDeferred(UsageStore& store, std::int64_t mark);
    // Whether the cache has them; a read-only store may be opened on a cache that no build of ours
    // opened for writing yet.
    static bool present(UsageStore& store);

    static Totals totals(UsageStore& store);
    // The source's projects, most recently used first.
    static std::vector<std::string> projects(UsageStore& store, AgentSource source);
    // Input + output tokens of one project of the source, over the whole cache.
    static std::int64_t projectTokens(UsageStore& store, AgentSource source, const std::string& project);

private:
    static std::string sourceKey(AgentSource source);
};

} // namespace orvane
