// Cost of saving the game record: a save of an unchanged record (every idle frame, twice) and a save
// of a changed one with its flushes. The folder is made in the working directory, so the figures are
// those of the disk it lives on (a tmpfs would make fsync free).
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/core/log.h"
#include "game/progress/DataEncriptionDecription.h"
#include "game/progress/GameData.h"

namespace {

class SaveFolder {
public:
    SaveFolder() {
        char tmpl[] = "progress-bench-XXXXXX";
        if (::mkdtemp(tmpl)) path_ = std::filesystem::absolute(tmpl);
        DataEncriptionDecription::SetPersistentDataPath(path_.string());
        engine::Log::setSink(engine::Log::Sink::None);
    }
    ~SaveFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
        DataEncriptionDecription::SetPersistentDataPath("");
    }
    bool ok() const { return !path_.empty(); }

private:
    std::filesystem::path path_;
};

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

}  // namespace

BENCHMARK_MAIN();
