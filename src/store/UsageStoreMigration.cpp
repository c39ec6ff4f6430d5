/*
 * Picks the path of the usage database and, when only the former cache exists, first carries its
 * contents over. The former database is copied through SQLite's backup interface into a uniquely
 * named temporary file beside the destination, then renamed into place, so the final path never
 * shows a half-written copy. The copy has to finish before the move; a failure in either leaves as
 * an exception, and the temporary file is cleaned up on the way out.
 */
#include "base/PrivateFolder.h"
#include "store/UsageStore.h"
#include "text/InterfaceText.h"
#include "text/StoreError.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <stdio.h>
#include <uuid/uuid.h>

#include <cerrno>

namespace orvane {
namespace {

constexpr int migrationBusyTimeout = 3000;

std::string freshUUID()
{
    uuid_t value;
    uuid_generate_random(value);
    // 36 characters of UUID text plus the terminating zero.
    char text[37];
    uuid_unparse_upper(value, text);
    return text;
}

// Both connections are closed and the temporary copy with its companions removed, however the
// take-over ends. The former cache is only ever read.
class Takeover
{
public:
    explicit Takeover(std::filesystem::path temporary)
        : temporary(std::move(temporary))
    {
    }

    ~Takeover()
    {
        // Closed here because members are destroyed only after this body, and the files should go
        // once SQLite has let go of them.
        source = SqliteConnection();
        target = SqliteConnection();
        // After a successful move there is nothing left to remove, and a destructor must not
        // throw.
        std::error_code ignored;
        for (const char* suffix : {"", "-wal", "-shm"}) {
            std::filesystem::remove(temporary.string() + suffix, ignored);
        }
    }

    Takeover(const Takeover&) = delete;
    Takeover& operator=(const Takeover&) = delete;

    void copy(const std::filesystem::path& former)
    {
        source = SqliteConnection(former, SQLITE_OPEN_READONLY, migrationBusyTimeout);
        if (source.isOpen()) {
            target = SqliteConnection(temporary);
        }
        if (!source.isOpen() || !target.isOpen()) {
            throw StoreError(std::string(InterfaceTexts::chinese(InterfaceText::migrateCacheFailed)));
        }
        sqlite3_backup* backup = sqlite3_backup_init(target.handle(), "main", source.handle(), "main");
        if (backup == nullptr) {
            throw StoreError(std::string(InterfaceTexts::chinese(InterfaceText::backupCacheFailed)));
        }
        // -1 copies all pages in one step, so a busy or locked result counts as failure too. The
        // backup is finished before either result is checked, which frees it on every path.
        const int stepped = sqlite3_backup_step(backup, -1);
        const int finished = sqlite3_backup_finish(backup);
        if (stepped != SQLITE_DONE || finished != SQLITE_OK) {
            throw StoreError(std::string(InterfaceTexts::chinese(InterfaceText::incompleteCacheMigration)));
        }
        // The copy leaves without write-ahead files of its own.
        if (!target.execute("PRAGMA journal_mode=DELETE")) {
            throw StoreError(std::string(InterfaceTexts::chinese(InterfaceText::finishCacheMigrationFailed)));
        }
        target = SqliteConnection();
    }

    void moveTo(const std::filesystem::path& destination)
    {
        // Never over a file that is there by now: another process may have taken the former cache
        // over at the same moment and already be writing to its copy.
        if (renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, destination.c_str(), RENAME_NOREPLACE) == 0) {
            return;
        }
        // Taken at once, since the exists call below may overwrite errno.
        const std::error_code error(errno, std::generic_category());
        if (!std::filesystem::exists(destination)) {
            throw std::filesystem::filesystem_error("cannot move the migrated cache", temporary, destination, error);
        }
    }

private:
    std::filesystem::path temporary;
    SqliteConnection source;
    SqliteConnection target;
};

} // namespace

std::filesystem::path UsageStore::defaultDatabase(const std::filesystem::path& applicationSupport)
{
    const auto current = applicationSupport / "orvane" / "usage-v2.sqlite";
    const auto former = applicationSupport / "Halvora" / "usage-v2.sqlite";
    if (std::filesystem::exists(current) || !std::filesystem::exists(former)) {
        return current;
    }
    PrivateFolder::create(current.parent_path());
    // In the destination's own folder, because a rename cannot cross filesystems.
    Takeover takeover(current.parent_path() / ("migration-" + freshUUID() + ".sqlite"));
    takeover.copy(former);
    takeover.moveTo(current);
    return current;
}

} // namespace orvane
