#include "game/wheel/OwedPrizes.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <sstream>

#include "engine/core/log.h"
#include "engine/prefs/pref_store.h"
#include "game/progress/ChcekObjectLockOrUnlock.h"
#include "game/progress/DataEncriptionDecription.h"
#include "game/progress/GameData.h"

namespace ZemkoFW {

using engine::Log;

namespace {

std::optional<int> number(std::string_view text) {
    int v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v < 0) return std::nullopt;
    return v;
}

bool saveRecord() {
    DataEncriptionDecription* saver = ChcekObjectLockOrUnlock::instanceData.get();
    if (!saver) {
        Log::error("No avatar-unlock component has been created; the wheel's prize is not saved.");
        return false;
    }
    return saver->DataEncription(*GameData::gameInfo);
}

// Pays entries[i] (drawn) and drops it once the save file holds it.
bool payEntry(engine::PrefStore& prefs, std::vector<OwedPrizes::Entry>& entries, size_t i, const std::string& what) {
    if (!GameData::gameInfo) {
        Log::error("Wheel prize: " + std::to_string(entries[i].coins.value_or(0)) +
                   " coins; there is no saved game record to keep them in. It stays owed.");
        return false;
    }
    OwedPrizes::Entry& e = entries[i];
    const int coins = e.coins.value_or(0);
    const int purse = GameData::gameInfo->Coins();
    bool saved = false;
    if (!e.purse || *e.purse == purse) {
        if (!e.purse) {
            // Noted before the purse changes: a purse found equal to it later has not had the prize.
            e.purse = purse;
            OwedPrizes::Write(prefs, entries);
            prefs.save();
        }
        saved = OwedPrizes::Credit(coins, what);
    } else {
        saved = saveRecord();  // the purse has had it: only its save may be missing
    }
    if (!saved) return false;
    entries.erase(entries.begin() + std::ptrdiff_t(i));
    OwedPrizes::Write(prefs, entries);
    prefs.save();
    return true;
}

}  // namespace

std::vector<OwedPrizes::Entry> OwedPrizes::Read(const engine::PrefStore& prefs) {
    std::vector<Entry> entries;
    std::istringstream in(prefs.getString(kKey));
    std::string word;
    bool bad = false;
    while (in >> word) {
        if (word == "?") {
            entries.push_back({});
            continue;
        }
        const size_t at = word.find('@');
        std::optional<int> coins = number(std::string_view(word).substr(0, at));
        std::optional<int> purse;
        if (at != std::string::npos) purse = number(std::string_view(word).substr(at + 1));
        if (!coins || (at != std::string::npos && !purse)) {
            bad = true;
            continue;
        }
        entries.push_back({coins, purse});
    }
    if (bad)
        Log::error("The wheel's owed prizes \"" + prefs.getString(kKey) + "\" cannot all be read; the rest are kept.");
    return entries;
}

void OwedPrizes::Write(engine::PrefStore& prefs, const std::vector<Entry>& entries) {
    if (entries.empty()) {
        prefs.deleteKey(kKey);
        return;
    }
    std::string text;
    for (const Entry& e : entries) {
        if (!text.empty()) text += ' ';
        if (!e.coins) {
            text += '?';
            continue;
        }
        text += std::to_string(*e.coins);
        if (e.purse) text += '@' + std::to_string(*e.purse);
    }
    prefs.setString(kKey, text);
}

void OwedPrizes::Owe(engine::PrefStore& prefs) {
    std::vector<Entry> entries = Read(prefs);
    entries.push_back({});
    Write(prefs, entries);
}

int OwedPrizes::Undrawn(const engine::PrefStore& prefs) {
    const std::vector<Entry> entries = Read(prefs);
    return int(std::count_if(entries.begin(), entries.end(), [](const Entry& e) { return !e.coins; }));
}

void OwedPrizes::Draw(engine::PrefStore& prefs, int coins) {
    std::vector<Entry> entries = Read(prefs);
    auto it = std::find_if(entries.begin(), entries.end(), [](const Entry& e) { return !e.coins; });
    if (it == entries.end()) it = entries.insert(entries.end(), Entry{});
    it->coins = std::max(0, coins);
    Write(prefs, entries);
    prefs.save();
}

bool OwedPrizes::Pay(engine::PrefStore& prefs, int coins) {
    coins = std::max(0, coins);
    std::vector<Entry> entries = Read(prefs);
    auto it =
        std::find_if(entries.begin(), entries.end(), [coins](const Entry& e) { return e.coins == coins && !e.purse; });
    if (it == entries.end()) it = entries.insert(entries.end(), Entry{coins, std::nullopt});
    return payEntry(prefs, entries, size_t(it - entries.begin()), "Wheel prize");
}

int OwedPrizes::Settle(engine::PrefStore& prefs) {
    if (!prefs.hasKey(kKey)) return 0;
    std::vector<Entry> entries = Read(prefs);
    // The one being added when the app stopped first: its noted purse is judged before others move it.
    for (bool adding : {true, false}) {
        for (size_t i = 0; i < entries.size();) {
            if (!entries[i].coins || entries[i].purse.has_value() != adding ||
                !payEntry(prefs, entries, i, "Wheel prize owed from an earlier spin"))
                ++i;
        }
    }
    Write(prefs, entries);
    return int(std::count_if(entries.begin(), entries.end(), [](const Entry& e) { return !e.coins; }));
}

bool OwedPrizes::Credit(int coins, const std::string& what) {
    if (!GameData::gameInfo) {
        Log::error(what + ": " + std::to_string(coins) + " coins; there is no saved game record to keep them in.");
        return false;
    }
    const long long sum = static_cast<long long>(GameData::gameInfo->Coins()) + coins;
    GameData::gameInfo->Coins(int(std::min<long long>(sum, std::numeric_limits<int>::max())));
    Log::info(what + ": " + std::to_string(coins) + " coins; purse " + std::to_string(GameData::gameInfo->Coins()) +
              ".");
    return saveRecord();
}

}  // namespace ZemkoFW
