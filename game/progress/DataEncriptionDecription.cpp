#include "game/progress/DataEncriptionDecription.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/file_io.h"
#include "engine/core/log.h"

namespace {

constexpr const char* kFileName = "/DataInfo.dat";
constexpr const char* kLibraryName = "Assembly-Brikol, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
constexpr const char* kClassName = "GameData";
constexpr const char* kSaveFailed = "Exception is detected On Encription...";
constexpr const char* kLoadFailed = "Exception is detected On Decription...";
// Room made for a save record ahead of the first save (one is under 300 bytes with every runner).
constexpr size_t kRecordBytes = 1024;

constexpr engine::nrbf::MemberSpec kMembers[] = {
    {"playerAvatarIndex", engine::nrbf::MemberKind::Int32},
    {"coins", engine::nrbf::MemberKind::Int32},
    {"checkCharacterAlreadyUnloacked", engine::nrbf::MemberKind::BooleanArray},
    {"prizeOfPlayerAvatar", engine::nrbf::MemberKind::Int32Array},
};

std::string& persistentDataPath() {
    static std::string folder;
    return folder;
}

// The save file's path, made when the folder is set (a save of every frame builds no string).
std::string& savePathOfFolder() {
    static std::string path = kFileName;
    return path;
}
const std::string& savePath() { return savePathOfFolder(); }

// Which file an fstat() saw: a rewritten, touched, moved or removed file differs in one of these.
struct FileIdentity {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{}, ctime{};

    static FileIdentity of(const struct stat& st) { return {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim}; }
    bool operator==(const FileIdentity& o) const {
        return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
               mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec && ctime.tv_nsec == o.ctime.tv_nsec;
    }
};

// The bytes this process last wrote to a save file, and that file, held by a path-only descriptor
// (nothing can be read or written through it). A save of the same bytes while that file is still
// linked and untouched has nothing to do; an fstat() of the descriptor costs half of a stat() of the
// path, and a removed or replaced file shows no links left.
struct LastWrite {
    bool valid = false;
    std::string path;
    std::vector<std::uint8_t> bytes;
    engine::FileDescriptor watch;
    FileIdentity identity;

    void forget() {
        valid = false;
        watch.reset();
    }
    bool matches(const std::string& p, std::span<const std::uint8_t> b) const {
        if (!valid || p != path || !std::equal(b.begin(), b.end(), bytes.begin(), bytes.end())) return false;
        struct stat st;
        return ::fstat(watch.get(), &st) == 0 && st.st_nlink > 0 && FileIdentity::of(st) == identity;
    }
    void remember(const std::string& p, std::span<const std::uint8_t> b, engine::FileDescriptor fd) {
        forget();
        struct stat st;
        if (!fd.valid() || ::fstat(fd.get(), &st) != 0) return;
        path = p;
        bytes.assign(b.begin(), b.end());
        watch = std::move(fd);
        identity = FileIdentity::of(st);
        valid = true;
    }
};

// The bytes of the latest failed save from a caller that saves every frame, and when it failed: they
// wait for the retry period. Forgotten once another save is asked for and on a failure without a clock.
struct FailedWrite {
    bool valid = false;
    std::vector<std::uint8_t> bytes;
    double at = 0.0;

    bool waiting(std::span<const std::uint8_t> b, double now) const {
        return valid && now - at < DataEncriptionDecription::kRetryPeriod && now >= at &&
               std::equal(b.begin(), b.end(), bytes.begin(), bytes.end());
    }
};

// A save asked for: where, the bytes, and the clock of a caller that saves every frame.
struct Job {
    std::string path;
    std::vector<std::uint8_t> bytes;
    std::optional<double> at;

    bool same(const std::string& p, std::span<const std::uint8_t> b) const {
        return p == path && std::equal(b.begin(), b.end(), bytes.begin(), bytes.end());
    }
};

// The saves of every saver and what became of them. One mutex guards it all and is never held while
// a file is written: a save waits in `waiting` (a newer one replaces it) until the writer thread takes
// it into `writing`. A save that waits for its answer writes on its own thread, after the one being
// written, and drops the one waiting. Nothing is written while a saving it must follow (`after`) is
// under way. The thread starts with the first use of the saver and ends with the process, writing
// what still waits.
class SaveWriter {
public:
    static SaveWriter& get() {
        static SaveWriter w;
        return w;
    }

