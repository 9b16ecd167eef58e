/*
 * Keeps scores and remembered sign-ins in SQLite, in a file or, when the path is empty or the file
 * fails, in memory. The database is opened on first use: the public calls go through ready(),
 * which tries once, and a non-null st_ means that tables and statements are there. A statement is
 * bound, stepped and then rewound for its next use. A board gets its rivals before its scores are
 * read or written. The connection is opened without a mutex, so calls must not come from two
 * threads at once.
 */
#include "game/services/LeaderboardStore.h"

#include <sqlite3.h>

#include "engine/core/log.h"
#include "engine/prefs/sqlite_files.h"

namespace services {
namespace {

struct StmtFinalize {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalize>;

// Returns null when the SQL cannot be compiled; callers test for that.
Stmt prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr);
    return Stmt(s);
}

// Makes a prepared statement ready for its next use.
void rewind(sqlite3_stmt* s) {
    // Bindings can be changed only after the reset, and a statement left on a row would keep its
    // read transaction open.
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
}

// Runs a prepared statement to its end and rewinds it; false on error.
bool run(sqlite3_stmt* s) {
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {}
    rewind(s);
    return rc == SQLITE_DONE;
}

bool runOnce(sqlite3* db, const char* sql) {
    Stmt s = prepare(db, sql);
    return s && run(s.get());
}

void bindText(sqlite3_stmt* s, int col, const std::string& text) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the string may go before the statement runs.
    // Parameters count from 1, result columns from 0.
    sqlite3_bind_text(s, col, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

std::string columnText(sqlite3_stmt* s, int col) {
    // The text is asked for before its length, so that the bytes counted are those of the UTF-8
    // form. NULL becomes an empty string.
    auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
    return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(s, col))) : std::string();
}

}  // namespace

struct LeaderboardStore::Statements {
    Stmt upsert, seed, top, own, above, session, setSession;
};

LeaderboardStore::LeaderboardStore(std::string path, std::vector<std::pair<std::string, int64_t>> rivals)
    : path_(std::move(path)), rivals_(std::move(rivals)) {}

LeaderboardStore::~LeaderboardStore() {
    // Statements are finalized first; with live ones sqlite3_close_v2 would put off the real
    // close.
    st_.reset();
    if (db_) sqlite3_close_v2(db_);
}

bool LeaderboardStore::openAt(const std::string& where) {
    st_.reset();
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
    // The database opened next may lack the rivals, so boards count as unseeded again.
    seeded_.clear();
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    // A failed open usually still leaves a handle in db_, which supplies the error message and is
    // closed by the next openAt or the destructor.
    if (sqlite3_open_v2(where.c_str(), &db_, flags, nullptr) != SQLITE_OK) return false;
    sqlite3_busy_timeout(db_, 1000);
    if (where != ":memory:") {
        // WAL keeps a crash from tearing a write; NORMAL is enough for a score that is posted again
        // after every scene load.
        Stmt wal = prepare(db_, "PRAGMA journal_mode = WAL");
        if (!wal || !run(wal.get())) return false;
        if (!runOnce(db_, "PRAGMA synchronous = NORMAL")) return false;
    }
    if (!runOnce(db_,
                 "CREATE TABLE IF NOT EXISTS scores (board TEXT NOT NULL, player TEXT NOT NULL, "
                 "score INTEGER NOT NULL, PRIMARY KEY (board, player)) WITHOUT ROWID"))
        return false;
    if (!runOnce(db_,
                 "CREATE TABLE IF NOT EXISTS sessions (player TEXT NOT NULL PRIMARY KEY, signed_in INTEGER NOT NULL) "
                 "WITHOUT ROWID"))
        return false;
    auto st = std::make_unique<Statements>();
    // With 120 stored, a report of 90 leaves 120 and one of 150 makes it 150. The conflict clause
    // relies on the table's primary key.
    st->upsert = prepare(db_,
                         "INSERT INTO scores (board, player, score) VALUES (?1, ?2, ?3) "
                         "ON CONFLICT (board, player) DO UPDATE SET score = max(score, excluded.score)");
    // Existing rows win, so seeding a file again at the next launch leaves its scores alone.
    st->seed = prepare(db_, "INSERT OR IGNORE INTO scores (board, player, score) VALUES (?1, ?2, ?3)");
    st->top = prepare(db_, "SELECT player, score FROM scores WHERE board = ?1 ORDER BY score DESC, player LIMIT ?2");
    st->own = prepare(db_, "SELECT score FROM scores WHERE board = ?1 AND player = ?2");
    st->above = prepare(db_, "SELECT count(*) FROM scores WHERE board = ?1 AND score > ?2");
    st->session = prepare(db_, "SELECT signed_in FROM sessions WHERE player = ?1");
    st->setSession = prepare(db_,
                             "INSERT INTO sessions (player, signed_in) VALUES (?1, ?2) "
                             "ON CONFLICT (player) DO UPDATE SET signed_in = excluded.signed_in");
    if (!st->upsert || !st->seed || !st->top || !st->own || !st->above || !st->session || !st->setSession) return false;
    st_ = std::move(st);
    return true;
}

