// Cost of saving the game record. The folders are made in the working directory, so the figures are
// those of the disk it lives on (a tmpfs would make fsync free).
//
// - A save of an unchanged record (every idle frame, twice), a save of a changed one with its
//   flushes, handing one to the writer thread, and a load.
// - BM_FrameStallOfASave: what the frame thread waits for when a save happens at game over and on a
//   purchase, the save written on the frame thread (as it was) beside the save handed to the writer
//   thread (as it is), interleaved; p50, p99 and worst in microseconds. The wheel's prize the same
//   way: paid on the frame thread (the store's note synced, the record saved, the entry dropped and
//   synced, as it was) beside the payment as the game makes it (the note and the record handed to
//   the writers), with the frames after it until its entry is dropped.
// - BM_RecordRunWrites: a record run at real time (60 frames a second, a new best every second, a
//   coin every half second), the preference store and the save file on disk, every byte written and
//   every sync counted through SQLite's file layer and the engine's file calls. Before: the store
//   writes each change as it comes and the frame thread saves the purse every five seconds; after:
//   the run's saving as the game does it; and the menus (the purse saved unchanged every frame).
//   Interleaved segments; figures scaled to a minute. VR_RUN_SECONDS sets the length of one segment
//   (default 15; two of each kind).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/file_io.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/prefs/pref_store.h"
#include "game/progress/ChcekObjectLockOrUnlock.h"
#include "game/progress/DataEncriptionDecription.h"
#include "game/progress/GameData.h"
#include "game/run/RunRecord.h"
#include "game/wheel/OwedPrizes.h"
#include "game/wheel/PrizeLanding.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kDt = 1.0f / 60.0f;

