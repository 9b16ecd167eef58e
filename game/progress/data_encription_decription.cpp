#include "game/progress/data_encription_decription.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <vector>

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
    int watch = -1;
    FileIdentity identity;

    ~LastWrite() { forget(); }
    void forget() {
        valid = false;
        if (watch >= 0) ::close(watch);
        watch = -1;
    }
    bool matches(const std::string& p, std::span<const std::uint8_t> b) const {
        if (!valid || p != path || !std::equal(b.begin(), b.end(), bytes.begin(), bytes.end())) return false;
        struct stat st;
        return ::fstat(watch, &st) == 0 && st.st_nlink > 0 && FileIdentity::of(st) == identity;
    }
    void remember(const std::string& p, std::span<const std::uint8_t> b, int fd) {
        forget();
        struct stat st;
        if (fd < 0 || ::fstat(fd, &st) != 0) {
            if (fd >= 0) ::close(fd);
            return;
        }
        path = p;
        bytes.assign(b.begin(), b.end());
        watch = fd;
        identity = FileIdentity::of(st);
        valid = true;
    }
};

LastWrite& lastWrite() {
    static LastWrite w;
    return w;
}

bool writeAll(int fd, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return true;
}

bool fsyncRetrying(int fd) {
    int r;
    do r = ::fsync(fd);
    while (r != 0 && errno == EINTR);
    return r == 0;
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

void DataEncriptionDecription::SetPersistentDataPath(std::string folder) { persistentDataPath() = std::move(folder); }

const std::string& DataEncriptionDecription::PersistentDataPath() { return persistentDataPath(); }

std::string DataEncriptionDecription::SaveFilePath() { return savePath(); }

DataEncriptionDecription::FileStream& DataEncriptionDecription::FileStream::operator=(FileStream&& o) noexcept {
    if (this != &o) {
        close();
        fd = o.fd;
        o.fd = -1;
    }
    return *this;
}

bool DataEncriptionDecription::FileStream::close() {
    if (fd < 0) return true;
    const int r = ::close(fd);  // never retried: the descriptor is gone either way
    fd = -1;
    return r == 0;
}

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

void DataEncriptionDecription::DataEncription(const GameData& data) {
    try {
        const auto bytes = serialize(bf, data.playerAvatarIndex, data.coins, data.checkCharacterAlreadyUnloacked,
                                     data.prizeOfPlayerAvatar);
        if (persistentDataPath().empty()) {
            engine::Log::error(kSaveFailed);
            return;
        }
        const std::string path = savePath();
        if (lastWrite().matches(path, bytes)) return;
        lastWrite().forget();
        int watch = -1;
        if (!writeDurably(path, bytes, watch)) {
            if (watch >= 0) ::close(watch);
            engine::Log::error(kSaveFailed);
            return;
        }
        lastWrite().remember(path, bytes, watch);
    } catch (const std::exception&) {
        file.close();
        engine::Log::error(kSaveFailed);
    }
}

// Temporary file beside the save file, every write checked, fsync, close, rename over the save file,
// fsync of the folder. Until the rename the old file is untouched; on a failure before it the
// temporary file is removed.
// `watch` receives a path-only descriptor of the new file, for the next save's check.
bool DataEncriptionDecription::writeDurably(const std::string& path, std::span<const std::uint8_t> bytes, int& watch) {
    const std::string temp = path + ".tmp";
    // Whatever a killed save left under the temporary name (or a link planted there) goes first, so
    // the new file is always our own.
    ::unlink(temp.c_str());
    file.fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (file.fd < 0) return false;
    const bool written = writeAll(file.fd, bytes) && fsyncRetrying(file.fd);
    const bool closed = file.close();
    if (written && closed) watch = ::open(temp.c_str(), O_PATH | O_CLOEXEC);
    if (!written || !closed || ::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    const std::string& folder = persistentDataPath();
    FileStream dir;
    dir.fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool synced = dir.fd >= 0 && fsyncRetrying(dir.fd);
    return dir.close() && synced;
}

bool DataEncriptionDecription::DataDecription() {
    try {
        const std::string path = savePath();
        std::vector<std::uint8_t> bytes;
        bool readAll = false;
        if (!persistentDataPath().empty()) {
            file.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            struct stat st;
            // A file far larger than a save can be is refused without reading it.
            if (file.fd >= 0 && ::fstat(file.fd, &st) == 0 && S_ISREG(st.st_mode) &&
                static_cast<std::uint64_t>(st.st_size) <= engine::nrbf::kMaxStreamBytes) {
                bytes.resize(static_cast<std::size_t>(st.st_size) + 1);  // one more, to see a file that grew
                std::size_t got = 0;
                for (;;) {
                    const ssize_t n = ::read(file.fd, bytes.data() + got, bytes.size() - got);
                    if (n < 0 && errno == EINTR) continue;
                    if (n < 0) break;
                    got += static_cast<std::size_t>(n);
                    if (n == 0 || got == bytes.size()) {
                        readAll = true;
                        break;
                    }
                }
                bytes.resize(got);
            }
            file.close();
        }
        const auto result = readAll ? engine::nrbf::read(bytes, kClassName, kMembers) : engine::nrbf::ReadResult{};
        if (!readAll || !result.ok()) {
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
        GameData::gameInfo = record;
        return true;
    } catch (const std::exception&) {
        file.close();
        engine::Log::info(kLoadFailed);
        return false;
    }
}
