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

// The entries this session paid or found paid: dropped once the save file holds the record (Land),
// whatever the purse has become meanwhile.
std::vector<OwedPrizes::Entry> landing;

DataEncriptionDecription* saver() {
    DataEncriptionDecription* saver = ChcekObjectLockOrUnlock::instanceData.get();
    if (!saver) Log::error("No avatar-unlock component has been created; the wheel's prize is not saved.");
    return saver;
}

// Pays entries[i] (drawn, its purse not noted or equal to the purse now): the note reaches the
// store's file before the record with the coins reaches the save file, so that a purse found equal
// to the note later has not had them. Entries are noted at the end, in the order they are paid,
// which is the order a next start judges them in.
bool payEntry(engine::PrefStore& prefs, std::vector<OwedPrizes::Entry>& entries, size_t i, const std::string& what) {
    if (!GameData::gameInfo) {
        Log::error("Wheel prize: " + std::to_string(entries[i].coins.value_or(0)) +
                   " coins; there is no saved game record to keep them in. It stays owed.");
        return false;
    }
    const int coins = entries[i].coins.value_or(0);
    if (!entries[i].purse) {
        entries.erase(entries.begin() + std::ptrdiff_t(i));
        entries.push_back({coins, GameData::gameInfo->Coins()});
        OwedPrizes::Write(prefs, entries);
        i = entries.size() - 1;
    }
    DataEncriptionDecription::WriteAfter(prefs.saveInBackground());
    landing.push_back(entries[i]);
    return OwedPrizes::Credit(coins, what);
}

// Paid: the purse has moved on from the noted one, or nothing was added.
bool paid(const OwedPrizes::Entry& e, int purse) { return e.coins && e.purse && (*e.purse != purse || *e.coins == 0); }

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
    prefs.saveInBackground();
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
    Write(prefs, entries);  // without what could not be read
    // Those being added when the app stopped first, in the order they were paid: each is judged
    // by the purse the ones before it leave.
    for (size_t i = 0; i < entries.size() && GameData::gameInfo; ++i) {
        const Entry& e = entries[i];
        if (!e.coins || !e.purse) continue;
        if (!paid(e, GameData::gameInfo->Coins())) {
            payEntry(prefs, entries, i, "Wheel prize owed from an earlier spin");
            continue;
        }
        landing.push_back(e);  // only its save may be missing
        if (DataEncriptionDecription* s = saver()) s->DataEncriptionInBackground(*GameData::gameInfo);
    }
    const auto drawn = [](const Entry& e) { return e.coins && !e.purse; };
    for (auto n = std::count_if(entries.begin(), entries.end(), drawn); n > 0; --n) {
        const auto it = std::find_if(entries.begin(), entries.end(), drawn);
        if (!payEntry(prefs, entries, size_t(it - entries.begin()), "Wheel prize owed from an earlier spin")) break;
    }
    return int(std::count_if(entries.begin(), entries.end(), [](const Entry& e) { return !e.coins; }));
}

void OwedPrizes::Land(engine::PrefStore& prefs, double now) {
    if (landing.empty()) return;
    DataEncriptionDecription* s = ChcekObjectLockOrUnlock::instanceData.get();
    if (!GameData::gameInfo || !s) return;
    if (!s->Holds(*GameData::gameInfo)) {
        s->DataEncriptionInBackground(*GameData::gameInfo, now);  // nothing new while it is on its way
        return;
    }
    if (prefs.hasKey(kKey)) {
        std::vector<Entry> entries = Read(prefs);
        for (const Entry& done : landing)
            if (auto it = std::find(entries.begin(), entries.end(), done); it != entries.end()) entries.erase(it);
        Write(prefs, entries);
    }
    landing.clear();
}

bool OwedPrizes::Landing() { return !landing.empty(); }

bool OwedPrizes::Credit(int coins, const std::string& what) {
    if (!GameData::gameInfo) {
        Log::error(what + ": " + std::to_string(coins) + " coins; there is no saved game record to keep them in.");
        return false;
    }
    const long long sum = static_cast<long long>(GameData::gameInfo->Coins()) + coins;
    GameData::gameInfo->Coins(int(std::min<long long>(sum, std::numeric_limits<int>::max())));
    Log::info(what + ": " + std::to_string(coins) + " coins; purse " + std::to_string(GameData::gameInfo->Coins()) +
              ".");
    DataEncriptionDecription* s = saver();
    if (!s) return false;
    s->DataEncriptionInBackground(*GameData::gameInfo);
    return true;
}

}  // namespace ZemkoFW
