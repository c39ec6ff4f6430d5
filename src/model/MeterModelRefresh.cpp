#include "agents/AgentAdapters.h"
#include "model/MeterModel.h"
#include "platform/MainQueue.h"
#include "platform/UserDefaults.h"
#include "store/UsageStore.h"
#include "text/TextFormat.h"

#include <algorithm>
#include <exception>

namespace orvane {

struct MeterModel::RefreshResult
{
    // None while the cache is as it was when they were last listed.
    std::optional<std::vector<AgentSession>> sessions;
    std::vector<std::string> warnings;
    std::size_t fileCount = 0;
    // A write failed for want of space.
    bool full = false;
};

void MeterModel::refresh()
{
    // A pass that arrives while one runs is dropped: the next timer tick comes soon enough. While the
    // cache cannot be written for want of space, passes wait out the back-off instead: each would read
    // again everything that could not be stored.
    if (running || services.uptime() < retryAt) {
        return;
    }
    running = true;
    queue->async([weak = weak_from_this()] {
        auto model = weak.lock();
        if (!model) {
            return;
        }
        auto finish = model->refreshPass();
        MainQueue& mainQueue = *model->services.mainQueue;
        // The last reference goes with the result, so the model is never destroyed on its own queue.
        mainQueue.post([model = std::move(model), finish = std::move(finish)] { finish(*model); });
    });
}

void MeterModel::requestForcedFollow()
{
    services.mainQueue->post([model = shared_from_this()] { model->followViewedThread(true); });
}

std::function<void(MeterModel&)> MeterModel::refreshPass()
{
    if (store && store->replaced()) {
        store->abandon();
        store.reset();
        sessionsListedAt.reset();
        // Every agent's files are read into the new cache as at first start.
        adapters = makeAdapters();
        // The new cache is opened by a pass after the reader has let go of the old file too: two
        // connections of one process to the old and the new file would share their companions.
        dropReader();
        return [](MeterModel&) {};
    }
    try {
        if (!store) {
            store = std::make_unique<UsageStore>(root, database, false);
            requestForcedFollow();
        }
        store->full = false;
        store->synchronize();
        // New Codex usage shows before the slower reading of the other agents ends.
        requestForcedFollow();
        const AgentBatch batch = adapters->synchronize();
        store->importAgents(batch);
        // Only a stored batch counts as read; after a failed import the same files are read again.
        adapters->commit();
        RefreshResult result;
        if (const auto cache = store->changeStamp(); cache != sessionsListedAt) {
            sessionsListedAt.reset();
            result.sessions.emplace();
            for (const AgentSource source : AgentSources::allCases) {
                auto sessions = store->agentSessions(source);
                result.sessions->insert(result.sessions->end(), sessions.begin(), sessions.end());
            }
            sessionsListedAt = cache;
        }
        result.warnings = store->warnings;
        result.warnings.insert(result.warnings.end(), batch.warnings.begin(), batch.warnings.end());
        result.fileCount = store->fileCount;
        result.full = store->full;
        return [result = std::move(result)](MeterModel& model) { model.refreshSucceeded(result); };
    } catch (const std::exception& error) {
        const bool unopened = !store;
        const bool full = store && store->full;
        return [description = std::string(error.what()), full, unopened](MeterModel& model) {
            model.cacheUnopened = unopened;
            model.refreshFailed(description, full);
        };
    }
}

void MeterModel::dropReader()
{
    viewQueue->async([weak = weak_from_this()] {
        auto model = weak.lock();
        if (!model) {
            return;
        }
        model->closeReader();
        MainQueue& mainQueue = *model->services.mainQueue;
        mainQueue.post([model = std::move(model)] { model->cacheLetGo(); });
    });
}

void MeterModel::backOff(bool full)
{
    if (!full) {
        retryDelay = 0;
        retryAt = 0;
        return;
    }
    retryDelay = std::clamp(retryDelay * 2, firstRetryDelay, longestRetryDelay);
    retryAt = services.uptime() + retryDelay;
}

void MeterModel::cacheLetGo()
{
    running = false;
    cacheStartedOver = true;
    status = std::string(InterfaceTexts::chinese(InterfaceText::cacheStartedOver));
    callChange();
}

void MeterModel::refreshSucceeded(const RefreshResult& result)
{
    const bool wasLoading = *loading;
    const std::string shownStatus = *status;
    loading = false;
    running = false;
    cacheUnopened = false;
    backOff(result.full);
    if (settingsUnsaved()) {
        // Ahead of the cache's warnings: a choice the user made is lost at the next start.
        status = std::string(InterfaceTexts::chinese(InterfaceText::saveSettingsFailed));
    } else if (cacheStartedOver) {
        status = std::string(InterfaceTexts::chinese(InterfaceText::cacheStartedOver));
    } else if (!result.warnings.empty()) {
        status = result.warnings.front();
    } else {
        status = formatText(InterfaceTexts::chinese(InterfaceText::logFiles),
                            {static_cast<std::int64_t>(result.fileCount)});
    }
    cacheStartedOver = false;
    // The follow step below tells of a change only when what it shows changed.
    if (wasLoading || *status != shownStatus) {
        callChange();
    }
    if (!result.sessions) {
        followViewedThread(true);
        return;
    }
    knownSessions = *result.sessions;
    // A window whose session only now reached the cache is recognised again.
    if (attachedHost) {
        const AgentHostIdentity host = *attachedHost;
        attach(host);
    }
    followViewedThread(true);
}

bool MeterModel::settingsUnsaved() const
{
    return services.defaults->writeFailure() || languageDefaults.writeFailure();
}

void MeterModel::refreshFailed(const std::string& description, bool full)
{
    loading = false;
    running = false;
    backOff(full);
    status = formatText(InterfaceTexts::chinese(InterfaceText::readFailed), {description});
    callChange();
}

} // namespace orvane