    bool saveNow(const std::string& path, std::span<const std::uint8_t> bytes) {
        std::unique_lock lock(m_);
        waiting_.reset();  // older than this one
        do idle_.wait(lock, [&] { return !writing_; });
        while (waitForFirst(lock));
        if (last_.matches(path, bytes)) {
            ok_ = true;
            return true;
        }
        write(lock, {path, {bytes.begin(), bytes.end()}, std::nullopt});
        return ok_;
    }

    // Copies nothing when the bytes are already asked for (a save of every frame allocates nothing).
    void saveLater(const std::string& path, std::span<const std::uint8_t> bytes, std::optional<double> at) {
        std::unique_lock lock(m_);
        if (asked(path, bytes)) return;
        if (at && failed_.waiting(bytes, *at)) return;
        failed_.valid = false;
        // Into the storage of a save already written: saves while running allocate nothing.
        Job job = takeStorage();
        job.path.assign(path);
        job.bytes.assign(bytes.begin(), bytes.end());
        job.at = at;
#ifdef __EMSCRIPTEN__
        idle_.wait(lock, [&] { return !writing_; });
        waitForFirst(lock);
        write(lock, std::move(job));
#else
        if (waiting_) keepStorage(std::move(*waiting_));  // older than this one
        waiting_ = std::move(job);
        wake_.notify_one();
#endif
    }

    bool flush() {
        std::unique_lock lock(m_);
        idle_.wait(lock, [&] { return !waiting_ && !writing_; });
        return ok_;
    }

    bool holds(const std::string& path, std::span<const std::uint8_t> bytes) {
        std::lock_guard lock(m_);
        return last_.matches(path, bytes);  // forgotten while a write is under way
    }

    void after(engine::PrefStore::Saving first) {
        if (first.done()) return;
        std::lock_guard lock(m_);
        first_.push_back(std::move(first));
    }

    void fail(const std::string& reason) {
        std::lock_guard lock(m_);
        ok_ = false;
        report(reason);
    }

    // Another folder: its first failure is news. The saves' storage is made here, for a path of
    // that length, rather than in the frame of a first save.
    void newFolder(size_t pathLength) {
        std::unique_lock lock(m_);
        idle_.wait(lock, [&] { return !waiting_ && !writing_; });
        failure_.clear();
        failed_.valid = false;
        ok_ = true;
        while (spare_.size() < spare_.capacity()) spare_.emplace_back();
        for (Job& j : spare_) {
            j.path.reserve(pathLength);
            j.bytes.reserve(kRecordBytes);
        }
    }

private:
    SaveWriter() {
        engine::Log::captured();  // the log is made first, so it outlives the writer
        spare_.reserve(3);
#ifndef __EMSCRIPTEN__
        thread_ = std::thread([this] { loop(); });  // at start-up, not in the frame of the first save
#endif
    }
    ~SaveWriter() {
        {
            std::lock_guard lock(m_);
            stop_ = true;
        }
        wake_.notify_one();
        if (thread_.joinable()) thread_.join();
    }

    // Waiting, being written or already in the file.
    bool asked(const std::string& path, std::span<const std::uint8_t> bytes) const {
        if (waiting_) return waiting_->same(path, bytes);
        if (writing_) return writing_->same(path, bytes);
        return last_.matches(path, bytes);
    }

    void loop() {
        std::unique_lock lock(m_);
        for (;;) {
            wake_.wait(lock, [&] { return stop_ || (waiting_ && !writing_); });
            if (!waiting_ || writing_) break;  // stopping, nothing left
            if (waitForFirst(lock)) continue;  // a newer save may have come meanwhile
            Job job = std::move(*waiting_);
            waiting_.reset();
            write(lock, std::move(job));
        }
    }

    // Waits, with the mutex released, for the savings the file's writes must follow; true when
    // there were any (the state may have changed meanwhile). The lock is held on entry and on return.
    bool waitForFirst(std::unique_lock<std::mutex>& lock) {
        if (first_.empty()) return false;
        while (!first_.empty()) {
            const engine::PrefStore::Saving first = first_.back();
            lock.unlock();
            first.wait();
            lock.lock();
            std::erase_if(first_, [](const engine::PrefStore::Saving& s) { return s.done(); });
        }
        return true;
    }

