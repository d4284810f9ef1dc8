// The device's state file (device.db): one SQLite database in WAL mode, shared by every process
// that runs on the device. Writes are short IMMEDIATE transactions, so several processes can
// write at once and each write is atomic; a batch groups the writes of one task (one apply)
// into one transaction, and is committed before the process waits for anything outside it.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/base/Result.h"

namespace platform {

class Database;

class Statement {
  public:
    // owner: the database whose refusals this statement's failures are (none for the stand-in
    // of a statement that could not be prepared, whose failure was told at the preparing).
    Statement(sqlite3_stmt* stmt, Database* owner) : stmt_(stmt), owner_(owner) {}
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { sqlite3_finalize(stmt_); }

    // The text it was prepared from.
    const char* Sql() const { return sqlite3_sql(stmt_); }

    // Binding is 1-based, as in SQLite. Each returns *this so calls chain.
    Statement& Bind(int index, std::int64_t value);
    Statement& Bind(int index, std::string_view text);
    Statement& Bind(int index, const std::wstring& text);  // stored as UTF-8
    Statement& BindBlob(int index, const void* data, std::size_t size);
    Statement& BindNull(int index);

    // True while a row is there; false at the end or on an error (see Failed()). An error that
    // is the device's refusal (a damaged, full or read-only database) is noted (DeviceFaults.h).
    bool Step();
    bool Failed() const { return failed_; }
    // Runs a statement that returns no rows; true on success.
    [[nodiscard]] bool Run();
    void Reset();

    std::int64_t Int(int column) const { return sqlite3_column_int64(stmt_, column); }
    std::string Text(int column) const;
    std::wstring WText(int column) const;
    std::vector<unsigned char> Blob(int column) const;
    bool IsNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

  private:
    sqlite3_stmt* stmt_;
    Database* owner_;
    bool failed_ = false;
    bool used_ = false;  // bound or stepped since its last reset
    friend class Database;
};

// How a write that fails inside a batch is undone. Most writes roll back to a savepoint taken
// before them; a write that leaves nothing to undo when it fails (its one change is its last
// statement that can fail it: SQLite undoes a failed statement by itself) needs none, and saves
// the savepoint's two statements. When the device refuses such a write, the batch it joined goes
// back whole at once instead of at its end.
enum class FailedWrite { RollsBack, LeavesNothing };

class Database {
  public:
    static Result<std::unique_ptr<Database>> Open(const std::filesystem::path& file);
    ~Database();

    // A prepared statement, reset and cleared, cached for the process's life by its text (and
    // found first by the text's address: the texts are literals, so looking one up seldom needs
    // more than comparing it with the statement's own).
    Statement& Prepare(const char* sql);
    [[nodiscard]] bool Exec(const char* sql);
    std::string LastError() const { return sqlite3_errmsg(db_); }
    std::int64_t LastInsertId() const { return sqlite3_last_insert_rowid(db_); }
    int Changes() const { return sqlite3_changes(db_); }

    // Runs fn inside a write transaction; fn returns false to roll it back, and so does a
    // statement of fn that the device refuses. Inside a batch fn joins the batch's transaction.
    // Gives false when the transaction could not be had or fn failed.
    [[nodiscard]] bool Write(const std::function<bool()>& fn,
                             FailedWrite failed = FailedWrite::RollsBack);

    // Batches nest; the outermost EndBatch commits. FlushBatch commits what the batch holds so
    // far (the batch goes on with a new transaction at its next write): call it before waiting
    // on another process, which may need to write. A batch that the device refused a write of
    // is rolled back whole instead, and its further writes fail.
    void BeginBatch();
    void EndBatch();
    void FlushBatch();

    // Copies the whole log into the database file and empties the log: the file then holds
    // everything that was committed. Fails while another connection reads an older snapshot.
    Status CheckpointAll();

    // What a process has read from the database (key ids, device settings) may be kept by the
    // layers above while Generation() stays the same and the process is inside a transaction:
    // only then can no other process commit unseen. The generation moves on when another
    // connection has committed since this one's last commit, when this one rolls back, and at
    // Invalidate(), which a writer calls when its own change makes kept facts wrong. No two
    // generations of the process are the same, whichever database they belong to.
    bool InTransaction() const { return batchOpen_ || inWrite_; }
    std::uint64_t Generation() const { return generation_; }
    void Invalidate();

  private:
    friend class Statement;
    explicit Database(sqlite3* db);
    // A statement of this text failed with rc: a refusal of the device is noted and counted.
    void Refused(int rc, const char* sql);
    bool Begin();
    bool Commit();
    void Rollback();
    unsigned DataVersion();

    sqlite3* db_;
    std::unordered_map<std::string, std::unique_ptr<Statement>> statements_;
    std::unordered_map<const char*, Statement*> byAddress_;
    Statement unprepared_{nullptr, nullptr};
    int batchDepth_ = 0;
    bool batchOpen_ = false;
    bool inWrite_ = false;
    std::uint64_t generation_;
    unsigned seenVersion_ = 0;         // the data version after this connection's last commit
    std::uint64_t refusals_ = 0;       // the statements the device refused, ever
    std::uint64_t batchRefusals_ = 0;  // refusals_ when the batch's transaction began
};

// Groups the device writes of one task into one durable transaction.
class WriteBatch {
  public:
    WriteBatch();
    ~WriteBatch();
    WriteBatch(const WriteBatch&) = delete;
    WriteBatch& operator=(const WriteBatch&) = delete;
};

}  // namespace platform
