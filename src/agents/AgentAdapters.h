#pragma once

#include "agents/AgentBatch.h"
#include "agents/AgentSession.h"
#include "agents/JsonLinesRecords.h"
#include "agents/OpenCodeBusySince.h"
#include "base/DirectoryWalk.h"
#include "base/FileTail.h"
#include "base/SimdjsonForward.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace orvane {

class Paths;

// The incremental reader of every agent source other than Codex, the Claude Code hook states
// (ClaudeHookState) among them, which its reading pass lays over the transcripts.
//
// One synchronize() is one reading pass; its files count as read only after commit(), which the
// caller makes once the batch is stored, so a failed import makes the next pass read them again.
// Confined to one queue.
class AgentAdapters final
{
public:
    // `paths` gives the home folder and the Claude desktop app's folders and must outlive the
    // adapters; `imports` is the import folder beside the usage cache, whose parent folder also holds
    // the Claude Code hook states (ClaudeHookState::folder).
    AgentAdapters(const Paths& paths, std::filesystem::path imports);
    ~AgentAdapters();

    // Every new or changed file of every source, plus the session lists read whole in every pass.
    // Never throws: failures become warnings of the batch.
    AgentBatch synchronize();
    // The files of the last pass count as read.
    void commit();

    // Largest file of another program that a pass reads, and largest line of a JSON-lines file.
    static constexpr std::uintmax_t maximumFile = 128 * 1024 * 1024;
    static constexpr std::size_t maximumLine = 8 * 1024 * 1024;

private:
    struct ClaudeState
    {
        AgentSession session;
        std::filesystem::path path;
    };

    const Paths& paths;
    const std::filesystem::path home;
    const std::filesystem::path imports;
    // File path -> change signature, as committed and as read in the current pass. The pass keeps
    // only what it read itself beside the committed map, so an unchanged home costs no copy of it.
    std::unordered_map<std::string, std::string> observedFiles;
    std::unordered_map<std::string, std::string> pendingFiles;
    // Where the reading of a large JSON-lines file stood after its last complete line, kept for
    // the few files read last: a live transcript that grew is read from there on and gives what
    // reading it from its start gives. Like a log tail, it takes a file that keeps its identity, is
    // longer than when last read and holds the same bytes just before where the last pass stopped
    // to have grown only at its end; any other change reads it from its start.
    struct LinesProgress
    {
        FileTail::Mark mark;
        // How far the last pass read the file: one that changed without growing past it was changed
        // in place.
        std::uint64_t size = 0;
        // The bytes of the lines read just before `seenEnd`, at least `seenBytes` of them where the
        // file has that many: a file rewritten under the same identity shows other bytes there.
        std::uint64_t seenEnd = 0;
        std::string seen;
        JsonLinesRecords::State state;
        // The pass that last read the file, so that the least recent go first.
        std::uint64_t pass = 0;

        // Takes in a line handed out without its line feed, the line feed ending at `end`.
        void see(std::string_view line, std::uint64_t end);
        // Whether the opened file, resumed at the mark, grew since and holds the bytes seen.
        bool grownIn(const FileTail& tail) const;
    };
    // One read of this many bytes costs what one of 64 costs.
    static constexpr std::size_t seenBytes = 4096;
    // Files of this size or more keep their progress, at most `keptProgress` of them.
    static constexpr std::uint64_t progressSize = 1024 * 1024;
    static constexpr std::size_t keptProgress = 8;
    std::unordered_map<std::string, LinesProgress> progress;
    // What the current pass read: new progress, or none for a file read anew that keeps none.
    std::unordered_map<std::string, std::optional<LinesProgress>> pendingProgress;
    std::uint64_t passes = 0;

    // When each busy OpenCode session's run began, kept from pass to pass.
    OpenCodeBusySince busySince;
    // Claude Code session id -> the session of its hook state file, and that file.
    std::map<std::string, ClaudeState> claudeStates;
    // Of those, the ids of the states whose session no committed pass has stored on its own (while
    // its file stays as it was read, a stored one is not handed in again), and of those whose file
    // lies outside the runtime folder: a pass over a still runtime folder looks at these alone, not
    // at every state a long history left.
    std::set<std::string> unstoredStates;
    std::set<std::string> statesElsewhere;
    // The ids of the states whose sessions the current pass hands in on their own.
    std::vector<std::string> pendingStates;
    // Every file the current pass found in the runtime folder: a hook state found there still exists.
    std::unordered_set<std::string> foundFiles;
    // The runtime folder was left as a committed pass read it whole, so its states are as they were.
    bool statesUnchanged = false;
    // One parser for every document of a pass, released after it, so that the capacity a large
    // document needed is not held between passes.
    std::unique_ptr<simdjson::dom::parser> parser;

    // What the user may set in "connections.json" of the import folder.
    struct Configuration
    {
        std::vector<std::string> additionalLogDirectories;
        std::optional<std::string> openCodeDatabase;
        std::optional<std::string> openCodeServer;
    };

    // Read anew at every use, so an edit counts at the next one; empty when missing or unusable.
    Configuration configuration() const;
    std::vector<std::filesystem::path> roots() const;
    // The hook's state folder in the support folder, the import folder's parent.
    std::filesystem::path runtimeFolder() const;

    // Whether the file was read with this signature, committed or earlier in this pass.
    bool isRead(const std::string& path, std::string_view signature) const;
    void markRead(std::string path, std::string signature);

    struct ItemRead;
    static JsonLinesRecords resumed(FileTail& tail, const LinesProgress*& from, simdjson::dom::parser& parser);
    static bool readLines(ItemRead& read, FileTail& tail, simdjson::dom::parser& parser);
    void readRoot(const std::filesystem::path& root, AgentBatch& batch);
    void examine(DirectoryWalk::Found& file, std::vector<ItemRead>& reads) const;
    void readDocument(ItemRead& read);
    // False when the document is no JSON at all.
    bool readJson(const std::filesystem::path& item, const std::string& content, AgentBatch& batch);
    // A document that is no object may still be JSON lines.
    static void readJsonLines(const std::string& content, AgentBatch& batch, simdjson::dom::parser& parser);

    // The whole OpenCode database; throws when it cannot be read.
    AgentBatch openCodeDatabase();
    // The conversations of Antigravity's catalog, with the transcripts that changed.
    AgentBatch antigravityUsage();
    void applyClaudeStates(AgentBatch& batch);
    // Keeps the state read from a hook state file, to be handed in until a pass stores it.
    void keepClaudeState(AgentSession session, const std::filesystem::path& file);
    // Drops the states whose file is gone.
    void dropVanishedClaudeStates();
    bool inRuntimeFolder(const std::string& path) const;
    // Running states from a loopback OpenCode server, when one is configured.
    void applyOpenCodeStatus(AgentBatch& batch);
    std::filesystem::path expandedPath(const std::string& text) const;
};

} // namespace orvane
