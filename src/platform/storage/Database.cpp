#include "platform/storage/Database.h"

#include <unistd.h>

#include <atomic>
#include <cstring>

#include "platform/base/Text.h"
#include "platform/storage/Device.h"
#include "platform/storage/DeviceFaults.h"

namespace platform {

namespace {
// Long enough for any other process's short transaction; a process that holds the database
// longer than this is broken, and the write then fails instead of hanging.
constexpr int kBusyTimeoutMs = 15000;
constexpr int kCheckpointPages = 128;
// Pages are read through a mapping of the file rather than copied into the process's own
// memory, each fresh page of which costs the short run a page fault of its own.
// secure_delete=FAST: what a write removes or replaces (a PIN that a device of an older build
// kept in clear) is zeroed in the page that the write rewrites anyway, at no cost in I/O.
constexpr const char* kConnectionSettings =
    "PRAGMA synchronous=NORMAL; PRAGMA mmap_size=67108864; PRAGMA secure_delete=FAST";
std::uint64_t NewGeneration() {
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

bool FolderReadOnly(sqlite3* db) {
    const char* file = sqlite3_db_filename(db, "main");
    if (!file || !*file)
        return false;
    std::filesystem::path folder = std::filesystem::path(file).parent_path();
    return access(folder.c_str(), W_OK) != 0 && (errno == EROFS || errno == EACCES);
}

// What a failed statement says of the device: why the database refused it, or nothing when the
// failure is the program's own (a constraint, a statement that does not fit the schema).
std::optional<std::string> DatabaseRefusal(sqlite3* db, int rc) {
    switch (rc & 0xFF) {
        case SQLITE_FULL:
            return "disk full";
        case SQLITE_READONLY:
            return "the device folder is read-only";
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return "the database is damaged";
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return "another process holds it far too long";
        case SQLITE_NOMEM:
            return "out of memory";
        case SQLITE_IOERR:
        case SQLITE_CANTOPEN:
        case SQLITE_PROTOCOL:
        case SQLITE_PERM: {
            // The log files that a database of several processes needs beside it cannot be
            // made in a folder that cannot be written.
            if ((rc & 0xFF) == SQLITE_CANTOPEN && FolderReadOnly(db))
                return "the device folder is read-only";
            // The host's own error tells a full disk, a read-only folder or a file without
            // rights from a failing disk.
            int error = sqlite3_system_errno(db);
            if (auto refusal = RefusalOf(error))
                return refusal;
            return std::string(sqlite3_errstr(rc)) +
                   (error ? ": " + std::string(std::strerror(error)) : "");
        }
        default:
            return std::nullopt;
    }
}

// Notes a refusal of the device database for a statement of this text; whether it was one.
bool NoteRefusal(sqlite3* db, int rc, const char* sql) {
    std::optional<std::string> why = DatabaseRefusal(db, rc);
    if (!why)
        return false;
    // Transaction control counts as writing: a commit is where a write reaches the disk.
    std::string_view text = sql ? sql : "";
    bool reading = text.starts_with("SELECT");
    const char* file = sqlite3_db_filename(db, "main");
    NoteDeviceFault(std::string(reading ? "cannot read" : "cannot write") +
                    " the device database " + (file ? file : "") + ": " + *why);
    return true;
}

}  // namespace

Statement& Statement::Bind(int index, std::int64_t value) {
    used_ = true;
    sqlite3_bind_int64(stmt_, index, value);
    return *this;
}

Statement& Statement::Bind(int index, std::string_view text) {
    used_ = true;
    sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
}

Statement& Statement::Bind(int index, const std::wstring& text) {
    return Bind(index, std::string_view(ToUtf8(text)));
}

Statement& Statement::BindBlob(int index, const void* data, std::size_t size) {
    used_ = true;
    sqlite3_bind_blob(stmt_, index, size ? data : "", static_cast<int>(size), SQLITE_TRANSIENT);
    return *this;
}

Statement& Statement::BindNull(int index) {
    used_ = true;
    sqlite3_bind_null(stmt_, index);
    return *this;
}

bool Statement::Step() {
    used_ = true;
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    failed_ = rc != SQLITE_DONE;
    if (failed_ && owner_)
        owner_->Refused(rc, sqlite3_sql(stmt_));
    return false;
}

bool Statement::Run() {
    Step();
    bool ok = !failed_;
    Reset();
    return ok;
}

void Statement::Reset() {
    if (stmt_) {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);  // unlike the others, it does not accept a null statement
    }
    failed_ = false;
    used_ = false;
}

std::string Statement::Text(int column) const {
    auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)))
             : std::string();
}

