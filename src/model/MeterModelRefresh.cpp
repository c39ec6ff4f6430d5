#include "agents/AgentAdapters.h"
#include "model/MeterModel.h"
#include "platform/MainQueue.h"
#include "store/UsageStore.h"
#include "text/TextFormat.h"

#include <exception>

namespace orvane {

struct MeterModel::RefreshResult
{
    // None while the cache is as it was when they were last listed.
    std::optional<std::vector<AgentSession>> sessions;
    std::vector<std::string> warnings;
    std::size_t fileCount = 0;
};

void MeterModel::refresh()
{
    // A pass that arrives while one runs is dropped: the next timer tick comes soon enough.
    if (running) {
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
    try {
        if (!store) {
            store = std::make_unique<UsageStore>(root, database, false);
            requestForcedFollow();
        }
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
        return [result = std::move(result)](MeterModel& model) { model.refreshSucceeded(result); };
    } catch (const std::exception& error) {
        return [description = std::string(error.what())](MeterModel& model) { model.refreshFailed(description); };
    }
}

void MeterModel::refreshSucceeded(const RefreshResult& result)
{
    loading = false;
    running = false;
    status = result.warnings.empty()
        ? formatText(InterfaceTexts::chinese(InterfaceText::logFiles), {static_cast<std::int64_t>(result.fileCount)})
        : result.warnings.front();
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

void MeterModel::refreshFailed(const std::string& description)
{
    loading = false;
    running = false;
    status = formatText(InterfaceTexts::chinese(InterfaceText::readFailed), {description});
    callChange();
}

} // namespace orvane
