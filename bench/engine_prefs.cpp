// Cost of the preference store on the frame thread: reads, writes, and the worst write while the
// writer thread commits and checkpoints. A direct SQLite upsert on the calling thread is measured
// beside it for comparison.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/prefs/pref_store.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// name followed by n ("k" + std::to_string(n) trips a false -Wrestrict in g++ 12)
std::string numbered(std::string name, int n) {
    name += std::to_string(n);
    return name;
}

// A fresh folder on the build machine's disk (not tmpfs when /tmp is a disk), removed at the end.
struct TempDir {
    TempDir() {
        std::string tmpl = (fs::temp_directory_path() / "vr-prefs-bench-XXXXXX").string();
        if (mkdtemp(tmpl.data())) path = tmpl;
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    std::string file() const { return (path / "prefs.sqlite3").string(); }
    fs::path path;
};

double ns(Clock::duration d) { return std::chrono::duration<double, std::nano>(d).count(); }

void fill(engine::PrefStore& store) {
    for (int i = 0; i < 64; ++i) store.setInt(numbered("key", i), i);
    store.setInt("Vantor Run", 12);
    store.setString("LastAdTime", "2026-12-22T10:00:00");
}

void BM_GetInt(benchmark::State& state) {
    TempDir dir;
    engine::PrefStore store(dir.file());
    fill(store);
    for (auto _ : state) benchmark::DoNotOptimize(store.getInt("Vantor Run"));
}
BENCHMARK(BM_GetInt);

void BM_GetIntMissing(benchmark::State& state) {
    engine::PrefStore store;
    fill(store);
    for (auto _ : state) benchmark::DoNotOptimize(store.getInt("IsGameStartedFirstTime"));
}
BENCHMARK(BM_GetIntMissing);

void BM_GetString(benchmark::State& state) {
    engine::PrefStore store;
    fill(store);
    for (auto _ : state) benchmark::DoNotOptimize(store.getString("LastAdTime"));
}
BENCHMARK(BM_GetString);

// Arg 0: a store in memory; 1: on a file, with the writer picking the changes up meanwhile.
void BM_SetInt(benchmark::State& state) {
    TempDir dir;
    engine::PrefStore store;
    if (state.range(0)) store.open(dir.file());
    fill(store);
    int v = 0;
    for (auto _ : state) store.setInt("Vantor Run", ++v);
    state.counters["commits"] = static_cast<double>(store.writerStats().commits);
}
BENCHMARK(BM_SetInt)->Arg(0)->Arg(1);

// The game's pattern: one new best score now and then, so every write finds the writer asleep and
// wakes it. Time per call, and the worst call. Arg 0: the same on a store in memory (a call on a
// cold cache, without the wake).
void BM_SetIntWritingOncePerFrame(benchmark::State& state) {
    TempDir dir;
    engine::PrefStore store;
    if (state.range(0)) store.open(dir.file());
    fill(store);
    int v = 0;
    double worst = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        store.setInt("Vantor Run", ++v);
        const auto t = Clock::now() - t0;
        state.SetIterationTime(std::chrono::duration<double>(t).count());
        worst = std::max(worst, ns(t));
        std::this_thread::sleep_for(std::chrono::milliseconds(4));  // the writer commits meanwhile
    }
    state.counters["worst_ns"] = worst;
    state.counters["commits"] = static_cast<double>(store.writerStats().commits);
}
BENCHMARK(BM_SetIntWritingOncePerFrame)->Arg(0)->Arg(1)->UseManualTime()->Iterations(400);

// save() on the frame thread after one change: the commit and one sync of the journal.
void BM_SaveAfterSetInt(benchmark::State& state) {
    TempDir dir;
    engine::PrefStore store(dir.file());
    fill(store);
    int v = 0;
    for (auto _ : state) {
        store.setInt("IsSpined", ++v);
        store.save();
    }
}
BENCHMARK(BM_SaveAfterSetInt)->Unit(benchmark::kMicrosecond)->Iterations(200);

