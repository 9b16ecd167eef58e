#pragma once
// The advert spins the player has earned and not been paid for yet, kept in the preference store
// under "WheelOwedPrizes" so that they outlive the popup, the app being closed and the app being
// killed. A reward adds an undrawn spin ("?"); the spin's start draws it (its coins); paying it
// notes the purse it is added to ("coins@purse"), adds the coins and hands the record to the save
// file, which writes it only once the note is on the device; the entry is dropped on a later frame
// (Land), once the file holds the record. None of it waits on the frame thread. An entry left over
// is settled from the purse the save file holds: a purse that still equals the noted one has not
// had the prize, any other has. Undrawn spins are left for the wheel, which spins them.
#include <optional>
#include <string>
#include <vector>

namespace engine {
class PrefStore;
}

namespace ZemkoFW {

class OwedPrizes {
public:
    static constexpr const char* kKey = "WheelOwedPrizes";

    struct Entry {
        std::optional<int> coins;  // none: not drawn yet
        std::optional<int> purse;  // the purse the coins are being added to
        bool operator==(const Entry&) const = default;
    };

    // A reward earned: one undrawn spin more. Not saved (the caller saves with its own keys).
    static void Owe(engine::PrefStore& prefs);
    // The undrawn spins owed.
    static int Undrawn(const engine::PrefStore& prefs);
    // The first undrawn spin now owes coins (a new entry when there is none); saved.
    static void Draw(engine::PrefStore& prefs, int coins);
    // Pays the first drawn entry of coins (drawing it first when there is none) into the purse and
    // hands the record to the save file; Land drops the entry once the file holds it. False when
    // the record cannot be saved (the entry stays owed).
    static bool Pay(engine::PrefStore& prefs, int coins);
    // Pays every drawn entry the purse lacks and hands the record over for those it has; returns
    // the undrawn spins.
    static int Settle(engine::PrefStore& prefs);
    // Once a frame: drops the entries paid once the save file holds the record, and hands the
    // record over again while it does not (after a failure, once a retry period of `now`, seconds,
    // has passed). Nothing to do, and nothing read, while no entry waits.
    static void Land(engine::PrefStore& prefs, double now);
    // True while paid entries wait for the save file.
    static bool Landing();

    static std::vector<Entry> Read(const engine::PrefStore& prefs);
    static void Write(engine::PrefStore& prefs, const std::vector<Entry>& entries);

    // Adds coins to the purse and hands the record to the save file; false when there is no record
    // or no saver. The log line starts with `what`.
    static bool Credit(int coins, const std::string& what);
};

}  // namespace ZemkoFW
