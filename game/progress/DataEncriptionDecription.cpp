#include "game/progress/DataEncriptionDecription.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <vector>

#include "engine/core/file_io.h"
#include "engine/core/log.h"

namespace {

constexpr const char* kFileName = "/DataInfo.dat";
constexpr const char* kLibraryName = "Assembly-Brikol, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
constexpr const char* kClassName = "GameData";
constexpr const char* kSaveFailed = "Exception is detected On Encription...";
constexpr const char* kLoadFailed = "Exception is detected On Decription...";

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

std::string savePath() { return persistentDataPath() + kFileName; }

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
// path, and a removed or replaced file shows no links left. Shared by every saver.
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

LastWrite& lastWrite() {
    static LastWrite w;
    return w;
}

// The bytes of the latest failed save from a caller that saves every frame, and when it failed: they
// wait for the retry period. Forgotten on any save that works and on a failure without a clock.
struct FailedWrite {
    bool valid = false;
    std::vector<std::uint8_t> bytes;
    double at = 0.0;

    bool waiting(std::span<const std::uint8_t> b, double now) const {
        return valid && now - at < DataEncriptionDecription::kRetryPeriod && now >= at &&
               std::equal(b.begin(), b.end(), bytes.begin(), bytes.end());
    }
};

FailedWrite& failedWrite() {
    static FailedWrite w;
    return w;
}

// The reason of the latest failed save, "" after a save that worked. A failure is logged with its
// reason once; the same failure again is quiet (saves are retried), another one
// or the same after a success is logged again.
std::string& saveFailure() {
    static std::string reason;
    return reason;
}

void reportSaveFailure(const std::string& reason) {
    if (reason == saveFailure()) return;
    saveFailure() = reason;
    engine::Log::error(kSaveFailed);
    engine::Log::info("The save file could not be written (" + reason + "); the game keeps trying.");
}

// The record as the save file holds it.
std::span<const std::uint8_t> serialize(engine::nrbf::Writer& bf, std::int32_t avatar, std::int32_t coins,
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
    saveFailure().clear();  // another folder: its first failure is news
    failedWrite().valid = false;
}

const std::string& DataEncriptionDecription::PersistentDataPath() { return persistentDataPath(); }

std::string DataEncriptionDecription::SaveFilePath() { return savePath(); }

bool DataEncriptionDecription::DataSaveOrLoad(GameData& data) {
    const std::string path = savePath();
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

bool DataEncriptionDecription::DataEncription(const GameData& data) { return save(data, nullptr); }

bool DataEncriptionDecription::DataEncription(const GameData& data, double now) { return save(data, &now); }

bool DataEncriptionDecription::save(const GameData& data, const double* now) {
    FailedWrite& failed = failedWrite();
    try {
        const auto bytes = serialize(bf, data.playerAvatarIndex, data.coins, data.checkCharacterAlreadyUnloacked,
                                     data.prizeOfPlayerAvatar);
        if (persistentDataPath().empty()) {
            reportSaveFailure("no persistent data folder is set");
            return false;
        }
        const std::string path = savePath();
        if (lastWrite().matches(path, bytes)) return true;
        if (now && failed.waiting(bytes, *now)) return false;
        failed.valid = false;
        lastWrite().forget();
        engine::WriteResult written = engine::replaceFileDurably(path, bytes, {.keepWatch = true});
        if (!written.movedAside.empty())
            engine::Log::info("Something in the way of the save at " + path + ".tmp is kept as " + written.movedAside +
                              ".");
        if (!written) {
            reportSaveFailure(written.reason());
            if (now) failed = {true, {bytes.begin(), bytes.end()}, *now};
            return false;
        }
        saveFailure().clear();
        lastWrite().remember(path, bytes, std::move(written.watch));
        return true;
    } catch (const std::exception& e) {
        reportSaveFailure(e.what());
        return false;
    }
}

bool DataEncriptionDecription::DataDecription() {
    try {
        const std::string path = savePath();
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
