/*
 * Builds the description of one thread by layering three sources, all found under the tracker's
 * root folder. The state database gives the folder, title, project and the id that the turns were
 * recorded under. The global state JSON then overrides or extends the project part, and the
 * history database last tells whether a turn is running. The parsed JSON stays in the tracker's
 * maps between calls and is read again only when the file's stamp changes. A source that yields
 * nothing leaves its part of the context as it was, so a partial description is a normal result.
 */
#include "agents/UuidText.h"
#include "base/BoundedFile.h"
#include "base/SqliteConnection.h"
#include "host/ViewedThreadTracker.h"

#include <simdjson.h>
#include <sqlite3.h>
#include <sys/stat.h>

namespace orvane {
namespace {

// The global state holds more than projects; anything past this is not a state file we can use.
constexpr std::uintmax_t maximumGlobalState = 32 * 1024 * 1024;
// Seconds from 1970 to 2001-01-01, the epoch of the stamp's modification time.
constexpr long referenceEpoch = 978307200;

// Read-only without the create flag: the database is never written from here, and a missing file
// is not created by the attempt to open it.
SqliteConnection database(const std::filesystem::path& file)
{
    return SqliteConnection(file, SQLITE_OPEN_READONLY);
}

// One statement with its texts bound; not prepared when the database is closed or lacks the tables
// and columns asked for.
SqliteStatement statement(const SqliteConnection& database, const char* sql,
                          std::initializer_list<std::string_view> texts)
{
    auto prepared = database.prepare(sql);
    // SQLite numbers parameters from 1, so the first text goes to ?1 and the second to ?2.
    int index = 1;
    for (const auto text : texts) {
        prepared.bindText(index++, text);
    }
    return prepared;
}

// Anything but a row ends the reading, so callers see a failed step and an exhausted result alike.
bool nextRow(SqliteStatement& statement)
{
    return statement.step() == SqliteStatement::Step::row;
}

struct ThreadRow
{
    std::string cwd;
    std::string title;
    std::string projectID;
    std::string projectName;
    std::string rolloutPath;
};

std::optional<ThreadRow> threadRow(const SqliteConnection& state, const std::string& thread)
{
    // The left join keeps a thread that has no matching project. With an inner join such a thread
    // would lose its folder, title and rollout path too. The column order here must match the
    // indexes read below.
    auto row = statement(state,
                         "SELECT threads.cwd, threads.name, threads.title, threads.project_id, projects.name, "
                         "threads.rollout_path FROM threads LEFT JOIN projects ON projects.id = threads.project_id "
                         "WHERE threads.id = ?1",
                         {thread});
    if (!nextRow(row)) {
        return std::nullopt;
    }
    // The thread's name wins over its title, which is used only when the name is empty.
    const auto name = row.text(1);
    return ThreadRow {row.text(0), name.empty() ? row.text(2) : name, row.text(3), row.text(4), row.text(5)};
}

// None means the query could not be prepared, while an empty list means it ran and found no
// threads.
std::optional<std::vector<std::string>> projectThreads(const SqliteConnection& state, const std::string& project)
{
    auto rows = statement(state, "SELECT id FROM threads WHERE project_id = ?1", {project});
    if (!rows.prepared()) {
        return std::nullopt;
    }
    std::vector<std::string> threads;
    while (nextRow(rows)) {
        threads.push_back(rows.text(0));
    }
    return threads;
}

// The rollout file ends in the id the turns were recorded under, which can differ from the thread id.
std::string rolloutID(const std::string& rolloutPath, const std::string& thread)
{
    // A UUID in text form is 36 characters long, so a longer stem is cut to its last 36 and a
    // shorter one is tested whole. A stem of "rollout-" followed by a UUID yields the UUID. If the
    // result is not one, as with an empty path, the thread's own id is used.
    const auto stem = std::filesystem::path(rolloutPath).stem().native();
    const auto tail = stem.size() > 36 ? stem.substr(stem.size() - 36) : stem;
    return isUuidText(tail) ? tail : thread;
}

// Matches turns under either id and takes the one that started last, with the higher ordinal
// breaking a tie. The start is stored even when the turn is not running: with a launch at 1000, an
// "inProgress" turn from 900 gives running false and a start of 900. Without a launch time the
// limit is 0. With no turn, both fields stay untouched.
void addLatestTurn(const std::filesystem::path& file, const std::string& thread, const std::string& rollout,
                   ViewedContext& context)
{
    const auto history = database(file);
    auto turn = statement(history,
                          "SELECT status, started_at FROM thread_turns WHERE thread_id = ?1 OR thread_id = ?2 "
                          "ORDER BY started_at DESC, rollout_ordinal DESC LIMIT 1",
                          {thread, rollout});
    if (!nextRow(turn)) {
        return;
    }
    const double startedAt = turn.real(1);
    // A turn left "inProgress" by an earlier run of the app is not running any more.
    context.running = turn.text(0) == "inProgress" && startedAt >= context.processLaunchedAt.value_or(0);
    context.runningStartedAt = startedAt;
}

// All or nothing: one entry that is not an object, or one field that is not a string, empties the
// whole result. For example, {"a": {"projectKind": "local"}, "b": 3} gives no assignments, not
// even the one for "a". Keys and values are copied because the parser owns the text behind the
// views.
std::map<std::string, std::map<std::string, std::string>> parseAssignments(simdjson::dom::object top)
{
    simdjson::dom::object all;
    if (top["thread-project-assignments"].get_object().get(all) != simdjson::SUCCESS) {
        return {};
    }
    std::map<std::string, std::map<std::string, std::string>> result;
    for (const auto [thread, value] : all) {
        simdjson::dom::object fields;
        if (value.get_object().get(fields) != simdjson::SUCCESS) {
            return {};
        }
        auto& entry = result[std::string(thread)];
        for (const auto [key, field] : fields) {
            std::string_view text;
            if (field.get_string().get(text) != simdjson::SUCCESS) {
                return {};
            }
            entry[std::string(key)] = std::string(text);
        }
    }
    return result;
}

// More lenient than the assignments: a project without a string name is left out and the others
// are kept.
std::map<std::string, std::string> parseProjectNames(simdjson::dom::object top)
{
    simdjson::dom::object all;
    if (top["local-projects"].get_object().get(all) != simdjson::SUCCESS) {
        return {};
    }
    std::map<std::string, std::string> result;
    for (const auto [project, value] : all) {
        std::string_view name;
        if (value["name"].get_string().get(name) == simdjson::SUCCESS) {
            result[std::string(project)] = std::string(name);
        }
    }
    return result;
}

// Joins modification time, size and inode, so a file replaced by another of equal size and time
// still gets a new stamp. The nanoseconds are padded to nine digits to read as a fraction:
// 978307201 seconds and 5000000 nanoseconds with size 10 and inode 7 give "1.005000000|10|7".
std::string changeStamp(const struct stat& info)
{
    auto nanoseconds = std::to_string(info.st_mtim.tv_nsec);
    nanoseconds.insert(0, 9 - std::min<std::size_t>(9, nanoseconds.size()), '0');
    return std::to_string(info.st_mtim.tv_sec - referenceEpoch) + "." + nanoseconds + "|" + std::to_string(info.st_size)
        + "|" + std::to_string(info.st_ino);
}

} // namespace

ViewedContext ViewedThreadTracker::threadDetails(const std::string& thread, std::optional<double> launchedAt)
{
    ViewedContext context;
    context.threadID = thread;
    context.processLaunchedAt = launchedAt;
    std::string rollout = thread;
    {
        const auto state = database(root / "state_5.sqlite");
        if (const auto row = threadRow(state, thread)) {
            context.cwd = row->cwd;
            context.title = row->title;
            context.projectName = row->projectName;
            rollout = rolloutID(row->rolloutPath, thread);
            if (!row->projectID.empty()) {
                context.projectThreads = projectThreads(state, row->projectID);
            }
        }
    }
    // The catalog must be current before the assignment is looked up in it. The assignment in turn
    // must follow the database row, because it replaces the project name and adds to the project
    // threads set above.
    refreshProjectCatalog();
    applyAssignment(thread, context);
    addLatestTurn(root / "thread_history_1.sqlite", thread, rollout, context);
    return context;
}

// A thread moved into a local project in the app's sidebar is known only to the global state.
void ViewedThreadTracker::applyAssignment(const std::string& thread, ViewedContext& context) const
{
    const auto assignment = assignments.find(thread);
    if (assignment == assignments.end()) {
        return;
    }
    const auto kind = assignment->second.find("projectKind");
    const auto project = assignment->second.find("projectId");
    if (kind == assignment->second.end() || kind->second != "local" || project == assignment->second.end()) {
        return;
    }
    if (const auto name = projectNames.find(project->second); name != projectNames.end()) {
        context.projectName = name->second;
    }
    // Merges both lists without duplicates, database threads first: {a, b} with local members {b,
    // c} becomes {a, b, c}. A missing project name above does not stop this merge.
    std::vector<std::string> threads;
    const auto add = [&threads](const std::string& member) {
        if (std::find(threads.begin(), threads.end(), member) == threads.end()) {
            threads.push_back(member);
        }
    };
    for (const auto& member : context.projectThreads.value_or(std::vector<std::string>())) {
        add(member);
    }
    if (const auto members = projectMembers.find(project->second); members != projectMembers.end()) {
        for (const auto& member : members->second) {
            add(member);
        }
    }
    context.projectThreads = std::move(threads);
}

void ViewedThreadTracker::refreshProjectCatalog()
{
    const auto file = root / ".codex-global-state.json";
    struct stat info
    {
    };
    if (stat(file.c_str(), &info) != 0) {
        return;
    }
    // Taken before the contents are read. If the file changes in between, the stored stamp is the
    // older one, so the next call notices the difference and reads again.
    const auto stamp = changeStamp(info);
    if (stamp == globalStamp) {
        return;
    }
    // On any failure the stamp stays, so the next call tries again.
    const auto contents = BoundedFile::read(file, maximumGlobalState);
    if (!contents.ok()) {
        return;
    }
    simdjson::dom::parser parser;
    simdjson::dom::object top;
    if (parser.parse(contents.data).get_object().get(top) != simdjson::SUCCESS) {
        return;
    }
    assignments = parseAssignments(top);
    projectNames = parseProjectNames(top);
    // Rebuilt from scratch, since appending to the old lists would repeat every thread that is
    // still assigned.
    projectMembers.clear();
    for (const auto& [thread, fields] : assignments) {
        const auto kind = fields.find("projectKind");
        const auto project = fields.find("projectId");
        if (kind != fields.end() && kind->second == "local" && project != fields.end()) {
            projectMembers[project->second].push_back(thread);
        }
    }
    globalStamp = stamp;
}

} // namespace orvane