double us(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

class SaveFolder {
public:
    SaveFolder() {
        char tmpl[] = "progress-bench-XXXXXX";
        if (::mkdtemp(tmpl)) path_ = std::filesystem::absolute(tmpl);
        DataEncriptionDecription::SetPersistentDataPath(path_.string());
    }
    ~SaveFolder() {
        DataEncriptionDecription::SetPersistentDataPath("");
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    bool ok() const { return !path_.empty(); }
    std::string file(const char* name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// --- Counting what reaches the files ----------------------------------------------------------

struct Counts {
    std::atomic<long long> bytes{0}, syncs{0};
    void reset() {
        bytes = 0;
        syncs = 0;
    }
};
Counts counts;      // the preference store's files
Counts saveCounts;  // the save file

// The engine's file calls, counted.
ssize_t countedWrite(int fd, const void* data, size_t size) {
    const ssize_t n = ::write(fd, data, size);
    if (n > 0) saveCounts.bytes += n;
    return n;
}
int countedFsync(int fd) {
    ++saveCounts.syncs;
    return ::fsync(fd);
}

// SQLite's default file layer with writes and syncs counted.
struct CountedFile {
    sqlite3_file base;
    sqlite3_file* real;  // follows this struct in the same allocation
};
sqlite3_vfs* realVfs = nullptr;
sqlite3_io_methods countedMethods;

sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<CountedFile*>(f)->real; }

int cClose(sqlite3_file* f) {
    const int rc = real(f)->pMethods ? real(f)->pMethods->xClose(real(f)) : SQLITE_OK;
    f->pMethods = nullptr;
    return rc;
}
int cRead(sqlite3_file* f, void* p, int n, sqlite3_int64 o) { return real(f)->pMethods->xRead(real(f), p, n, o); }
int cWrite(sqlite3_file* f, const void* p, int n, sqlite3_int64 o) {
    counts.bytes += n;
    return real(f)->pMethods->xWrite(real(f), p, n, o);
}
int cTruncate(sqlite3_file* f, sqlite3_int64 s) { return real(f)->pMethods->xTruncate(real(f), s); }
int cSync(sqlite3_file* f, int flags) {
    ++counts.syncs;
    return real(f)->pMethods->xSync(real(f), flags);
}
int cFileSize(sqlite3_file* f, sqlite3_int64* s) { return real(f)->pMethods->xFileSize(real(f), s); }
int cLock(sqlite3_file* f, int l) { return real(f)->pMethods->xLock(real(f), l); }
int cUnlock(sqlite3_file* f, int l) { return real(f)->pMethods->xUnlock(real(f), l); }
int cCheckReservedLock(sqlite3_file* f, int* r) { return real(f)->pMethods->xCheckReservedLock(real(f), r); }
// The journal's file the preference store syncs itself comes from the pager: a counted one.
int cFileControl(sqlite3_file* f, int op, void* a) { return real(f)->pMethods->xFileControl(real(f), op, a); }
int cSectorSize(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
int cDeviceCharacteristics(sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); }
int cShmMap(sqlite3_file* f, int i, int sz, int w, void volatile** p) {
    return real(f)->pMethods->xShmMap(real(f), i, sz, w, p);
}
int cShmLock(sqlite3_file* f, int o, int n, int fl) { return real(f)->pMethods->xShmLock(real(f), o, n, fl); }
void cShmBarrier(sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); }
int cShmUnmap(sqlite3_file* f, int d) { return real(f)->pMethods->xShmUnmap(real(f), d); }
int cFetch(sqlite3_file* f, sqlite3_int64 o, int n, void** p) { return real(f)->pMethods->xFetch(real(f), o, n, p); }
int cUnfetch(sqlite3_file* f, sqlite3_int64 o, void* p) { return real(f)->pMethods->xUnfetch(real(f), o, p); }

int cOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    auto* c = reinterpret_cast<CountedFile*>(f);
    c->real = reinterpret_cast<sqlite3_file*>(c + 1);
    const int rc = realVfs->xOpen(realVfs, name, c->real, flags, outFlags);
    f->pMethods = c->real->pMethods ? &countedMethods : nullptr;
    return rc;
}
int cDelete(sqlite3_vfs*, const char* n, int s) { return realVfs->xDelete(realVfs, n, s); }
int cAccess(sqlite3_vfs*, const char* n, int fl, int* r) { return realVfs->xAccess(realVfs, n, fl, r); }
int cFullPathname(sqlite3_vfs*, const char* n, int sz, char* out) {
    return realVfs->xFullPathname(realVfs, n, sz, out);
}

void installCounting() {
    static bool done = false;
    if (done) return;
    done = true;
    realVfs = sqlite3_vfs_find(nullptr);
    countedMethods = {3,
                      cClose,
                      cRead,
                      cWrite,
                      cTruncate,
                      cSync,
                      cFileSize,
                      cLock,
                      cUnlock,
                      cCheckReservedLock,
                      cFileControl,
                      cSectorSize,
                      cDeviceCharacteristics,
                      cShmMap,
                      cShmLock,
                      cShmBarrier,
                      cShmUnmap,
                      cFetch,
                      cUnfetch};
    static sqlite3_vfs vfs = *realVfs;
    vfs.zName = "counted";
    vfs.szOsFile = static_cast<int>(sizeof(CountedFile)) + realVfs->szOsFile;
    vfs.xOpen = cOpen;
    vfs.xDelete = cDelete;
    vfs.xAccess = cAccess;
    vfs.xFullPathname = cFullPathname;
    vfs.pAppData = nullptr;
    sqlite3_vfs_register(&vfs, 1);
    static engine::FileSystemCalls calls = engine::systemFileCalls();
    calls.write = countedWrite;
    calls.fsync = countedFsync;
    engine::setFileSystemCalls(&calls);
}

// --- The game's pieces ------------------------------------------------------------------------

// A world with a preference store and the avatar-unlock component, which holds the saver and has
// made the save file.
struct SaveWorld {
    explicit SaveWorld(const std::string& prefsFile = "") {
        if (!prefsFile.empty()) prefs.open(prefsFile);
        w.setPrefs(&prefs);
        unlock = &w.createObject("Unlock").add<ChcekObjectLockOrUnlock>();
        w.step(kDt);
        DataEncriptionDecription::Flush();
    }
    ~SaveWorld() {
        DataEncriptionDecription::Flush();
        ChcekObjectLockOrUnlock::instanceData.reset();
        ChcekObjectLockOrUnlock::instance.reset();
        GameData::gameInfo.reset();
    }
    engine::PrefStore prefs;
    engine::World w;
    ChcekObjectLockOrUnlock* unlock = nullptr;
};

struct Stalls {
    std::vector<double> samples;
    void add(Clock::duration d) { samples.push_back(us(d)); }
    void report(benchmark::State& state, const std::string& name) {
        std::sort(samples.begin(), samples.end());
        if (samples.empty()) return;
        state.counters[name + "_p50_us"] = samples[samples.size() / 2];
        state.counters[name + "_p99_us"] = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)];
        state.counters[name + "_max_us"] = samples.back();
    }
};

