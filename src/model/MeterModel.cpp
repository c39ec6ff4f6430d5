/*
 * Builds the model with its three workers, derives the labels and dates the views show, and writes
 * display settings back. Worker results arrive through the callbacks wired in the constructor,
 * while setters publish the new value, store it and then tell the shell. The labels are computed
 * afresh from the published fields on each call, so their order of tests decides which state wins
 * when several hold.
 */
#include "model/MeterModel.h"

#include "base/IcuTimeZone.h"
#include "platform/AgentApplicationIds.h"
#include "platform/MainQueue.h"
#include "platform/Paths.h"
#include "platform/PreferredLanguages.h"
#include "platform/UserDefaults.h"

#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>

#include <algorithm>
#include <cmath>

namespace orvane {
namespace {

// NaN needs its own case: it compares false with both bounds, so std::clamp would hand it back
// unchanged. Otherwise 1.7 becomes 1 and -0.2 becomes 0.
double clampedOpacity(double opacity)
{
    if (std::isnan(opacity)) {
        return 0;
    }
    return std::clamp(opacity, 0.0, 1.0);
}

// A stored opacity wins. Without one, the stored surface decides: the transparent surface gives 0,
// anything else or nothing gives the default.
double savedOpacity(const UserDefaults& defaults)
{
    if (const auto opacity = Settings::backgroundOpacity.stored(defaults)) {
        return clampedOpacity(*opacity);
    }
    return Settings::surface.stored(defaults) == Settings::transparentSurface ? 0.0
                                                                              : Settings::backgroundOpacity.fallback;
}

// The older-style key onlyWithCodex counts only while onlyForeground has never been stored.
bool savedOnlyForeground(const UserDefaults& defaults)
{
    if (const auto only = Settings::onlyForeground.stored(defaults)) {
        return *only;
    }
    return Settings::onlyWithCodex.value(defaults);
}

std::string utf8(const icu::UnicodeString& text)
{
    std::string result;
    text.toUTF8String(result);
    return result;
}

// Abbreviated month, day, hour and minute, with the locale's own hour cycle and AM/PM marker.
std::string shortDateTime(double seconds, const std::string& locale, const std::string& zone)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale where(locale.c_str());
    const std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(where, status));
    if (U_FAILURE(status)) {
        return {};
    }
    // In the skeleton, "j" stands for the locale's preferred hour form, so 15:07 may come out with
    // "3:07" and a PM marker or as "15:07". ICU calls do nothing once status holds a failure, so
    // one check after both steps is enough.
    const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString("MMMdjmm"), status);
    icu::SimpleDateFormat format(pattern, where, status);
    if (U_FAILURE(status)) {
        return {};
    }
    // The format takes ownership of the zone, hence release().
    format.adoptTimeZone(icuTimeZone(zone).release());
    icu::UnicodeString text;
    // ICU counts time in milliseconds: 1.5 seconds is passed as 1500.
    format.format(seconds * 1000, text);
    return utf8(text);
}

} // namespace

std::shared_ptr<MeterModel> MeterModel::create(std::filesystem::path root, std::filesystem::path database,
                                               MeterServices services, UserDefaults* languageDefaults)
{
    UserDefaults& language = languageDefaults != nullptr ? *languageDefaults : *services.defaults;
    auto model
        = std::make_shared<MeterModel>(Token {}, std::move(root), std::move(database), std::move(services), language);
    // The tracker's watches call back on the browsing queue; the model may be gone by then.
    std::weak_ptr<MeterModel> weak = model;
    // Fetched here so that the callback on the browsing queue need not touch the model. The weak
    // pointer is locked only inside the posted task, which keeps a model reference from being
    // taken, and perhaps dropped last, on the browsing queue.
    MainQueue* mainQueue = model->services.mainQueue;
    model->threadFollow.onSelectionChange([weak, mainQueue] {
        mainQueue->post([weak] {
            if (const auto model = weak.lock()) {
                model->followViewedThread(false);
            }
        });
    });
    return model;
}

