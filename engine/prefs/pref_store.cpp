#include "engine/prefs/pref_store.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>

#include "engine/core/log.h"
#include "engine/prefs/sqlite_files.h"

namespace engine {
namespace {

using namespace std::chrono_literals;

constexpr int kKindInt = 0;
constexpr int kKindString = 1;

// After the first change of a batch the writer waits this long for the rest of the frame's changes.
constexpr auto kCoalesce = 2ms;
// The journal is checkpointed once the writer has been idle this long...
constexpr auto kIdleCheckpoint = 200ms;
// ...or straight after a commit once it holds this many pages (a store written without pause).
constexpr int kWalPageLimit = 1000;
// A failed transaction is tried again after this long.
constexpr auto kRetryDelay = 1s;
// At the end, changes that could not be written (the file locked by another program) are tried
// again this long, a try every kExitRetryDelay, before they are given up with a line saying which.
constexpr auto kExitRetry = 3s;
constexpr auto kExitRetryDelay = 100ms;

struct DbClose {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StmtFinalize {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Db = std::unique_ptr<sqlite3, DbClose>;
using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalize>;

Stmt prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr);
    return Stmt(s);  // null on error; sqlite3_errmsg tells why
}

// Runs one statement to its end; false on error.
bool exec(Stmt& s) {
    int rc;
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {}
    sqlite3_reset(s.get());
    return rc == SQLITE_DONE;
}

bool exec(sqlite3* db, const char* sql) {
    Stmt s = prepare(db, sql);
    return s && exec(s);
}

std::string_view columnText(sqlite3_stmt* s, int col) {
    auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
    return p ? std::string_view(p, static_cast<size_t>(sqlite3_column_bytes(s, col))) : std::string_view();
}

int bindText(sqlite3_stmt* s, int col, std::string_view text) {
    // A null pointer would bind NULL instead of an empty text.
    return sqlite3_bind_text(s, col, text.data() ? text.data() : "", static_cast<int>(text.size()), SQLITE_STATIC);
}

bool fileExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// Errors that say the file is not a store of ours, as opposed to errors of access to it.
bool isContentError(int rc) {
    rc &= 0xff;
    return rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT || rc == SQLITE_FORMAT;
}

struct ReadResult {
    std::string problem;      // empty when the rows were read
    bool contentBad = false;  // the file is not a store of ours (as opposed to unreadable)
    int skipped = 0;          // rows of a kind or range this store does not know
};

// Checks that the database is empty or holds a prefs table of ours, and reads its rows into out.
// Nothing is written: the first access reads the header, so a file that is not a database fails here.
ReadResult readStore(sqlite3* db, PrefStore::Map& out) {
    ReadResult r;
    auto fail = [&](std::string why, bool content = true) {
        r.problem = std::move(why);
        r.contentBad = content;
        return r;
    };
    auto sqliteFail = [&] { return fail(sqlite3_errmsg(db), isContentError(sqlite3_errcode(db))); };

    bool hasPrefs = false;
    bool hasOthers = false;
    {
        Stmt s = prepare(
            db, "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'");
        if (!s) return sqliteFail();
        int rc;
        while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
            if (columnText(s.get(), 0) == "prefs")
                hasPrefs = true;
            else
                hasOthers = true;
        }
        if (rc != SQLITE_DONE) return sqliteFail();
    }
    if (!hasPrefs) {
        if (hasOthers) return fail("it holds other tables");
        return r;  // empty: a new store
    }
    {
        struct Column {
            std::string_view name, type;
            int pk;
        };
        static constexpr Column kColumns[] = {
            {"key", "TEXT", 1}, {"kind", "INTEGER", 0}, {"ivalue", "INTEGER", 0}, {"svalue", "TEXT", 0}};
        Stmt s = prepare(db, "SELECT name, type, pk FROM pragma_table_info('prefs') ORDER BY cid");
        if (!s) return sqliteFail();
        size_t n = 0;
        bool same = true;
        int rc;
        while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
            same = same && n < std::size(kColumns) && columnText(s.get(), 0) == kColumns[n].name &&
                   columnText(s.get(), 1) == kColumns[n].type && sqlite3_column_int(s.get(), 2) == kColumns[n].pk;
            ++n;
        }
        if (rc != SQLITE_DONE) return sqliteFail();
        if (!same || n != std::size(kColumns)) return fail("its prefs table has other columns");
    }
    {
        Stmt s = prepare(db, "PRAGMA quick_check");
        if (!s) return sqliteFail();
        int rc = sqlite3_step(s.get());
        if (rc != SQLITE_ROW) return sqliteFail();
        if (columnText(s.get(), 0) != "ok") return fail("the database is damaged");
    }
    Stmt s = prepare(db, "SELECT key, kind, ivalue, svalue FROM prefs");
    if (!s) return sqliteFail();
    PrefStore::Map rows;
    int rc;
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
        sqlite3_stmt* q = s.get();
        sqlite3_int64 kind = sqlite3_column_int64(q, 1);
        sqlite3_int64 iv = sqlite3_column_int64(q, 2);
        if (sqlite3_column_type(q, 0) != SQLITE_TEXT) {
            ++r.skipped;
        } else if (kind == kKindInt && sqlite3_column_type(q, 2) == SQLITE_INTEGER && iv >= INT_MIN && iv <= INT_MAX) {
            rows.emplace(columnText(q, 0), static_cast<int>(iv));
        } else if (kind == kKindString && sqlite3_column_type(q, 3) == SQLITE_TEXT) {
            rows.emplace(columnText(q, 0), PrefStore::Value(std::in_place_type<std::string>, columnText(q, 3)));
        } else {
            ++r.skipped;
        }
    }
    if (rc != SQLITE_DONE) return sqliteFail();
    out = std::move(rows);
    return r;
}

