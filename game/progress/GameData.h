#pragma once
// The saved game record: the chosen runner, the coin purse, which runners are unlocked and what each
// costs. One record is current (gameInfo); the saver writes it to and reads it from the save file.
#include <array>
#include <cstdint>
#include <optional>

class DataEncriptionDecription;

class GameData {
public:
    static constexpr int kFlagCount = 11;   // runners 0..10; 10 is never bought or chosen
    static constexpr int kPriceCount = 10;  // runners 0..9
    static constexpr std::array<std::int32_t, kPriceCount> kPriceTable{0, 0, 0, 500, 650, 800, 920, 1000, 1200, 1500};

    // The current record, shared by the whole game. Empty until the first record is constructed;
    // only the saver's start-up and load replace it afterwards.
    static std::optional<GameData> gameInfo;

    // All runners locked, the price table; the first record constructed becomes gameInfo.
    GameData();

    int savedSelectedPlayer() const { return playerAvatarIndex; }
    void savedSelectedPlayer(int index) { playerAvatarIndex = index; }
    int Coins() const { return coins; }
    void Coins(int value) { coins = value; }

    // Indices outside the arrays are ignored: no flag is set, none reads as set, and such a runner
    // costs more than any purse holds.
    void MarkCharacterAsUnlocked(int index, bool value);
    bool CheckIsCharacterAlreadyUnlocked(int index) const;
    int GetPlayeraAvaterIndexPrice(int index) const;

    bool operator==(const GameData&) const = default;

private:
    friend class DataEncriptionDecription;
    struct Unlisted {};
    explicit GameData(Unlisted) {}  // a fresh record that does not become gameInfo (records read from the file)

    std::int32_t playerAvatarIndex = 0;
    std::int32_t coins = 0;
    std::array<bool, kFlagCount> checkCharacterAlreadyUnloacked{};
    std::array<std::int32_t, kPriceCount> prizeOfPlayerAvatar = kPriceTable;
};