// --- Benchmarks -------------------------------------------------------------------------------

void BM_UnchangedSave(benchmark::State& state) {
    SaveFolder folder;
    if (!folder.ok()) return state.SkipWithError("no folder");
    GameData record;
    record.Coins(1234);
    DataEncriptionDecription saver;
    saver.DataEncription(record);
    for (auto _ : state) saver.DataEncription(record);
}
BENCHMARK(BM_UnchangedSave);

void BM_UnchangedSaveInBackground(benchmark::State& state) {
    SaveFolder folder;
    if (!folder.ok()) return state.SkipWithError("no folder");
    GameData record;
    record.Coins(1234);
    DataEncriptionDecription saver;
    saver.DataEncription(record);
    double now = 0.0;
    for (auto _ : state) saver.DataEncriptionInBackground(record, now += kDt);
}
BENCHMARK(BM_UnchangedSaveInBackground);

void BM_ChangedSave(benchmark::State& state) {
    SaveFolder folder;
    if (!folder.ok()) return state.SkipWithError("no folder");
    GameData record;
    DataEncriptionDecription saver;
    int coins = 0;
    for (auto _ : state) {
        record.Coins(++coins);
        saver.DataEncription(record);
    }
}
BENCHMARK(BM_ChangedSave)->Unit(benchmark::kMicrosecond);

void BM_Load(benchmark::State& state) {
    SaveFolder folder;
    if (!folder.ok()) return state.SkipWithError("no folder");
    GameData record;
    DataEncriptionDecription saver;
    saver.DataEncription(record);
    for (auto _ : state) saver.DataDecription();
}
BENCHMARK(BM_Load);

// The wheel's prize paid as it was, every step waited for on the frame thread.
void payOnTheFrameThread(engine::PrefStore& prefs, DataEncriptionDecription& saver, int coins) {
    using ZemkoFW::OwedPrizes;
    std::vector<OwedPrizes::Entry> entries = OwedPrizes::Read(prefs);
    auto it = std::find_if(entries.begin(), entries.end(),
                           [coins](const OwedPrizes::Entry& e) { return e.coins == coins && !e.purse; });
    if (it == entries.end()) it = entries.insert(entries.end(), OwedPrizes::Entry{coins, std::nullopt});
    GameData& record = *GameData::gameInfo;
    it->purse = record.Coins();
    OwedPrizes::Write(prefs, entries);
    prefs.save();
    record.Coins(record.Coins() + coins);
    engine::Log::info("Wheel prize: " + std::to_string(coins) + " coins; purse " + std::to_string(record.Coins()) +
                      ".");
    saver.DataEncription(record);
    entries.erase(it);
    OwedPrizes::Write(prefs, entries);
    prefs.save();
}