// Members are initialised in the order they are declared. The published fields still read the
// `services` parameter; it is then moved into the member, so from `calendar` on everything must go
// through this->services. The workers come last because they need the services and the calendar,
// and their callbacks use the published fields.
MeterModel::MeterModel(Token, std::filesystem::path root, std::filesystem::path database, MeterServices services,
                       UserDefaults& languageDefaults)
    : language(objectWillChange, InterfaceLanguages::saved(languageDefaults))
    , languageDefaults(languageDefaults)
    , agent(objectWillChange, AgentIdentity::codex)
    , hostAppearance(objectWillChange, std::nullopt)
    , hostTypography(objectWillChange, HostTypography::system())
    , agentSessions(objectWillChange, {})
    , targetRecognized(objectWillChange, true)
    , snapshot(objectWillChange, UsageSnapshot())
    , status(objectWillChange, std::string(InterfaceTexts::chinese(InterfaceText::loadingRecords)))
    , loading(objectWillChange, true)
    , backgroundOpacity(objectWillChange, savedOpacity(*services.defaults))
    , showingOpacity(objectWillChange, false)
    , showsTodayPeakSpeed(objectWillChange, Settings::showTodayPeakSpeed.value(*services.defaults))
    , followsWindow(objectWillChange, Settings::followsWindow.value(*services.defaults))
    , onlyForeground(objectWillChange, savedOnlyForeground(*services.defaults))
    , isPresented(objectWillChange, false)
    , selectedProject(objectWillChange, Settings::project(AgentSource::codex).stored(*services.defaults))
    , selectedDate(objectWillChange, std::nullopt)
    , showPanel(objectWillChange, true)
    , services(std::move(services))
    , calendar(this->services.timeZone)
    , appearanceRead(workerQueue("orvane.appearance", SerialQueue::Priority::utility), root, *this->services.paths,
                     *this->services.fonts, this->services.ownResources,
                     [this](const AppearanceRead::Request& read, const AppearanceRead::Result& result) {
                         applyAppearance(read, result);
                     })
    , usageRefresh(workerQueue("orvane.usage", SerialQueue::Priority::utility), root, database, *this->services.paths,
                   this->services.uptime,
                   {.cacheReady = [this] { followViewedThread(true); },
                    .passed = [this](const UsageRefresh::Passed& result) { refreshSucceeded(result); },
                    .failed = [this](const UsageRefresh::Failed& failure) { refreshFailed(failure); },
                    .cacheReplaced = [this] { threadFollow.dropReader(); }})
    , threadFollow(workerQueue("orvane.browsing", SerialQueue::Priority::userInitiated), root, database,
                   this->services.paths->otherAppLogs(std::string(AgentApplicationIds::codex)), calendar,
                   {*this->services.paths, *this->services.accessibility, *this->services.workspace,
                    this->services.fileWatch, this->services.uptime},
                   {.followed = [this](const ViewedThreadFollow::Request& request,
                                       const ViewedThreadFollow::Result& result) { followApply(request, result); },
                    .cacheLetGo = [this] { cacheLetGo(); }})
{
}

MeterModel::~MeterModel() = default;

WorkerQueue MeterModel::workerQueue(const std::string& label, SerialQueue::Priority priority)
{
    // The owner is looked up when asked for, not here: this runs inside the constructor, where no
    // shared pointer owns the model yet and weak_from_this() would be empty.
    return {services.makeQueue(label, priority), *services.mainQueue,
            [this] { return std::weak_ptr<const void>(weak_from_this()); }};
}

ChangePublisher::Subscription MeterModel::subscribeWillChange(std::function<void()> subscriber)
{
    return objectWillChange.subscribe(std::move(subscriber));
}

// Tests bundle and source together, since the same application can also be shown with another
// source.
bool MeterModel::meteringClaudeDesktop() const
{
    return agent->bundleIdentifier == AgentApplicationIds::claudeDesktop && agent->source == AgentSource::claude;
}

void MeterModel::callChange() const
{
    if (onChange) {
        onChange();
    }
}

void MeterModel::callAppearanceChange() const
{
    if (onAppearanceChange) {
        onAppearanceChange();
    }
}

AppStrings MeterModel::strings() const
{
    // Made on each call from the current choice and the preferred languages, so there is no cached
    // text to drop when either changes.
    return {*language, preferredLanguages(services.environment)};
}

double MeterModel::statisticsDate() const
{
    return selectedDate->value_or(services.now());
}

// Grok counts as unavailable even when recognised, and Antigravity does so while its session list
// is empty.
bool MeterModel::usageUnavailable() const
{
    return !*targetRecognized || agent->source == AgentSource::grok
        || (agent->source == AgentSource::antigravity && agentSessions->empty());
}