// The statements the writer runs, prepared once.
struct Statements {
    Stmt begin, commit, rollback, upsert, erase, eraseAll;
};

// Switches a checked database to the write-ahead journal and prepares the writer's statements.
// Returns why it could not.
std::optional<std::string> setUpForWriting(sqlite3* db, Statements& st) {
    if (sqlite3_db_readonly(db, "main") == 1) return std::string("the file is read-only");
    {
        Stmt s = prepare(db, "PRAGMA journal_mode = WAL");
        if (!s || sqlite3_step(s.get()) != SQLITE_ROW) return std::string(sqlite3_errmsg(db));
        if (columnText(s.get(), 0) != "wal") return std::string("the write-ahead journal cannot be created");
    }
    // A commit reaches the journal file at once (so it survives the process being killed); syncs to
    // the device are left to save() and to checkpoints.
    if (!exec(db, "PRAGMA synchronous = NORMAL")) return std::string(sqlite3_errmsg(db));
    // Checkpoints are the writer's own business, when idle; the wal hook set later also keeps
    // SQLite from running them inside a commit.
    sqlite3_wal_autocheckpoint(db, 0);
    if (!exec(db,
              "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, kind INTEGER, ivalue INTEGER, svalue "
              "TEXT)"))
        return std::string(sqlite3_errmsg(db));
    st.begin = prepare(db, "BEGIN IMMEDIATE");
    st.commit = prepare(db, "COMMIT");
    st.rollback = prepare(db, "ROLLBACK");
    st.upsert = prepare(db,
                        "INSERT INTO prefs(key, kind, ivalue, svalue) VALUES(?1, ?2, ?3, ?4) ON CONFLICT(key) "
                        "DO UPDATE SET kind = excluded.kind, ivalue = excluded.ivalue, svalue = excluded.svalue");
    st.erase = prepare(db, "DELETE FROM prefs WHERE key = ?1");
    st.eraseAll = prepare(db, "DELETE FROM prefs");
    if (!st.begin || !st.commit || !st.rollback || !st.upsert || !st.erase || !st.eraseAll)
        return std::string(sqlite3_errmsg(db));
    // Taking the write lock once shows that commits can reach the file (and its journal).
    if (!exec(st.begin)) return std::string(sqlite3_errmsg(db));
    exec(st.rollback);
    return std::nullopt;
}

// "file:" URI of a path, for opening it with URI parameters.
std::string fileUri(const std::string& path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (unsigned char c : path) {
        if (c == '%' || c == '?' || c == '#' || c < 0x21 || c > 0x7e) {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 15];
        } else {
            uri += static_cast<char>(c);
        }
    }
    return uri;
}