// The frame that saves at game over (the purse saved at the end of the frame) and the call that
// buys a runner, each beside the same save written on the frame thread; the writer's work is waited
// for between rounds, untimed, as seconds pass between two game overs.
void BM_FrameStallOfASave(benchmark::State& state) {
    SaveFolder folder;
    if (!folder.ok()) return state.SkipWithError("no folder");
    SaveWorld world(folder.file("prefs.sqlite3"));
    DataEncriptionDecription& saver = *ChcekObjectLockOrUnlock::instanceData;
    GameData& record = *GameData::gameInfo;
    Stalls overBefore, overAfter, buyBefore, buyAfter, wheelBefore, wheelAfter, wheelLanding;
    ZemkoFW::PrizeLanding::of(world.w);
    engine::LogCapture quiet;
    int coins = 0, best = 0;
    for (auto _ : state) {
        for (int round = 0; round < static_cast<int>(state.range(0)); ++round) {
            // Game over, the save on the frame thread: the frame's new best and the purse.
            record.Coins(++coins);
            auto t0 = Clock::now();
            world.prefs.setInt("Vantor Run", ++best);
            world.w.step(kDt);
            saver.DataEncription(record);
            overBefore.add(Clock::now() - t0);
            world.prefs.save();  // untimed: the store at rest for the next case

            // Game over as the game saves it: a frame of the run (the store holds the best), then
            // the frame that ends it.
            RunRecord::KeepPurse(world.w, ++coins);
            world.prefs.setInt("Vantor Run", ++best);
            world.w.step(kDt);
            t0 = Clock::now();
            world.prefs.setInt("Vantor Run", ++best);
            RunRecord::SavePurse(world.w, ++coins);
            world.w.step(kDt);
            overAfter.add(Clock::now() - t0);
            DataEncriptionDecription::Flush();
            world.prefs.save();

            // A purchase, the save on the frame thread.
            record.MarkCharacterAsUnlocked(3, true);
            record.Coins(++coins);
            t0 = Clock::now();
            saver.DataEncription(record);
            buyBefore.add(Clock::now() - t0);

            // A purchase, as the game saves it.
            record.MarkCharacterAsUnlocked(3, false);
            record.Coins(500 + (++coins % 100));
            t0 = Clock::now();
            world.unlock->CheckPlayerAvatarUnlock(3, 500);
            buyAfter.add(Clock::now() - t0);
            DataEncriptionDecription::Flush();

            // A wheel prize paid on the frame thread.
            ZemkoFW::OwedPrizes::Draw(world.prefs, 25);
            world.prefs.save();
            t0 = Clock::now();
            payOnTheFrameThread(world.prefs, saver, 25);
            world.w.step(kDt);
            wheelBefore.add(Clock::now() - t0);

            // A wheel prize paid as the game pays it, then the frames (a millisecond apart) until
            // its entry is dropped.
            ZemkoFW::OwedPrizes::Draw(world.prefs, 25);
            world.prefs.save();
            t0 = Clock::now();
            ZemkoFW::OwedPrizes::Pay(world.prefs, 25);
            world.w.step(kDt);
            wheelAfter.add(Clock::now() - t0);
            while (ZemkoFW::OwedPrizes::Landing()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                t0 = Clock::now();
                world.w.step(kDt);
                wheelLanding.add(Clock::now() - t0);
            }
            if (world.prefs.hasKey(ZemkoFW::OwedPrizes::kKey)) return state.SkipWithError("the prize is still owed");
            world.prefs.save();
        }
    }
    overBefore.report(state, "game_over_on_frame_thread");
    overAfter.report(state, "game_over_writer_thread");
    buyBefore.report(state, "purchase_on_frame_thread");
    buyAfter.report(state, "purchase_writer_thread");
    wheelBefore.report(state, "wheel_prize_on_frame_thread");
    wheelAfter.report(state, "wheel_prize_writer_threads");
    wheelLanding.report(state, "wheel_prize_frames_after");
}
BENCHMARK(BM_FrameStallOfASave)->Arg(200)->Iterations(1)->Unit(benchmark::kMillisecond);

// One segment of a record run at real time; counts what reached the files while it ran.
struct Segment {
    double seconds = 0, prefsBytes = 0, prefsSyncs = 0, saveBytes = 0, saveSyncs = 0;
    std::vector<double> frameUs;  // the frame thread's time in the frame's work, sleep excluded
};

enum class Pattern { Before, After, Menus };