bool MeterModel::dayLoading() const
{
    // A snapshot of another day counts as loading too. With no day chosen, passing midnight moves
    // statisticsDate() into the new day, so yesterday's snapshot stops counting until one with the
    // new dayStart lands.
    return *loading || usageUnavailable() || snapshot->dayStart != calendar.startOfDay(statisticsDate());
}

std::string MeterModel::dayTitle(UsageDayKind kind) const
{
    return strings().dayTitle(kind, statisticsDate(), services.now(), services.timeZone);
}

bool MeterModel::manualSessionSelection() const
{
    // Claude Code in the desktop app may have its session chosen before it is recognised; windows
    // of the Codex application never offer the choice.
    return (*targetRecognized || meteringClaudeDesktop()) && agent->bundleIdentifier != AgentApplicationIds::codex;
}

std::string MeterModel::runtimeLabel() const
{
    const AppStrings texts = strings();
    if (!*targetRecognized) {
        return texts.text(InterfaceText::unidentified);
    }
    if (*loading) {
        return texts.text(InterfaceText::loading);
    }
    // Tested after loading, so an empty list reads as no records only once loading is over.
    if (agent->source == AgentSource::antigravity && agentSessions->empty()) {
        return texts.text(InterfaceText::noRecords);
    }
    // Neither a thread nor a project in the snapshot means that no session is being shown.
    if (snapshot->threadID.empty() && snapshot->project.empty() && manualSessionSelection()) {
        return texts.text(agent->source == AgentSource::grok ? InterfaceText::pendingInterface
                                                             : InterfaceText::selectSession);
    }
    if (snapshot->runtimeKnown) {
        return texts.text(snapshot->isRunning ? InterfaceText::running : InterfaceText::history);
    }
    return texts.text(InterfaceText::record);
}

std::string MeterModel::emptyRecordsLabel() const
{
    const AppStrings texts = strings();
    if (!*targetRecognized) {
        return texts.text(InterfaceText::unidentified);
    }
    if (agent->source == AgentSource::grok) {
        return texts.text(InterfaceText::pendingInterface);
    }
    if (agent->source == AgentSource::antigravity && agentSessions->empty() && !*loading) {
        return texts.text(InterfaceText::noRecords);
    }
    // Reached with the day's snapshot in place, so the empty list is a real result and not a wait.
    if (!dayLoading()) {
        return texts.text(InterfaceText::noRecords);
    }
    // Without a cache nothing will ever load: say why instead.
    return texts.text(cacheUnopened ? InterfaceText::openCacheFailed : InterfaceText::loading);
}

std::string MeterModel::historyDate() const
{
    if (!snapshot->historySpeedTime) {
        return "—";
    }
    return shortDateTime(*snapshot->historySpeedTime, strings().locale(), services.timeZone);
}

void MeterModel::setBackgroundOpacity(double opacity)
{
    // The clamped value is both shown and stored, so a later start reads back what was on screen.
    const double clamped = clampedOpacity(opacity);
    backgroundOpacity = clamped;
    Settings::backgroundOpacity.save(*services.defaults, clamped);
    callAppearanceChange();
}

void MeterModel::toggleTodayPeakSpeed()
{
    // Published first and then saved from the published field, so the callback finds both in
    // agreement.
    showsTodayPeakSpeed = !*showsTodayPeakSpeed;
    Settings::showTodayPeakSpeed.save(*services.defaults, *showsTodayPeakSpeed);
    callChange();
}

void MeterModel::toggleFollow()
{
    setFollowsWindow(!*followsWindow);
    callChange();
}

void MeterModel::setFollowsWindow(bool follows)
{
    followsWindow = follows;
    Settings::followsWindow.save(*services.defaults, follows);
}

void MeterModel::toggleVisibility()
{
    // The first toggle stores onlyForeground, and from then on savedOnlyForeground() no longer
    // looks at onlyWithCodex.
    onlyForeground = !*onlyForeground;
    Settings::onlyForeground.save(*services.defaults, *onlyForeground);
    callChange();
}

void MeterModel::setShowPanel(bool show)
{
    showPanel = show;
}

void MeterModel::setPresented(bool presented)
{
    if (*isPresented != presented) {
        isPresented = presented;
    }
}

} // namespace orvane