// Frames of one setInt each (timed) plus a 1 KiB string under a rotating key (untimed) that grows
// the journal, so the writer checkpoints again and again while the calls go on. Counters: the
// worst and 99.9th-percentile setInt, and the checkpoints the writer made meanwhile. Arg 0 runs
// the same calls on a store in memory: the machine's own noise.
void BM_SetIntWorstWhileWriterCheckpoints(benchmark::State& state) {
    TempDir dir;
    engine::PrefStore store;
    if (state.range(0)) store.open(dir.file());
    fill(store);
    const std::string big(1024, 'x');
    std::vector<double> samples;
    samples.reserve(1 << 20);
    long long checkpoints = 0;
    for (auto _ : state) {
        const long long before = store.writerStats().checkpoints;
        const auto end = Clock::now() + std::chrono::seconds(3);
        int i = 0;
        while (Clock::now() < end) {
            std::string bigValue = big;
            bigValue[0] = static_cast<char>('a' + i % 26);
            store.setString(numbered("blob", i % 4000), bigValue);
            const auto t0 = Clock::now();
            store.setInt("Vantor Run", i);
            samples.push_back(ns(Clock::now() - t0));
            ++i;
            if (i % 64 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        checkpoints += store.writerStats().checkpoints - before;
    }
    std::sort(samples.begin(), samples.end());
    state.counters["calls"] = static_cast<double>(samples.size());
    state.counters["median_ns"] = samples[samples.size() / 2];
    state.counters["p999_ns"] = samples[samples.size() * 999 / 1000];
    state.counters["worst_ns"] = samples.back();
    state.counters["over_20us"] =
        static_cast<double>(samples.end() - std::upper_bound(samples.begin(), samples.end(), 20000.0));
    state.counters["checkpoints"] = static_cast<double>(checkpoints);
    state.counters["longest_checkpoint_us"] = static_cast<double>(store.writerStats().longestCheckpointUs);
    state.counters["commits"] = static_cast<double>(store.writerStats().commits);
}
BENCHMARK(BM_SetIntWorstWhileWriterCheckpoints)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

// The writer's absence: an upsert on the calling thread (WAL, synchronous=NORMAL, SQLite's own
// checkpoint every 1000 pages), with the same growing journal. Counters as above.
void BM_DirectSqliteUpsertForComparison(benchmark::State& state) {
    TempDir dir;
    sqlite3* db = nullptr;
    sqlite3_open(dir.file().c_str(), &db);
    sqlite3_exec(db,
                 "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; CREATE TABLE prefs(key TEXT PRIMARY KEY, "
                 "kind INTEGER, ivalue INTEGER, svalue TEXT);",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* up = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO prefs VALUES(?1, ?2, ?3, ?4) ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, "
                       "ivalue = excluded.ivalue, svalue = excluded.svalue",
                       -1, &up, nullptr);
    auto upsert = [&](const std::string& key, int kind, int iv, const std::string* sv) {
        sqlite3_bind_text(up, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_int(up, 2, kind);
        sqlite3_bind_int(up, 3, iv);
        if (sv)
            sqlite3_bind_text(up, 4, sv->data(), static_cast<int>(sv->size()), SQLITE_STATIC);
        else
            sqlite3_bind_null(up, 4);
        sqlite3_step(up);
        sqlite3_reset(up);
    };
    const std::string big(1024, 'x');
    const std::string best = "Vantor Run";
    std::vector<double> samples;
    for (auto _ : state) {
        const auto end = Clock::now() + std::chrono::seconds(3);
        int i = 0;
        while (Clock::now() < end) {
            std::string bigValue = big;
            bigValue[0] = static_cast<char>('a' + i % 26);
            upsert(numbered("blob", i % 4000), 1, 0, &bigValue);
            const auto t0 = Clock::now();
            upsert(best, 0, i, nullptr);
            samples.push_back(ns(Clock::now() - t0));
            ++i;
        }
    }
    sqlite3_finalize(up);
    sqlite3_close(db);
    std::sort(samples.begin(), samples.end());
    state.counters["calls"] = static_cast<double>(samples.size());
    state.counters["median_ns"] = samples[samples.size() / 2];
    state.counters["p999_ns"] = samples[samples.size() * 999 / 1000];
    state.counters["worst_ns"] = samples.back();
}
BENCHMARK(BM_DirectSqliteUpsertForComparison)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    engine::Log::setSink(engine::Log::Sink::None);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
