// vr_save_writer: the game's save code on its own, for the reliability harness.
//   vr_save_writer write FOLDER [--in-place]   saves records with coins N+1, N+2 ... for ever (N: the
//                                              coins of the file there, 0 without one), printing
//                                              each number once its save has returned without error
//                                              (with --in-place: rewritten in place, no sync, no rename
//                                              - the control that a power cut must catch; with
//                                              --background: three saves at a time handed to the
//                                              writer thread, the last printed once Flush says the
//                                              file holds it, as the game saves)
//   vr_save_writer read FOLDER                 prints the coins of the save file, or says why it cannot
//                                              be loaded and exits 1
//   vr_save_writer wheel FOLDER                the wheel's owed prizes, with the preference store at
//                                              FOLDER/prefs.sqlite3: round r owes a spin, draws r
//                                              coins and pays them as the game does, frames (a
//                                              millisecond apart) until the entry is dropped; prints
//                                              "start r", "owed r" once the drawn prize is on the
//                                              device, "paid r" once its entry is gone
//   vr_save_writer wheel-check FOLDER          the next start: settles what is owed (twice, as two
//                                              starts would), prints the purse of the save file and
//                                              the owed entries left
// Stops at the first failed save (a file system shut down under it) with status 3.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include <chrono>
#include <memory>
#include <thread>

#include "engine/core/file_io.h"
#include "engine/core/log.h"
#include "engine/prefs/pref_store.h"
#include "game/progress/ChcekObjectLockOrUnlock.h"
#include "game/progress/DataEncriptionDecription.h"
#include "game/progress/GameData.h"
#include "game/wheel/OwedPrizes.h"

namespace {

constexpr std::size_t kCoinsAt = 202;  // where the record's coins sit in the save file

int writeLoop(bool inPlace, bool background) {
    DataEncriptionDecription saver;
    GameData record;
    record.MarkCharacterAsUnlocked(0, true);
    engine::LogCapture cap;
    auto failed = [&] {
        for (const auto& line : cap.lines())
            if (line.level == engine::LogLevel::Error) return true;
        return false;
    };
    const std::string path = DataEncriptionDecription::SaveFilePath();
    // Numbers go on from what the file holds, so a cut that loses this run's saves shows as a loss.
    std::int32_t n = 1;
    {
        const std::optional<GameData> kept = GameData::gameInfo;
        GameData::gameInfo.reset();
        if (DataEncriptionDecription().DataDecription() && GameData::gameInfo) n = GameData::gameInfo->Coins() + 1;
        GameData::gameInfo = kept;
    }
    std::string bytes;
    if (inPlace) {
        // The file as the saver writes it, then only its coins changed.
        record.Coins(n - 1);
        saver.DataEncription(record);
        engine::FileReadResult saved = engine::readRegularFile(path, 4096);
        if (!saved || failed()) return 3;
        bytes = std::move(saved.bytes);
        if (bytes.size() < kCoinsAt + 4) return 3;
    }
    for (;; ++n) {
        record.Coins(n);
        if (inPlace) {
            for (int k = 0; k < 4; ++k) bytes[kCoinsAt + k] = static_cast<char>((n >> (8 * k)) & 0xFF);
            const int out = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
            const bool ok = out >= 0 && ::write(out, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
            if (out >= 0) ::close(out);
            if (!ok) return 3;
        } else if (background) {
            // A newer save replaces one still waiting: only the last of the three needs to land.
            for (int k = 0; k < 2; ++k, ++n) {
                record.Coins(n);
                saver.DataEncriptionInBackground(record);
            }
            record.Coins(n);
            saver.DataEncriptionInBackground(record);
            if (!DataEncriptionDecription::Flush() || failed()) return 3;
        } else {
            saver.DataEncription(record);
            if (failed()) return 3;
        }
        std::printf("%d\n", n);
        std::fflush(stdout);
    }
}

// The record and the store as a start finds them; false when the save file cannot be used.
bool startWheel(engine::PrefStore& prefs, const std::string& folder) {
    if (!prefs.open(folder + "/prefs.sqlite3")) return false;
    ChcekObjectLockOrUnlock::instanceData = std::make_shared<DataEncriptionDecription>();
    GameData record;
    GameData::gameInfo.reset();
    return ChcekObjectLockOrUnlock::instanceData->DataSaveOrLoad(record) && GameData::gameInfo;
}

// Any error line: a file system shut down under the writers.
bool anyError(const engine::LogCapture& cap) {
    for (const auto& line : cap.lines())
        if (line.level == engine::LogLevel::Error) return true;
    return false;
}

// The frames after a payment until its entry is dropped (true) or something fails (false).
bool landWheel(engine::PrefStore& prefs, const engine::LogCapture& cap) {
    double now = 0.0;
    while (ZemkoFW::OwedPrizes::Landing() && !anyError(cap)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ZemkoFW::OwedPrizes::Land(prefs, now += 0.001);
    }
    return !anyError(cap);
}

int wheelLoop(const std::string& folder) {
    using ZemkoFW::OwedPrizes;
    engine::LogCapture cap;
    engine::PrefStore prefs;
    if (!startWheel(prefs, folder)) return 3;
    // Stops at the first failure at once: the store would go on trying to write for seconds.
    for (int r = 1;; ++r) {
        std::printf("start %d\n", r);
        std::fflush(stdout);
        OwedPrizes::Owe(prefs);
        OwedPrizes::Draw(prefs, r);
        prefs.saveInBackground().wait();
        if (anyError(cap)) _exit(3);
        std::printf("owed %d\n", r);
        std::fflush(stdout);
        if (!OwedPrizes::Pay(prefs, r) || !landWheel(prefs, cap) || prefs.hasKey(OwedPrizes::kKey)) _exit(3);
        std::printf("paid %d\n", r);
        std::fflush(stdout);
    }
}

int wheelCheck(const std::string& folder) {
    using ZemkoFW::OwedPrizes;
    engine::PrefStore prefs;
    if (!startWheel(prefs, folder)) return 1;
    engine::LogCapture cap;
    for (int start = 0; start < 2; ++start) {
        OwedPrizes::Settle(prefs);
        DataEncriptionDecription::Flush();
        if (!landWheel(prefs, cap)) return 1;
    }
    GameData::gameInfo.reset();
    if (!DataEncriptionDecription().DataDecription() || !GameData::gameInfo) return 1;
    std::printf("%d %s\n", GameData::gameInfo->Coins(), prefs.getString(OwedPrizes::kKey).c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (argc < 3 || (mode != "write" && mode != "read" && mode != "wheel" && mode != "wheel-check")) {
        std::fprintf(stderr,
                     "usage: %s write FOLDER [--in-place | --background] | read FOLDER | wheel FOLDER | "
                     "wheel-check FOLDER\n",
                     argv[0]);
        return 2;
    }
    engine::Log::setSink(engine::Log::Sink::StdErr);
    DataEncriptionDecription::SetPersistentDataPath(argv[2]);
    if (mode == "wheel") return wheelLoop(argv[2]);
    if (mode == "wheel-check") return wheelCheck(argv[2]);
    if (std::strcmp(argv[1], "write") == 0) {
        const std::string mode = argc > 3 ? argv[3] : "";
        return writeLoop(mode == "--in-place", mode == "--background");
    }

    GameData::gameInfo.reset();
    engine::LogCapture cap;
    if (!DataEncriptionDecription().DataDecription() || !GameData::gameInfo) return 1;
    std::printf("%d\n", GameData::gameInfo->Coins());
    return 0;
}