std::wstring Statement::WText(int column) const {
    return FromUtf8(Text(column));
}

std::vector<unsigned char> Statement::Blob(int column) const {
    auto* p = static_cast<const unsigned char*>(sqlite3_column_blob(stmt_, column));
    int n = sqlite3_column_bytes(stmt_, column);
    return p ? std::vector<unsigned char>(p, p + n) : std::vector<unsigned char>();
}

Result<std::unique_ptr<Database>> Database::Open(const std::filesystem::path& file) {
    // SQLite's memory statistics take a global mutex at every allocation, and nothing here reads
    // them. This must come before SQLite's first use in the process; later it changes nothing.
    static const int configured = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    (void)configured;
    sqlite3* db = nullptr;
    int rc =
        sqlite3_open_v2(file.c_str(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        std::string why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close(db);
        return Status::Error("cannot open " + file.string() + ": " + why);
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // Most processes live a few milliseconds; a checkpoint (with its syncs) when each of them
    // closes would cost more than their work. The WAL stays, and SQLite checkpoints it as it
    // grows, in whichever process commits then.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // The first process to open the database after all others closed it reads the whole log to
    // rebuild its index, and then counts every page of it as not yet copied into the database:
    // a plain checkpoint would copy them all again after each commit while the log only grows.
    // So once the log holds this many pages (a mode's apply writes about a dozen), the committing
    // process copies it into the database and empties the file. It waits for no other process:
    // while one is reading or writing, as much is copied as can be, and a later commit goes on.
    sqlite3_wal_hook(
        db,
        [](void*, sqlite3* connection, const char* name, int pages) {
            if (pages >= kCheckpointPages) {
                sqlite3_busy_timeout(connection, 0);
                sqlite3_wal_checkpoint_v2(connection, name, SQLITE_CHECKPOINT_TRUNCATE, nullptr,
                                          nullptr);
                sqlite3_busy_timeout(connection, kBusyTimeoutMs);
            }
            return SQLITE_OK;
        },
        nullptr);
    std::unique_ptr<Database> result(new Database(db));
    // WAL lets readers go on while one process writes; NORMAL syncs at checkpoints, which keeps
    // every commit atomic and survives a crash of any process.
    if (!result->Exec("PRAGMA journal_mode=WAL") || !result->Exec(kConnectionSettings)) {
        std::optional<std::string> refused = DatabaseRefusal(db, sqlite3_extended_errcode(db));
        return Status::Error(file.string() + " is not a usable device database: " +
                             refused.value_or(result->LastError()));
    }
    return result;
}

Database::Database(sqlite3* db) : db_(db), generation_(NewGeneration()) {}

void Database::Invalidate() {
    generation_ = NewGeneration();
}

Database::~Database() {
    if (batchOpen_)
        Commit();
    byAddress_.clear();
    statements_.clear();
    sqlite3_close(db_);
}

Statement& Database::Prepare(const char* sql) {
    auto ready = [](Statement& statement) -> Statement& {
        if (statement.used_ || statement.failed_)
            statement.Reset();
        return statement;
    };
    if (auto known = byAddress_.find(sql);
        known != byAddress_.end() && std::strcmp(known->second->Sql(), sql) == 0)
        return ready(*known->second);
    if (auto it = statements_.find(sql); it != statements_.end()) {
        byAddress_[sql] = it->second.get();
        return ready(*it->second);
    }
    sqlite3_stmt* stmt = nullptr;
    if (int rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
        rc != SQLITE_OK) {
        // A statement that cannot be prepared (a damaged database) still gives an object whose
        // Step() fails (SQLite refuses a null statement), so callers need no second error path.
        // It is not cached: the next call tries again.
        Refused(rc, sql);
        sqlite3_finalize(stmt);
        unprepared_.Reset();
        return unprepared_;
    }
    Statement& made = *(statements_[sql] = std::make_unique<Statement>(stmt, this));
    byAddress_[sql] = &made;
    return made;
}

void Database::Refused(int rc, const char* sql) {
    if (NoteRefusal(db_, rc, sql))
        ++refusals_;
}

bool Database::Exec(const char* sql) {
    return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Transaction control runs through cached statements: a batch of forty writes would otherwise
// parse its savepoints eighty times.
bool Database::Begin() {
    if (!Prepare("BEGIN IMMEDIATE").Run())
        return false;
    // The transaction holds a snapshot now: a data version other than the one this connection
    // left at its last commit means another connection committed in between.
    if (DataVersion() != seenVersion_)
        generation_ = NewGeneration();
    return true;
}

bool Database::Commit() {
    if (Prepare("COMMIT").Run()) {
        seenVersion_ = DataVersion();
        return true;
    }
    Rollback();
    return false;
}

void Database::Rollback() {
    // After a full disk or an I/O error SQLite may have rolled the transaction back by itself;
    // the error that caused it is then the connection's last, for the caller to read. A
    // ROLLBACK that fails leaves no transaction either.
    if (!sqlite3_get_autocommit(db_))
        (void)Prepare("ROLLBACK").Run();
    generation_ = NewGeneration();
}

unsigned Database::DataVersion() {
    unsigned version = 0;
    sqlite3_file_control(db_, "main", SQLITE_FCNTL_DATA_VERSION, &version);
    return version;
}

// A write of which the device refused any statement (a journal line included) fails whole: what
// the caller hears of and what the device holds then agree.
bool Database::Write(const std::function<bool()>& fn, FailedWrite failed) {
    if (inWrite_)
        return fn();  // a write inside a write joins it
    const std::uint64_t refusals = refusals_;
    if (batchDepth_ > 0) {
        if (!batchOpen_) {
            if (!Begin())
                return false;
            batchOpen_ = true;
            batchRefusals_ = refusals_;
        }
        // A batch that the device refused a write of goes back whole at its end: nothing more
        // is tried in it.
        if (refusals_ != batchRefusals_)
            return false;
        if (failed == FailedWrite::LeavesNothing) {
            inWrite_ = true;
            bool ok = fn() && refusals_ == refusals;
            inWrite_ = false;
            // A refused statement may follow one of the write that did its part (a registry
            // value before its journal line), and no savepoint can take that back alone. The
            // batch goes back whole at its end anyway, so it goes back now: nothing read in it
            // from here on shows a change its writer was told had failed.
            if (refusals_ != refusals)
                Rollback();
            else if (!ok)
                generation_ = NewGeneration();
            return ok;
        }
        // A savepoint lets one failed write of a batch undo itself without losing the others.
        if (!Prepare("SAVEPOINT write").Run())
            return false;
        inWrite_ = true;
        bool ok = fn() && refusals_ == refusals;
        inWrite_ = false;
        if (!ok) {
            // When the savepoint cannot be rolled back to, SQLite has rolled the whole
            // transaction back already, and the release below fails as well.
            (void)Prepare("ROLLBACK TO write").Run();
            generation_ = NewGeneration();
        }
        // The savepoint is gone when an error (a full disk) made SQLite roll the whole
        // transaction back: the write is lost then, even though fn did its part.
        bool released = Prepare("RELEASE write").Run();
        return ok && released;
    }
    if (!Begin())
        return false;
    inWrite_ = true;
    bool ok = fn() && refusals_ == refusals;
    inWrite_ = false;
    if (!ok) {
        Rollback();
        return false;
    }
    return Commit();
}

void Database::BeginBatch() {
    ++batchDepth_;
}

void Database::EndBatch() {
    if (batchDepth_ > 0 && --batchDepth_ == 0)
        FlushBatch();
}

void Database::FlushBatch() {
    if (batchOpen_) {
        batchOpen_ = false;
        // A batch that cannot commit, or that the device refused a write of, is rolled back
        // whole, and the generation moves on, so nothing read in it is kept. Its writers were
        // told that their writes joined the batch, which is all a platform call reports; the
        // refusal has been noted (DeviceFaults.h) for the task that made the batch.
        if (refusals_ != batchRefusals_)
            Rollback();
        else
            (void)Commit();
    }
}

Status Database::CheckpointAll() {
    if (sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr) !=
        SQLITE_OK)
        return Status::Error(LastError());
    return {};
}

WriteBatch::WriteBatch() {
    if (Device* d = Device::Current())
        d->Db().BeginBatch();
}

WriteBatch::~WriteBatch() {
    if (Device* d = Device::Current())
        d->Db().EndBatch();
}

}  // namespace platform