// One thread at a time uses a connection (the opening one, then the writer), so SQLite need not
// lock it.
Db openDb(const std::string& name, int flags, std::string& problem) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(name.c_str(), &raw, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    Db db(raw);
    if (rc != SQLITE_OK) {
        problem = raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
        return nullptr;
    }
    sqlite3_busy_timeout(db.get(), 1000);
    return db;
}

}  // namespace

// How far the writer's syncs have come, shared with the Saving handles (which may outlive it).
struct PrefStore::Saving::Progress {
    std::mutex m;
    std::condition_variable cv;
    uint64_t done = 0;
    bool ended = false;  // the writer is gone: nothing more will be synced

    void reach(uint64_t ticket, bool end) {
        {
            std::lock_guard lock(m);
            done = std::max(done, ticket);
            ended = ended || end;
        }
        cv.notify_all();
    }
};

bool PrefStore::Saving::done() const {
    if (!progress_) return true;
    std::lock_guard lock(progress_->m);
    return progress_->done >= ticket_ || progress_->ended;
}

void PrefStore::Saving::wait() const {
    if (!progress_) return;
    std::unique_lock lock(progress_->m);
    progress_->cv.wait(lock, [&] { return progress_->done >= ticket_ || progress_->ended; });
}

// Owns the database connection and the thread that writes to it. The frame thread hands changes
// over through a pending map under a mutex; the writer takes the whole map in one swap and writes
// it as one transaction, so the mutex is never held while SQLite works.
class PrefStore::Writer {
public:
    Writer(Db db, Statements st, std::string path) : db_(std::move(db)), st_(std::move(st)), path_(std::move(path)) {
        sqlite3_wal_hook(db_.get(), &Writer::onWal, this);
#ifndef __EMSCRIPTEN__
        thread_ = std::thread([this] { loop(); });
#endif
    }

    ~Writer() {
#ifdef __EMSCRIPTEN__
        writeNow(true);
        if (!pending_.empty() || pendingClear_) logLost();
        st_ = Statements{};
        db_.reset();
        progress_->reach(0, true);
        return;
#endif
        {
            std::lock_guard lock(m_);
            stop_ = true;
        }
        wake_.notify_one();
        thread_.join();
        progress_->reach(0, true);
    }

    void change(std::string_view key, const Value* v) {
        bool wake;
        {
            std::lock_guard lock(m_);
            wake = pending_.empty() && !pendingClear_;
            auto it = pending_.find(key);
            if (it == pending_.end())
                pending_.emplace(std::string(key), v ? std::optional<Value>(*v) : std::nullopt);
            else if (v)
                it->second = *v;
            else
                it->second.reset();
        }
#ifdef __EMSCRIPTEN__
        (void)wake;
        writeNow(false);
        return;
#endif
        if (wake) wake_.notify_one();
    }

    void clearAll() {
        {
            std::lock_guard lock(m_);
            pending_.clear();
            pendingClear_ = true;
        }
#ifdef __EMSCRIPTEN__
        writeNow(false);
        return;
#endif
        wake_.notify_one();
    }

    void save() {
#ifdef __EMSCRIPTEN__
        writeNow(true);
        return;
#endif
        std::unique_lock lock(m_);
        const uint64_t ticket = ++saveWanted_;
        wake_.notify_one();
        done_.wait(lock, [&] { return saveDone_ >= ticket; });
    }

    // A save the caller does not wait for; a browser has no threads, so there it is written at once.
    // Its ticket; 0 when it is already done.
    uint64_t saveLater() {
#ifdef __EMSCRIPTEN__
        writeNow(true);
        return 0;
#endif
        std::lock_guard lock(m_);
        const uint64_t ticket = ++saveWanted_;
        wake_.notify_one();
        return ticket;
    }
    const std::shared_ptr<Saving::Progress>& progress() const { return progress_; }

    // While quiet, the journal is not checkpointed when the writer is idle.
    void quiet(bool on) {
        {
            std::lock_guard lock(m_);
            quiet_ = on;
        }
        wake_.notify_one();
    }

    WriterStats stats() const {
        return {commits_.load(), checkpoints_.load(), failures_.load(), longestCheckpointUs_.load()};
    }

private:
    using Pending = std::unordered_map<std::string, std::optional<Value>, PrefKeyHash, std::equal_to<>>;

    static int onWal(void* self, sqlite3*, const char*, int pages) {
        static_cast<Writer*>(self)->walPages_ = pages;
        return SQLITE_OK;
    }

