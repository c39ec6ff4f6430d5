#pragma once

#include "agents/AgentSource.h"
#include "quota/AgentQuota.h"
#include "quota/CodexQuota.h"

#include <array>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace orvane {

class MainQueue;
class SerialQueue;
struct AppStrings;

// The menu's three rate-limit rows and the reads that keep them current: the captured Claude and
// Antigravity quotas, then the Codex limits from its app server, one read at a time and at most one
// every 45 s. Main thread only; the reads run on the background queue and hold this object weakly.
class QuotaRows final : public std::enable_shared_from_this<QuotaRows>
{
public:
    struct Readers
    {
        // The captured quota of Claude or Antigravity; none when there is no usable one.
        std::function<std::optional<AgentQuota>(AgentSource)> captured;
        // The codex executable to ask, looked up on the main thread.
        std::function<std::optional<std::filesystem::path>()> codexExecutable;
        // Blocks for up to the app server's deadline.
        std::function<std::optional<CodexQuota>(const std::filesystem::path& executable)> codex;
    };

    // The rows in menu order; the row of index i carries the tag firstTag + i.
    static constexpr std::array<AgentSource, 3> quotaSources {AgentSource::codex, AgentSource::claude,
                                                              AgentSource::antigravity};
    static constexpr int quotaMenuTag = 300;
    static constexpr double minimumSpacing = 45;
    static constexpr double codexFreshness = 180;

    static std::shared_ptr<QuotaRows> create(Readers readers, SerialQueue& background, MainQueue& mainQueue,
                                             std::function<double()> now);

    // Starts a read unless one runs or the last one started less than 45 s ago; true when it started.
    bool refresh();
    // The title of the row at this index of quotaSources.
    std::string title(std::size_t index, const AppStrings& strings) const;
    bool refreshInProgress() const { return quotaRefreshInProgress; }

    // Called on the main thread after each of a read's two results has been stored.
    std::function<void()> onUpdate;

private:
    struct Token
    {
    };

public:
    QuotaRows(Token, Readers readers, SerialQueue& background, MainQueue& mainQueue, std::function<double()> now);

private:
    void storeCaptured(std::map<AgentSource, AgentQuota> captured);
    void storeCodex(std::optional<CodexQuota> quota);
    std::optional<double> remaining(AgentSource source, int minutes, double now) const;

    Readers readers;
    SerialQueue& background;
    MainQueue& mainQueue;
    std::function<double()> now;

    std::optional<CodexQuota> codexQuota;
    // When codexQuota was last replaced.
    std::optional<double> quotaUpdatedAt;
    // When the last read started.
    std::optional<double> quotaAttemptedAt;
    bool quotaRefreshInProgress = false;
    // Only the sources whose last read gave a value.
    std::map<AgentSource, AgentQuota> providerQuota;
};

} // namespace orvane