Segment recordRun(Pattern pattern, double seconds) {
    const bool asTheGameDoes = pattern != Pattern::Before;
    SaveFolder folder;
    Segment s;
    if (!folder.ok()) return s;
    SaveWorld world(folder.file("prefs.sqlite3"));
    engine::PrefStore& prefs = world.prefs;
    DataEncriptionDecription& saver = *ChcekObjectLockOrUnlock::instanceData;
    prefs.setInt("Vantor Run", 0);
    prefs.save();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the writer checkpoints and rests
    counts.reset();
    saveCounts.reset();

    const int frames = static_cast<int>(seconds * 60.0);
    int best = 0, coins = GameData::gameInfo->Coins();
    double lastPurseSave = 0.0;
    // The frame before the first tap: the purse saved as it is while no run goes on.
    if (asTheGameDoes) RunRecord::SavePurse(world.w, coins);
    world.w.step(kDt);
    if (!asTheGameDoes) saver.DataEncription(*GameData::gameInfo);
    auto next = Clock::now();
    for (int f = 1; f <= frames; ++f) {
        next += std::chrono::microseconds(16667);
        std::this_thread::sleep_until(next);
        const double t = f * double(kDt);
        const auto t0 = Clock::now();
        if (pattern == Pattern::Menus) {  // the home screen: the purse saved unchanged every frame
            RunRecord::SavePurse(world.w, coins);
            world.w.step(kDt);
            s.frameUs.push_back(us(Clock::now() - t0));
            continue;
        }
        if (f % 60 == 0) prefs.setInt("Vantor Run", ++best);  // a new best every second
        if (f % 30 == 0) ++coins;                             // a coin every half second
        if (asTheGameDoes) {
            RunRecord::KeepPurse(world.w, coins);
            world.w.step(kDt);
        } else {
            world.w.step(kDt);
            GameData::gameInfo->Coins(coins);
            if (t - lastPurseSave >= RunRecord::kRunningSavePeriod) {
                saver.DataEncription(*GameData::gameInfo);
                lastPurseSave = t;
            }
        }
        s.frameUs.push_back(us(Clock::now() - t0));
    }
    DataEncriptionDecription::Flush();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // what the writers still had to do
    s.seconds = seconds;
    s.prefsBytes = static_cast<double>(counts.bytes.load());
    s.prefsSyncs = static_cast<double>(counts.syncs.load());
    s.saveBytes = static_cast<double>(saveCounts.bytes.load());
    s.saveSyncs = static_cast<double>(saveCounts.syncs.load());
    return s;
}

void BM_RecordRunWrites(benchmark::State& state) {
    installCounting();
    const char* env = std::getenv("VR_RUN_SECONDS");
    const double seconds = env ? std::max(1.0, std::atof(env)) : 15.0;
    Segment before, after, menus;
    for (auto _ : state) {
        for (int round = 0; round < 2; ++round) {
            for (const Pattern p : {Pattern::Before, Pattern::After, Pattern::Menus}) {
                Segment s = recordRun(p, seconds);
                Segment& sum = p == Pattern::Before ? before : p == Pattern::After ? after : menus;
                sum.seconds += s.seconds;
                sum.prefsBytes += s.prefsBytes;
                sum.prefsSyncs += s.prefsSyncs;
                sum.saveBytes += s.saveBytes;
                sum.saveSyncs += s.saveSyncs;
                sum.frameUs.insert(sum.frameUs.end(), s.frameUs.begin(), s.frameUs.end());
            }
        }
    }
    const auto report = [&](Segment& s, const std::string& name) {
        if (s.seconds <= 0 || s.frameUs.empty()) return;
        const double perMinute = 60.0 / s.seconds;
        state.counters[name + "_kB_per_min"] = (s.prefsBytes + s.saveBytes) * perMinute / 1000.0;
        state.counters[name + "_syncs_per_min"] = (s.prefsSyncs + s.saveSyncs) * perMinute;
        state.counters[name + "_prefs_syncs_per_min"] = s.prefsSyncs * perMinute;
        state.counters[name + "_save_file_syncs_per_min"] = s.saveSyncs * perMinute;
        std::sort(s.frameUs.begin(), s.frameUs.end());
        state.counters[name + "_frame_p99_us"] = s.frameUs[s.frameUs.size() * 99 / 100];
        state.counters[name + "_frame_max_us"] = s.frameUs.back();
    };
    report(before, "before");
    report(after, "after");
    report(menus, "menus");
}
BENCHMARK(BM_RecordRunWrites)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    engine::Log::setSink(engine::Log::Sink::None);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