    // A browser has no threads: there the frame thread writes each change at once (the same
    // transaction and sync as the writer's, on an in-memory file system).
    void writeNow(bool durable) {
        Pending batch;
        batch.swap(pending_);
        const bool clear = std::exchange(pendingClear_, false);
        const bool ok = (batch.empty() && !clear) || write(batch, clear);
        if (!ok) {
            pending_.merge(batch);
            pendingClear_ = clear;
        }
        if (ok && durable) sync();
    }

    bool hasWork() const { return stop_ || saveWanted_ != saveDone_ || pendingClear_ || !pending_.empty(); }
    bool urgent() const { return stop_ || saveWanted_ != saveDone_; }

    void loop() {
        std::unique_lock lock(m_);
        std::optional<std::chrono::steady_clock::time_point> exitDeadline;
        for (;;) {
            if (!hasWork()) {
                if (walPages_ > 0 && !quiet_) {
                    if (!wake_.wait_for(lock, kIdleCheckpoint, [&] { return hasWork() || quiet_; })) {
                        lock.unlock();
                        checkpoint();
                        lock.lock();
                    }
                    continue;
                }
                const bool wasQuiet = quiet_;
                wake_.wait(lock, [&] { return hasWork() || quiet_ != wasQuiet; });
                continue;
            }
            if (!urgent()) wake_.wait_for(lock, kCoalesce, [&] { return urgent(); });

            Pending batch;
            batch.swap(pending_);
            const bool clear = std::exchange(pendingClear_, false);
            const uint64_t ticket = saveWanted_;
            const bool durable = ticket != saveDone_;
            const bool stopping = stop_;
            lock.unlock();

            bool ok = (batch.empty() && !clear) || write(batch, clear);
            if (ok) batch = Pending();  // freed here, not under the lock
            if (ok && durable) sync();

            lock.lock();
            if (!ok && !pendingClear_) {
                // Keep the failed changes under any newer ones; a newer delete-all supersedes them.
                pending_.merge(batch);
                pendingClear_ = clear;
            }
            if (durable) {
                saveDone_ = ticket;
                done_.notify_all();
                progress_->reach(ticket, false);
            }
            if (stopping && !ok) {
                const auto now = std::chrono::steady_clock::now();
                if (!exitDeadline) exitDeadline = now + kExitRetry;
                if (now < *exitDeadline) {
                    wake_.wait_for(lock, kExitRetryDelay, [] { return false; });
                    continue;
                }
                logLost();
            }
            if (stopping) break;
            if (!ok) wake_.wait_for(lock, kRetryDelay, [&] { return urgent(); });
        }
        lock.unlock();
        // Closing the last connection checkpoints the journal and removes it.
        st_ = Statements{};
        db_.reset();
    }

    // The changes still queued at the end, by key (the values may be the player's own text).
    void logLost() {
        std::vector<std::string> keys;
        for (const auto& [key, v] : pending_) keys.push_back(key);
        std::sort(keys.begin(), keys.end());
        std::string line = "The preference store \"" + path_ + "\" could not be written before the end; not stored:";
        if (pendingClear_) line += " the deletion of every key,";
        constexpr size_t kNamed = 20;
        for (size_t i = 0; i < keys.size() && i < kNamed; ++i) line += (i ? ", \"" : " \"") + keys[i] + "\"";
        if (keys.size() > kNamed) line += " and " + std::to_string(keys.size() - kNamed) + " more";
        Log::error(line + ".");
    }

