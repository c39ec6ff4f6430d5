/*
 * Holds the interface's texts in both languages as compile-time data: a key is cast to its
 * position and picks one row of a constexpr table, from which callers take the Chinese or the
 * English half. The order of the keys, the order of the rows and the count form one contract, and
 * the assertion after the table checks only its end. The views point at string literals, so they
 * stay valid for the whole run, and other headers can build their own constants from them.
 */
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace orvane {

// Every text the interface shows, in table order. Placeholders are "%@" (a text) and "%lld" (a 64-bit
// integer). The Chinese member is also what other code stores for a status or warning, so that
// AppStrings::diagnostic can recognise it by equality: producers take it from here, never retype it.
enum class InterfaceText {
    // No enumerator has an explicit value, so this one is 0, the next 1 and so on, and each value
    // is a row number in the table. A key added in the middle needs its row at the same place, or
    // the keys after it show their neighbour's text.
    language,
    followSystem,
    liveSpeed,
    historySpeed,
    lastRecorded,
    todayPeakSpeed,
    showTodayPeakSpeed,
    threadTotal,
    projectTotal,
    todayTotal,
    todayModels,
    total,
    models,
    loading,
    loadingRecords,
    noRecords,
    unidentified,
    running,
    history,
    record,
    pendingInterface,
    selectSession,
    chooseDate,
    statisticsDate,
    today,
    docked,
    freePosition,
    dragHelp,
    speedHelp,
    modelShare,
    backgroundOpacity,
    resetDefault,
    collapse,
    collapseOpacity,
    // Takes one integer argument; modelShare above takes one text.
    showAllModels,
    statusUsage,
    statusTooltip,
    menuTitle,
    noSessions,
    unavailableTokenAPI,
    // Takes three texts in this order: the one that opens the row, what is left of the 5 hours,
    // what is left of the week.
    quotaRow,
    viewSession,
    followClaudeSession,
    followWindowSession,
    attachWindow,
    hidePanel,
    showPanel,
    followWindow,
    foregroundOnly,
    selectedSessionProject,
    followViewedProject,
    statisticsProject,
    opacity,
    quit,
    launchAtLogin,
    loginItemsSettings,
    loginApprovalHelp,
    loginInstallRequired,
    loginChangeFailed,
    dismiss,
    // The singular has no placeholder, so formatText throws if it is handed the number; only
    // logFiles takes one.
    logFile,
    logFiles,
    readFailed,
    fileReadFailed,
    // The Chinese halves of this key and the next are stored with records through Placeholders.h.
    // Rewording them leaves records stored earlier with the old words, which then no longer
    // compare equal.
    unknownModel,
    unassignedProject,
    terminal,
    migrateCacheFailed,
    backupCacheFailed,
    incompleteCacheMigration,
    finishCacheMigrationFailed,
    readCacheFailed,
    openCacheFailed,
    noCodexSessions,
    deepSeekVersion,
    deepSeekForkBoundary,
    openCodeReadFailed,
    oversizedImport,
    saveRuntimeFailed,
    lockRuntimeFailed,
    openCodeDatabaseFailed,
    openCodeSnapshotFailed,
    openCodeFormatChanged,
    openCodeReadInterrupted,
    hookSaveFailed,
    foreignCache,
    saveSettingsFailed,
    // The assertion below the table names this key as the last one. A key appended after it has to
    // take its place there.
    cacheStartedOver,
};

// One table row. It owns nothing, so copying it copies two views and no characters.
struct Translations
{
    // Chinese comes first because the rows are filled by position, without member names.
    std::string_view chinese;
    std::string_view english;
};

namespace InterfaceTexts {

// Raise this together with a new key and its row. Too many rows do not compile, but missing ones
// would be filled with empty views and show as blank texts.
inline constexpr std::size_t count = 88;

// Both halves of a row need the same placeholders in the same order, since formatText hands out
// arguments by position and checks their kind. The quota row, for instance, has three "%@" in
// either language. Neighbouring literals without a comma between them form one text, as in the
// long speed help.
inline constexpr std::array<Translations, count> table {{
    {"语言", "Language"},
    {"跟随系统", "Follow System"},
    {"实时速度", "Live speed"},
    {"历史速度", "Last speed"},
    {"最后记录", "Last seen"},
    {"今日最高速度", "Today’s peak"},
    {"显示今日最高速度", "Show today’s peak speed"},
    {"线程累计", "Thread total"},
    {"项目累计", "Project total"},
    {"今日累计", "Today’s total"},
    {"今日模型用量", "Today’s models"},
    {"累计", "total"},
    {"模型用量", "models"},
    {"读取中", "Loading"},
    {"正在整理本地记录…", "Loading local records…"},
    {"暂无记录", "No records"},
    {"未识别", "Unidentified"},
    {"运行中", "Running"},
    {"历史", "History"},
    {"记录", "Recorded"},
    {"待接口", "Unavailable"},
    {"选会话", "Select session"},
    {"选择日期", "Choose date"},
    {"统计日期", "Usage date"},
    {"今天", "Today"},
    {"已吸附", "Docked"},
    {"自由放置", "Free position"},
    {"拖动移动，靠近窗口边缘松手吸附", "Drag to move. Release near a window edge to dock."},
    {"速度按生成段估算。历史速度保留上次运行的最后一次有效结果。实时速度随本轮用量记录刷新。",
     "Speed is estimated from generation segments. Last speed keeps the most recent valid sample. Live speed updates "
     "as this run reports usage."},
    {"%@ 用量占比", "%@ usage share"},
    {"背景不透明度", "Background opacity"},
    {"恢复默认", "Reset to default"},
    {"收起", "Collapse"},
    {"收起透明度", "Close opacity control"},
    {"全部 %lld 个", "All %lld models"},
    {"orvane 用量", "orvane usage"},
    {"orvane · Token 用量", "orvane · Token usage"},
    {"orvane · %@ 用量", "orvane · %@ usage"},
    {"暂无会话记录", "No session records"},
    {"官方 token 接口待开放", "Token API unavailable"},
    {"%@  5 小时剩余 %@  每周剩余 %@", "%@  5h left %@  Weekly left %@"},
    {"查看会话", "View session"},
    {"跟随当前 Claude 会话", "Follow current Claude session"},
    {"按窗口匹配会话", "Match session by window"},
    {"吸附到窗口", "Attach to window"},
    {"隐藏小窗", "Hide panel"},
    {"显示小窗", "Show panel"},
    {"跟随窗口", "Follow window"},
    {"仅前台", "Foreground only"},
    {"所选会话的项目", "Selected session’s project"},
    {"跟随正在查看的项目", "Follow viewed project"},
    {"统计项目", "Project"},
    {"透明度…", "Opacity…"},
    {"退出 orvane", "Quit orvane"},
    {"开机自动启动", "Launch at login"},
    {"打开自动启动文件夹", "Open the autostart folder"},
    {"等待系统允许", "Waiting for system approval"},
    {"请先安装 orvane（例如 make install）后再开启自动启动",
     "Install orvane (for example with make install) before enabling launch at login"},
    {"无法更改自动启动设置", "Could not change launch at login"},
    {"知道了", "OK"},
    {"1 个记录文件", "1 log file"},
    {"%lld 个记录文件", "%lld log files"},
    {"读取失败：%@", "Read failed. %@"},
    {"%@ 读取失败", "Could not read %@"},
    {"未记录模型", "Unknown model"},
    {"未归属目录", "Unassigned"},
    {"终端", "Terminal"},
    {"无法迁移本地用量缓存", "Could not migrate the local usage cache"},
    {"无法备份本地用量缓存", "Could not back up the local usage cache"},
    {"本地用量缓存迁移未完成，请重试", "Cache migration is incomplete. Try again."},
    {"无法完成本地用量缓存迁移", "Could not finish migrating the local usage cache"},
    {"无法读取本地用量缓存", "Could not read the local usage cache"},
    {"无法打开本地用量缓存", "Could not open the local usage cache"},
    {"没有找到 Codex 本地会话记录", "No local Codex session records found"},
    {"DeepSeek 仅支持 v4 导出记录", "DeepSeek requires a v4 session export"},
    {"DeepSeek 分支记录缺少边界", "DeepSeek fork history is missing its boundary"},
    {"OpenCode 读取失败", "Could not read OpenCode records"},
    {"记录过大，暂未导入", "Record is too large to import"},
    {"运行状态无法保存", "Could not save run status"},
    {"运行状态锁定失败", "Could not lock run status"},
    {"OpenCode 数据库无法打开", "Could not open the OpenCode database"},
    {"OpenCode 快照失败", "Could not read an OpenCode database snapshot"},
    {"OpenCode 数据格式有变", "OpenCode data format has changed"},
    {"OpenCode 读取中断", "OpenCode read was interrupted"},
    {"orvane 状态保存失败", "orvane could not save run status"},
    {"%@ 不是 orvane 的用量缓存，未作改动", "%@ is not an orvane usage cache and was left unchanged"},
    {"设置无法保存，本次运行中仍然有效", "Settings could not be saved; they hold until orvane quits"},
    {"本地用量缓存已被替换或损坏，已重新建立",
     "The local usage cache was replaced or damaged and has been started over"},
}};
// The last key has the value 87, and 87 + 1 = 88. A key inserted without raising the count stops
// the build here; two rows in the wrong order do not.
static_assert(static_cast<std::size_t>(InterfaceText::cacheStartedOver) + 1 == count);

// Expects a declared key: the array's operator[] is not required to check the index at run time,
// though a bad one in a constant expression fails to compile.
constexpr Translations translations(InterfaceText key)
{
    return table[static_cast<std::size_t>(key)];
}

// The text that producers of stored statuses and warnings use.
constexpr std::string_view chinese(InterfaceText key)
{
    return translations(key).chinese;
}

// Lists the keys in declaration order for code that walks all of them. The lambda runs at compile
// time, so the list follows the count with no second list to maintain.
inline constexpr std::array<InterfaceText, count> allCases = [] {
    std::array<InterfaceText, count> cases {};
    for (std::size_t index = 0; index < count; ++index) {
        // The cast works because the values run from 0 to 87 without gaps: index 0 gives language,
        // index 87 gives cacheStartedOver.
        cases[index] = static_cast<InterfaceText>(index);
    }
    return cases;
}();

} // namespace InterfaceTexts
} // namespace orvane