    // Writes job with the mutex released; the lock is held on entry and on return.
    void write(std::unique_lock<std::mutex>& lock, Job job) {
        writing_ = std::move(job);
        const Job& j = *writing_;  // only read while the lock is released
        failed_.valid = false;
        last_.forget();
        lock.unlock();
        engine::WriteResult written;
        std::string thrown;
        try {
            written = engine::replaceFileDurably(j.path, j.bytes, {.keepWatch = true});
        } catch (const std::exception& e) {
            thrown = e.what();
        }
        lock.lock();
        if (!written.movedAside.empty())
            engine::Log::info("Something in the way of the save at " + j.path + ".tmp is kept as " +
                              written.movedAside + ".");
        ok_ = thrown.empty() && written.ok();
        if (ok_) {
            failure_.clear();
            last_.remember(j.path, j.bytes, std::move(written.watch));
        } else {
            report(thrown.empty() ? written.reason() : thrown);
            if (j.at) failed_ = {true, j.bytes, *j.at};
        }
        keepStorage(std::move(*writing_));
        writing_.reset();
        idle_.notify_all();
    }

    // One waiting, one being written and one being asked for: three keep every save's storage.
    Job takeStorage() {
        if (spare_.empty()) return {};
        Job j = std::move(spare_.back());
        spare_.pop_back();
        return j;
    }
    void keepStorage(Job j) {
        if (spare_.size() < spare_.capacity()) spare_.push_back(std::move(j));
    }

    // A failure is logged with its reason once; the same failure again is quiet (saves are retried),
    // another one or the same after a success is logged again.
    void report(const std::string& reason) {
        if (reason == failure_) return;
        failure_ = reason;
        engine::Log::error(kSaveFailed);
        engine::Log::info("The save file could not be written (" + reason + "); the game keeps trying.");
    }

    std::mutex m_;
    std::condition_variable wake_;  // the thread waits for a save
    std::condition_variable idle_;  // callers wait for the save being written
    std::optional<Job> waiting_;
    std::optional<Job> writing_;
    std::vector<Job> spare_;                        // the storage of saves written or dropped, for the next ones
    std::vector<engine::PrefStore::Saving> first_;  // under way: nothing is written before them
    bool ok_ = true;                                // the latest save landed
    std::string failure_;                           // the reason of the latest failed save, "" after one that worked
    LastWrite last_;
    FailedWrite failed_;
    bool stop_ = false;
    std::thread thread_;
};

// The record as the save file holds it.
std::span<const std::uint8_t> encode(engine::nrbf::Writer& bf, std::int32_t avatar, std::int32_t coins,
                                     std::span<const bool> flags, std::span<const std::int32_t> prices) {
    const engine::nrbf::MemberValue members[] = {
        {kMembers[0].name, avatar},
        {kMembers[1].name, coins},
        {kMembers[2].name, flags},
        {kMembers[3].name, prices},
    };
    return bf.writeObject(kLibraryName, kClassName, members);
}

}  // namespace

void DataEncriptionDecription::SetPersistentDataPath(std::string folder) {
    persistentDataPath() = std::move(folder);
    savePathOfFolder() = persistentDataPath() + kFileName;
    SaveWriter::get().newFolder(savePath().size());  // after the saves to the old folder
}

const std::string& DataEncriptionDecription::PersistentDataPath() { return persistentDataPath(); }

std::string DataEncriptionDecription::SaveFilePath() { return savePath(); }

bool DataEncriptionDecription::DataSaveOrLoad(GameData& data) {
    const std::string& path = savePath();
    engine::Log::info("Persistance Data Path = " + path);
    struct stat st;
    // Only a file that is certainly absent is replaced by a fresh record; a folder that cannot be
    // looked at goes the load's way and fails there, leaving whatever is on disk alone.
    const bool absent =
        !persistentDataPath().empty() && ::stat(path.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR);
    if (!absent) return DataDecription();
    data.playerAvatarIndex = 0;
    data.coins = 0;
    data.checkCharacterAlreadyUnloacked[0] = true;
    GameData::gameInfo = data;
    DataEncription(data);
    return true;
}