    bool write(const Pending& batch, bool clear) {
        sqlite3* db = db_.get();
        bool ok = exec(st_.begin) && (!clear || exec(st_.eraseAll));
        for (auto it = batch.begin(); ok && it != batch.end(); ++it) {
            const auto& [key, v] = *it;
            if (!v) {
                bindText(st_.erase.get(), 1, key);
                ok = exec(st_.erase);
                continue;
            }
            sqlite3_stmt* s = st_.upsert.get();
            bindText(s, 1, key);
            if (const int* i = std::get_if<int>(&*v)) {
                sqlite3_bind_int(s, 2, kKindInt);
                sqlite3_bind_int(s, 3, *i);
                sqlite3_bind_null(s, 4);
            } else {
                sqlite3_bind_int(s, 2, kKindString);
                sqlite3_bind_null(s, 3);
                bindText(s, 4, std::get<std::string>(*v));
            }
            ok = exec(st_.upsert);
        }
        ok = ok && exec(st_.commit);
        if (!ok) {
            const std::string why = sqlite3_errmsg(db);
            if (!sqlite3_get_autocommit(db)) exec(st_.rollback);
            ++failures_;
            if (!failing_)
                Log::error("Could not write the preference store \"" + path_ + "\" (" + why +
                           "); the changes are kept in memory and tried again.");
            failing_ = true;
            return false;
        }
        if (failing_) Log::info("The preference store \"" + path_ + "\" is written again.");
        failing_ = false;
        ++commits_;
        unsynced_ = true;
        if (walPages_ >= kWalPageLimit) checkpoint();
        return true;
    }

    // Syncs every commit so far to the device: the same sync a commit at synchronous=FULL makes, but
    // one call whether or not this save had changes of its own.
    void sync() {
        if (!unsynced_) return;
        sqlite3_file* wal = nullptr;
        if (sqlite3_file_control(db_.get(), "main", SQLITE_FCNTL_JOURNAL_POINTER, &wal) == SQLITE_OK && wal &&
            wal->pMethods && wal->pMethods->xSync(wal, SQLITE_SYNC_NORMAL) == SQLITE_OK) {
            unsynced_ = false;
            return;
        }
        checkpoint();  // syncs the journal before it copies it
        if (unsynced_) Log::error("Could not sync the preference store \"" + path_ + "\" to the device.");
    }

    void checkpoint() {
        int logPages = 0;
        int copied = 0;
        const auto t0 = std::chrono::steady_clock::now();
        if (sqlite3_wal_checkpoint_v2(db_.get(), nullptr, SQLITE_CHECKPOINT_PASSIVE, &logPages, &copied) != SQLITE_OK) {
            walPages_ = 0;  // not again before the next commit
            return;
        }
        const long long us =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0).count();
        if (us > longestCheckpointUs_) longestCheckpointUs_ = us;
        ++checkpoints_;
        if (copied >= logPages) {
            walPages_ = 0;
            unsynced_ = false;
        }
    }

    Db db_;
    Statements st_;
    const std::string path_;

    std::mutex m_;
    std::condition_variable wake_;  // the writer waits for work
    std::condition_variable done_;  // save() waits for its sync
    Pending pending_;
    bool pendingClear_ = false;  // delete every row before writing pending_
    uint64_t saveWanted_ = 0;
    uint64_t saveDone_ = 0;
    std::shared_ptr<Saving::Progress> progress_ = std::make_shared<Saving::Progress>();
    bool stop_ = false;
    bool quiet_ = false;

    // Writer thread only.
    int walPages_ = 0;
    bool unsynced_ = false;
    bool failing_ = false;

    std::atomic<long long> commits_{0}, checkpoints_{0}, failures_{0}, longestCheckpointUs_{0};
    std::thread thread_;
};

PrefStore::PrefStore() = default;

PrefStore::PrefStore(const std::string& dbPath) { open(dbPath); }

PrefStore::~PrefStore() { close(); }

void PrefStore::close() {
    flush();
    writer_.reset();
}

bool PrefStore::open(const std::string& dbPath) {
    close();
    const bool existed = fileExists(dbPath);
    std::string problem = sqliteFilesNotRegular(dbPath);
    if (!problem.empty()) {
        // SQLite would open a FIFO or a device and wait on it for ever.
        Log::error("Could not open the preference store \"" + dbPath + "\" (" + problem +
                   "); the file is left as it is and preferences are kept in memory for this session.");
        return false;
    }
    bool loaded = false;
    bool contentBad = false;
    auto load = [&](sqlite3* db) {
        Map rows;
        ReadResult read = readStore(db, rows);
        contentBad = read.contentBad;
        loaded = read.problem.empty();
        if (loaded) values_ = std::move(rows);
        if (read.skipped > 0)
            Log::error("The preference store \"" + dbPath + "\" holds " + std::to_string(read.skipped) +
                       " entries it cannot read; they are left as they are.");
        return read.problem;
    };
    Db db = openDb(dbPath, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, problem);
    if (db) problem = load(db.get());
    Statements st;
    if (loaded) {
        if (auto why = setUpForWriting(db.get(), st)) problem = *why;
    } else if (existed && !contentBad) {
        // Reading a store in a folder that cannot be written to fails for want of the journal's
        // shared-memory file: read it once more as a file that nobody changes.
        std::string ignored;
        if (Db ro = openDb(fileUri(dbPath) + "?immutable=1", SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, ignored))
            load(ro.get());
    }
    if (problem.empty()) {
        writer_ = std::make_unique<Writer>(std::move(db), std::move(st), dbPath);
        if (hold_) writer_->quiet(true);
        return true;
    }

    std::string line = std::string(loaded ? "Could not write" : "Could not open") + " the preference store \"" +
                       dbPath + "\" (" + problem + "); ";
    if (loaded)
        line += "its values are loaded and changes are kept in memory for this session.";
    else if (existed)
        line += "the file is left as it is and preferences are kept in memory for this session.";
    else
        line += "preferences are kept in memory for this session.";
    Log::error(line);
    return false;
}

