#pragma once
// The desktop stand-in's local leaderboard: each player's best score per board, kept in an SQLite
// file (in memory when no file is given). Rival players from the settings are added to a board the
// first time it is used, so the screen has someone to beat.
//
// Not for the frame thread: the stand-in calls it from its worker thread only (from the frame
// thread in headless runs, where that thread does the work). A file that cannot be opened, is not
// a leaderboard of ours, or is not a regular file (a FIFO, a device, a folder, at the file or at
// SQLite's files beside it) is left untouched: one error line, and the scores are kept in memory for
// the rest of the session.
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace services {

class LeaderboardStore {
public:
    struct Row {
        int rank = 0;  // 1 for the best; equal scores share a rank
        std::string player;
        int64_t score = 0;
        bool operator==(const Row&) const = default;
    };
    struct Page {
        std::vector<Row> top;       // best first
        std::optional<Row> player;  // the asking player's own entry, when there is one
    };

    LeaderboardStore(std::string path, std::vector<std::pair<std::string, int64_t>> rivals);
    ~LeaderboardStore();
    LeaderboardStore(const LeaderboardStore&) = delete;
    LeaderboardStore& operator=(const LeaderboardStore&) = delete;

    // Keeps the better of the stored and the given score. False when it could not be stored.
    bool submit(const std::string& board, const std::string& player, int64_t score);
    Page page(const std::string& board, const std::string& player, int rows);
    // True while the scores go to the file.
    bool persistent();
    // Whether the player stays signed in on this machine between launches (false when never
    // stored). False from setSignedIn when it could not be stored.
    bool signedIn(const std::string& player);
    bool setSignedIn(const std::string& player, bool on);

private:
    struct Statements;
    bool ready();
    bool openAt(const std::string& where);
    void seedRivals(const std::string& board);
    void dropToMemory(const std::string& why);

    std::string path_;
    std::vector<std::pair<std::string, int64_t>> rivals_;
    sqlite3* db_ = nullptr;
    std::unique_ptr<Statements> st_;
    std::set<std::string> seeded_;
    bool tried_ = false;
    bool inMemory_ = false;
};

}  // namespace services