std::span<const std::uint8_t> DataEncriptionDecription::serialize(const GameData& data) {
    try {
        const auto bytes = encode(bf, data.playerAvatarIndex, data.coins, data.checkCharacterAlreadyUnloacked,
                                  data.prizeOfPlayerAvatar);
        if (!persistentDataPath().empty()) return bytes;
        SaveWriter::get().fail("no persistent data folder is set");
    } catch (const std::exception& e) {
        SaveWriter::get().fail(e.what());
    }
    return {};
}

bool DataEncriptionDecription::DataEncription(const GameData& data) {
    const auto bytes = serialize(data);
    if (bytes.empty()) return false;
    return SaveWriter::get().saveNow(savePath(), bytes);
}

void DataEncriptionDecription::DataEncriptionInBackground(const GameData& data, std::optional<double> now) {
    const auto bytes = serialize(data);
    if (!bytes.empty()) SaveWriter::get().saveLater(savePath(), bytes, now);
}

bool DataEncriptionDecription::Flush() { return SaveWriter::get().flush(); }

bool DataEncriptionDecription::Holds(const GameData& data) {
    const auto bytes = serialize(data);
    return !bytes.empty() && SaveWriter::get().holds(savePath(), bytes);
}

void DataEncriptionDecription::WriteAfter(engine::PrefStore::Saving first) {
    SaveWriter::get().after(std::move(first));
}

bool DataEncriptionDecription::DataDecription() {
    Flush();  // the file as the saves handed over leave it
    try {
        const std::string& path = savePath();
        engine::FileReadResult file;
        if (!persistentDataPath().empty()) file = engine::readRegularFile(path, engine::nrbf::kMaxStreamBytes);
        if (persistentDataPath().empty() || !file) {
            if (!persistentDataPath().empty() && file.failure == engine::ReadFailure::NotRegular)
                engine::Log::info("The save file " + path + " is not a regular file; it is not read.");
            engine::Log::info(kLoadFailed);
            return false;
        }
        std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(file.bytes.data()),
                                            file.bytes.size());
        auto result = engine::nrbf::read(bytes, kClassName, kMembers);
        if (result.error == engine::nrbf::Error::TrailingBytes) {
            // A whole record followed by something else (an interrupted copy, an editor's newline):
            // the record is the player's; what follows is not read.
            const std::size_t end = result.offset;
            result = engine::nrbf::read(bytes.first(end), kClassName, kMembers);
            if (result.ok())
                engine::Log::info("The save file " + path + " holds " + std::to_string(bytes.size() - end) +
                                  " bytes after its record; they are ignored.");
        }
        if (!result.ok()) {
            engine::Log::info(kLoadFailed);
            return false;
        }
        // Arrays shorter than the record's are filled from a fresh record (runners locked, table
        // prices), so the purse, the chosen runner and what the file does hold survive; entries past
        // the record's length are never used by the game and are dropped.
        GameData record{GameData::Unlisted{}};
        const auto& m = result.object.members;
        record.playerAvatarIndex = std::get<std::int32_t>(m[0]);
        record.coins = std::get<std::int32_t>(m[1]);
        const auto& flags = std::get<std::vector<bool>>(m[2]);
        std::copy_n(flags.begin(), std::min<std::size_t>(flags.size(), GameData::kFlagCount),
                    record.checkCharacterAlreadyUnloacked.begin());
        const auto& prices = std::get<std::vector<std::int32_t>>(m[3]);
        std::copy_n(prices.begin(), std::min<std::size_t>(prices.size(), GameData::kPriceCount),
                    record.prizeOfPlayerAvatar.begin());
        if (record.playerAvatarIndex < 0 || record.playerAvatarIndex >= GameData::kPriceCount) {
            engine::Log::info("The save file names runner " + std::to_string(record.playerAvatarIndex) +
                              ", which is not one of the game's; runner 0 is chosen.");
            record.playerAvatarIndex = 0;
        }
        GameData::gameInfo = record;
        return true;
    } catch (const std::exception&) {
        engine::Log::info(kLoadFailed);
        return false;
    }
}