void LeaderboardStore::dropToMemory(const std::string& why) {
    engine::Log::error("The leaderboard file " + path_ + " cannot be used (" + why +
                       "); scores are kept in memory for this session.");
    // Set before opening, so submit() does not drop to memory a second time. What the file held is
    // not carried over.
    inMemory_ = true;
    if (!openAt(":memory:")) {
        engine::Log::error("The leaderboard cannot be kept at all; scores are not stored.");
        st_.reset();
    }
}

bool LeaderboardStore::ready() {
    if (!tried_) {
        // Marked before the attempt, so later calls do not retry a failed opening.
        tried_ = true;
        if (path_.empty()) {
            inMemory_ = true;
            if (!openAt(":memory:"))
                engine::Log::error("The leaderboard cannot be kept at all; scores are not stored.");
        } else if (const std::string notRegular = engine::sqliteFilesNotRegular(path_); !notRegular.empty()) {
            dropToMemory(notRegular);  // SQLite would wait on a FIFO or a device for ever
        } else if (!openAt(path_)) {
            dropToMemory(db_ ? sqlite3_errmsg(db_) : "out of memory");
        }
    }
    return st_ != nullptr;
}

bool LeaderboardStore::persistent() { return ready() && !inMemory_; }

void LeaderboardStore::seedRivals(const std::string& board) {
    if (!seeded_.insert(board).second) return;
    for (const auto& [name, score] : rivals_) {
        bindText(st_->seed.get(), 1, board);
        bindText(st_->seed.get(), 2, name);
        sqlite3_bind_int64(st_->seed.get(), 3, score);
        run(st_->seed.get());
    }
}

bool LeaderboardStore::submit(const std::string& board, const std::string& player, int64_t score) {
    if (!ready()) return false;
    seedRivals(board);
    bindText(st_->upsert.get(), 1, board);
    bindText(st_->upsert.get(), 2, player);
    sqlite3_bind_int64(st_->upsert.get(), 3, score);
    if (run(st_->upsert.get())) return true;
    // Copied now because dropToMemory closes the connection that owns the message.
    const std::string why = sqlite3_errmsg(db_);
    if (inMemory_) {
        engine::Log::error("A score could not be stored on the local leaderboard: " + why);
        return false;
    }
    // The file went bad under us (disk full, replaced, locked): keep going in memory.
    dropToMemory(why);
    // Goes one level deep at most: inMemory_ is set by now, so another failure is logged and
    // returned, and if memory could not be opened either, ready() says false.
    return submit(board, player, score);
}

bool LeaderboardStore::signedIn(const std::string& player) {
    if (!ready()) return false;
    sqlite3_stmt* s = st_->session.get();
    bindText(s, 1, player);
    // No row, a stored 0 and a read error all count as signed out.
    const bool on = sqlite3_step(s) == SQLITE_ROW && sqlite3_column_int64(s, 0) != 0;
    rewind(s);
    return on;
}

bool LeaderboardStore::setSignedIn(const std::string& player, bool on) {
    if (!ready()) return false;
    bindText(st_->setSession.get(), 1, player);
    sqlite3_bind_int(st_->setSession.get(), 2, on ? 1 : 0);
    if (run(st_->setSession.get())) return true;
    engine::Log::error("The sign-in could not be remembered on this machine: " + std::string(sqlite3_errmsg(db_)));
    return false;
}

LeaderboardStore::Page LeaderboardStore::page(const std::string& board, const std::string& player, int rows) {
    Page p;
    if (!ready()) return p;
    seedRivals(board);
    sqlite3_stmt* top = st_->top.get();
    bindText(top, 1, board);
    sqlite3_bind_int(top, 2, rows);
    while (sqlite3_step(top) == SQLITE_ROW) {
        Row r;
        r.player = columnText(top, 0);
        r.score = sqlite3_column_int64(top, 1);
        const size_t i = p.top.size();
        // Equal scores share a rank and the next one skips: 900, 700, 700, 500 get 1, 2, 2, 4.
        r.rank = i > 0 && p.top[i - 1].score == r.score ? p.top[i - 1].rank : static_cast<int>(i) + 1;
        p.top.push_back(std::move(r));
    }
    rewind(top);

    // The player's rank is counted apart from the rows above, so it is found even beyond the row
    // limit. Ties agree: with 900, 700, 700, one score lies above 700, so the rank is 2. A player
    // without an entry leaves p.player empty.
    sqlite3_stmt* own = st_->own.get();
    bindText(own, 1, board);
    bindText(own, 2, player);
    if (sqlite3_step(own) == SQLITE_ROW) {
        Row r;
        r.player = player;
        r.score = sqlite3_column_int64(own, 0);
        sqlite3_stmt* above = st_->above.get();
        bindText(above, 1, board);
        sqlite3_bind_int64(above, 2, r.score);
        if (sqlite3_step(above) == SQLITE_ROW) {
            r.rank = static_cast<int>(sqlite3_column_int64(above, 0)) + 1;
            p.player = std::move(r);
        }
        rewind(above);
    }
    rewind(own);
    return p;
}

}  // namespace services