int PrefStore::getInt(std::string_view key, int def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    const int* v = std::get_if<int>(&it->second);
    return v ? *v : def;
}

std::string PrefStore::getString(std::string_view key, std::string_view def) const {
    auto it = values_.find(key);
    const std::string* v = it == values_.end() ? nullptr : std::get_if<std::string>(&it->second);
    return v ? *v : std::string(def);
}

bool PrefStore::hasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void PrefStore::setInt(std::string_view key, int v) {
    auto it = values_.find(key);
    if (it == values_.end()) {
        it = values_.emplace(std::string(key), v).first;
    } else if (const int* old = std::get_if<int>(&it->second); old && *old == v) {
        return;  // unchanged: nothing to write
    } else {
        it->second = v;
    }
    queue(key, &it->second);
}

void PrefStore::setString(std::string_view key, std::string_view v) {
    auto it = values_.find(key);
    if (it == values_.end()) {
        it = values_.emplace(std::string(key), Value(std::in_place_type<std::string>, v)).first;
    } else if (std::string* old = std::get_if<std::string>(&it->second)) {
        if (*old == v) return;
        old->assign(v);
    } else {
        it->second.emplace<std::string>(v);
    }
    queue(key, &it->second);
}

void PrefStore::deleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end()) return;
    values_.erase(it);
    queue(key, nullptr);
}

void PrefStore::deleteAll() {
    values_.clear();
    if (hold_) {
        heldKeys_.clear();
        heldClear_ = true;
    } else if (writer_) {
        writer_->clearAll();
    }
}

void PrefStore::save() {
    flush();
    if (writer_) writer_->save();
}

PrefStore::Saving PrefStore::saveInBackground() {
    flush();
    if (!writer_) return {};
    const uint64_t ticket = writer_->saveLater();
    return ticket ? Saving(writer_->progress(), ticket) : Saving();
}

void PrefStore::holdChanges(bool hold) {
    if (hold == hold_) return;
    if (!hold) flush();
    hold_ = hold;
    if (writer_) writer_->quiet(hold);
}

void PrefStore::flush() {
    if (!writer_) {
        heldKeys_.clear();
        heldClear_ = false;
        return;
    }
    if (std::exchange(heldClear_, false)) writer_->clearAll();
    for (const std::string& key : heldKeys_) {
        auto it = values_.find(key);
        writer_->change(key, it == values_.end() ? nullptr : &it->second);
    }
    heldKeys_.clear();
}

void PrefStore::queue(std::string_view key, const Value* v) {
    if (!writer_) return;
    if (!hold_) {
        writer_->change(key, v);
    } else if (std::find(heldKeys_.begin(), heldKeys_.end(), key) == heldKeys_.end()) {
        heldKeys_.emplace_back(key);
    }
}

std::vector<std::pair<std::string, std::string>> PrefStore::entries() const {
    std::vector<std::pair<std::string, std::string>> out;
    out.reserve(values_.size());
    for (const auto& [key, v] : values_)
        out.emplace_back(key,
                         std::holds_alternative<int>(v) ? std::to_string(std::get<int>(v)) : std::get<std::string>(v));
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return out;
}

PrefStore::WriterStats PrefStore::writerStats() const { return writer_ ? writer_->stats() : WriterStats{}; }

}  // namespace engine
