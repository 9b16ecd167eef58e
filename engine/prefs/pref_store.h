#pragma once
// The engine's preference store: int and string values by key.
//
// Reads and writes go to a map in memory and cost the frame thread a lookup. When the store is
// opened on a file, every change is also queued for a writer thread that keeps the values in an
// SQLite database (WAL journal, one row per key): it picks up changes within a few milliseconds,
// writes each batch in one transaction and checkpoints the journal while idle, so neither commits
// nor checkpoints ever run on the frame thread. A committed value survives the process being
// killed; save() also makes it survive a power cut.
//
// While the game runs flat out (a run going on), holdChanges(true) keeps the changes in memory until
// flush(): the caller then decides when the file is written, at most once in its own period. The
// journal is not checkpointed while changes are held either (a checkpoint syncs twice).
//
// A file that cannot be opened, is not a database or holds other data is left as it is: the
// store logs one error line and keeps the values in memory for the rest of the session (with the
// file's values when it can read but not write them). A failed commit is logged and tried again.
//
// All members are for the frame thread only; the writer thread never touches the values in memory.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace engine {

// Hashes std::string and std::string_view alike, so lookups by a view do not allocate.
struct PrefKeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

class PrefStore {
public:
    using Value = std::variant<int, std::string>;
    using Map = std::unordered_map<std::string, Value, PrefKeyHash, std::equal_to<>>;

    // Figures of the writer thread, for benchmarks and diagnostics.
    struct WriterStats {
        long long commits = 0;              // transactions written
        long long checkpoints = 0;          // journal checkpoints completed
        long long failures = 0;             // transactions that failed (their changes are retried)
        long long longestCheckpointUs = 0;  // the longest of them, in microseconds
    };

    PrefStore();  // in memory only, no file
    explicit PrefStore(const std::string& dbPath);
    ~PrefStore();  // writes everything still queued and stops the writer
    PrefStore(const PrefStore&) = delete;
    PrefStore& operator=(const PrefStore&) = delete;

    // Closes the current file (writing what is queued), then loads every value of the file at
    // dbPath, creating it when missing. False when the file cannot be used: the store then runs in
    // memory, with the file's values when it could still read them, else with the values it held.
    bool open(const std::string& dbPath);
    // Writes what is queued and detaches the file; the values stay in memory.
    void close();
    // True while the values are kept in a file.
    bool persistent() const { return writer_ != nullptr; }

    // A missing key, or a key holding the other kind, reads the default.
    int getInt(std::string_view key, int def = 0) const;
    std::string getString(std::string_view key, std::string_view def = "") const;
    // Setting a key of the other kind replaces it.
    void setInt(std::string_view key, int v);
    void setString(std::string_view key, std::string_view v);
    bool hasKey(std::string_view key) const;
    void deleteKey(std::string_view key);
    void deleteAll();

    // Makes every change made so far durable (synced to the device) before it returns. Blocks the
    // caller for the commit of what is still queued plus one sync of the journal; nothing to do
    // for a store in memory.
    void save();

    // A save() that does not wait: what it hands to the writer is synced there. Done once every
    // change made before it is on the device (or its sync failed, which is logged); any thread may
    // ask or wait, also after the store is closed.
    class Saving {
    public:
        Saving() = default;  // nothing to wait for
        bool done() const;
        void wait() const;

        struct Progress;

    private:
        friend class PrefStore;
        Saving(std::shared_ptr<Progress> progress, uint64_t ticket) : progress_(std::move(progress)), ticket_(ticket) {}
        std::shared_ptr<Progress> progress_;
        uint64_t ticket_ = 0;
    };
    Saving saveInBackground();

    // While held, changes wait in memory and are not handed to the writer until flush(), save(),
    // close() or the end of the hold; a kill loses them. Ending the hold hands them over at once.
    void holdChanges(bool hold);
    bool holding() const { return hold_; }
    // True while changes wait for flush().
    bool changesHeld() const { return !heldKeys_.empty() || heldClear_; }
    // Hands the changes held so far to the writer, without waiting for them to be written.
    void flush();

    // Every key with its value as text, ints in decimal, sorted by key.
    std::vector<std::pair<std::string, std::string>> entries() const;

    WriterStats writerStats() const;

private:
    class Writer;
    void queue(std::string_view key, const Value* v);  // v null: the key is deleted

    Map values_;
    std::unique_ptr<Writer> writer_;
    bool hold_ = false;
    std::vector<std::string> heldKeys_;  // changed while held: a few keys; cleared, it keeps its room
    bool heldClear_ = false;             // every key was deleted while held, before the changes of heldKeys_
};

}  // namespace engine
