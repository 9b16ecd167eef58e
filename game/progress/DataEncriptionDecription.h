#pragma once
// The saver of the saved game record: the save file "/DataInfo.dat" in the persistent data folder
// holds the record as one 288-byte [MS-NRBF] stream (nothing in it is enciphered, whatever the names
// say). Saves go through the engine's durable file writer (the old file stays whole until the new one
// is in place). A save of the bytes this process last wrote, to a file that is still there, touches
// nothing on disk.
//
// A durable save costs two syncs, up to tens of milliseconds on a busy device: the frame thread hands
// its saves to a writer thread (DataEncriptionInBackground), where the latest bytes win (a newer save
// replaces one still waiting). A caller that needs to know the record is in the file saves and waits
// (DataEncription) or waits for what it handed over (Flush), or asks on a later frame whether the
// file holds a record (Holds). A browser has no threads: there every save is written at once.
//
// A record that must not reach the file before a note in the preference store (the wheel's prize,
// whose owed entry says which purse it is added to) is saved after WriteAfter(the note's saving):
// from then on nothing is written to the file before that saving is done.
#include <optional>
#include <string>

#include "engine/nrbf/nrbf.h"
#include "engine/prefs/pref_store.h"
#include "game/progress/GameData.h"

class DataEncriptionDecription {
public:
    // The application's persistent data folder, set once at start from the device services. Until it
    // is set, loads and saves fail as an unreadable or unwritable file would.
    static void SetPersistentDataPath(std::string folder);
    static const std::string& PersistentDataPath();
    // The save file: the persistent data folder followed by "/DataInfo.dat".
    static std::string SaveFilePath();

    DataEncriptionDecription() = default;

    // Start-up: loads the save file if there is one, otherwise resets data to a fresh record with
    // runner 0 owned, makes it current and saves it. False when a file was there (or the folder could
    // not be looked at) and could not be loaded: gameInfo is as it was.
    bool DataSaveOrLoad(GameData& data);
    // Saves data and waits for the write (a save still waiting is dropped: this one is newer); on
    // failure leaves the old file as it was and logs "Exception is detected On Encription..." as an
    // error with the reason in the next line, once per distinct failure. True when the file holds data.
    bool DataEncription(const GameData& data);
    // The same save, handed to the writer thread: returns at once. A caller that saves every frame
    // passes its clock in seconds (now): after a failed save, the same bytes are handed over again only
    // once kRetryPeriod has passed; other bytes at once.
    void DataEncriptionInBackground(const GameData& data, std::optional<double> now = std::nullopt);
    static constexpr double kRetryPeriod = 1.0;
    // Waits until every save handed over so far is written or has failed. True when the file holds
    // the latest save asked for (true too when none was).
    static bool Flush();
    // True when the save file holds data as this process wrote it, synced to the device. Costs the
    // record's serialisation and one fstat().
    bool Holds(const GameData& data);
    // Saves handed over or asked for from now on are written once `first` is done.
    static void WriteAfter(engine::PrefStore::Saving first);
    // Loads the save file into gameInfo, once the saves handed over have landed; on failure logs "Exception is detected
    // On Decription..." and keeps gameInfo as it was and returns false.
    bool DataDecription();

private:
    std::span<const std::uint8_t> serialize(const GameData& data);

    engine::nrbf::Writer bf;  // the formatter; its buffer is reused by every save
};
