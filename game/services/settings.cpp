/*
 * Turns the text of a settings file into a ServiceSettings that starts from its built-in values. A
 * table maps each "section.key" name to a setter bound to one field. The shared settings reader
 * gets the text and that table, and a setter answers with an empty text or with the form it
 * expected. Once the whole text has been applied, the game-services identifiers are compared with
 * each other. Loading from a path only adds reading the file, with a size limit, before the same
 * parse.
 */
#include "game/services/settings.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "engine/core/log.h"
#include "engine/core/settings_file.h"
#include "game/services/ad_client.h"

namespace services {
namespace {

// 1 << 20 is 1048576 bytes; the "1 MiB" text passed along in loadServiceSettings must change with
// it.
constexpr size_t kMaxFileBytes = 1 << 20;

// Takes the text only if the number fills it to the last character, so "1.5s" fails, as does an
// empty text. Infinities and NaN are refused here because a NaN would slip through the callers'
// range checks: both d < 0.0 and d > 1.0 are false for it. out is untouched on failure.
bool parseDouble(std::string_view s, double& out) {
    double v = 0.0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

// The whole text must be one decimal number that fits Int: "12x" and a value too large for the
// type both fail. With an unsigned Int a minus sign fails too. out is written only on success.
template <class Int>
bool parseInt(std::string_view s, Int& out) {
    Int v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return false;
    out = v;
    return true;
}

// A setter returns an empty text when the value was taken, else what is wrong with it.
using Setter = engine::SettingSetter;

// Like the other setter makers, this captures the field by reference, so the setter must not
// outlive the settings it fills. Both limits are accepted, and the field changes only after the
// check.
Setter seconds(double& field) {
    return [&field](std::string_view v) -> std::string {
        double d;
        if (!parseDouble(v, d) || d < 0.0 || d > 600.0) return "a number of seconds from 0 to 600";
        field = d;
        return {};
    };
}
Setter share(double& field) {
    return [&field](std::string_view v) -> std::string {
        double d;
        if (!parseDouble(v, d) || d < 0.0 || d > 1.0) return "a share from 0 to 1";
        field = d;
        return {};
    };
}
// The length is counted in bytes, so a UTF-8 letter outside ASCII uses up more than one of
// maxLength.
Setter text(std::string& field, size_t maxLength = 64) {
    return [&field, maxLength](std::string_view v) -> std::string {
        if (v.empty() || v.size() > maxLength) return "a text of 1 to " + std::to_string(maxLength) + " characters";
        // The cast matters where char is signed: bytes from 0x80 up would be negative there, and
        // UTF-8 text would be refused as control characters.
        for (char c : v)
            if (static_cast<unsigned char>(c) < 0x20) return "a text without control characters";
        field = std::string(v);
        return {};
    };
}
// The words are matched exactly, in lower case; "True" is refused and leaves the field as it was.
Setter flag(bool& field) {
    return [&field](std::string_view v) -> std::string {
        if (v == "1" || v == "true" || v == "yes")
            field = true;
        else if (v == "0" || v == "false" || v == "no")
            field = false;
        else
            return "0 or 1";
        return {};
    };
}
Setter adUnit(std::string& field) {
    return [&field](std::string_view v) -> std::string {
        if (!isAdUnitId(v)) return "an ad-unit identifier: \"ca-app-pub-\", 16 digits, \"/\", 10 digits";
        field = std::string(v);
        return {};
    };
}
Setter playId(std::string& field) {
    return [&field](std::string_view v) -> std::string {
        if (!isPlayServiceId(v)) return "an identifier of 18 letters, digits or underscores";
        field = std::string(v);
        return {};
    };
}
// No range check is needed: the unsigned type already makes parseInt refuse a negative number.
Setter seed(uint64_t& field) {
    return [&field](std::string_view v) -> std::string {
        if (!parseInt(v, field)) return "a whole number from 0 up";
        return {};
    };
}
Setter fileName(std::string& field) {
    return [&field](std::string_view v) -> std::string {
        // A plain name: the file stays inside the persistent data folder.
        if (v.empty() || v.size() > 64 || v == "." || v == ".." || v.find_first_of("/\\") != std::string_view::npos)
            return "a file name without folders";
        field = std::string(v);
        return {};
    };
}

// Reads "Ann:120, Bob:90" into pairs in the order written. The list is collected in out and moved
// to the field at the end, so one bad item leaves the earlier list whole. An empty value gives an
// empty list.
Setter rivals(std::vector<std::pair<std::string, int64_t>>& field) {
    return [&field](std::string_view v) -> std::string {
        std::vector<std::pair<std::string, int64_t>> out;
        while (!v.empty()) {
            const size_t comma = v.find(',');
            std::string_view item = engine::trimSpaces(v.substr(0, comma));
            // Without a further comma the rest becomes empty and the loop ends. A comma at the
            // very end is therefore accepted, while an empty item between two commas is refused
            // for lacking a colon.
            v = comma == std::string_view::npos ? std::string_view() : v.substr(comma + 1);
            // The last colon splits the item, so a name may hold colons itself: "A:B:5" is the
            // name "A:B" with score 5.
            const size_t colon = item.rfind(':');
            int64_t score = 0;
            if (colon == std::string_view::npos) return "a list of Name:score separated by commas";
            std::string_view name = engine::trimSpaces(item.substr(0, colon));
            if (name.empty() || name.size() > 24 || !parseInt(engine::trimSpaces(item.substr(colon + 1)), score) ||
                score < 0)
                return "a list of Name:score separated by commas";
            out.emplace_back(std::string(name), score);
        }
        if (out.size() > 100) return "at most 100 rivals";
        field = std::move(out);
        return {};
    };
}

// Every setter refers into s, so the table may be used only while s lives and stays in place. A
// new setting needs its field in settings.h and an entry here. The transparent std::less<> lets a
// key be looked up by string_view without building a string.
std::map<std::string, Setter, std::less<>> setters(ServiceSettings& s) {
    auto& a = s.desktopAds;
    auto& g = s.desktopGames;
    auto& p = s.playService;
    return {
        {"ads.banner_unit_id", adUnit(s.ads.banner)},
        {"ads.interstitial_unit_id", adUnit(s.ads.interstitial)},
        {"ads.rewarded_unit_id", adUnit(s.ads.rewarded)},
        {"play_games.achievement_achievement_1_unlocked", playId(p.achievement_achievement_1_unlocked)},
        {"play_games.event_vantor_run", playId(p.event_vantor_run)},
        {"play_games.leaderboard_vantor_run", playId(p.leaderboard_vantor_run)},
        {"play_games.achievement_achievement_4_unlocked", playId(p.achievement_achievement_4_unlocked)},
        {"play_games.achievement_achievement_3_unlocked", playId(p.achievement_achievement_3_unlocked)},
        {"play_games.achievement_login", playId(p.achievement_login)},
        {"play_games.achievement_achievement_2_unlocked", playId(p.achievement_achievement_2_unlocked)},
        {"desktop_ads.initialize_latency", seconds(a.initializeLatency)},
        {"desktop_ads.load_latency", seconds(a.loadLatency)},
        {"desktop_ads.fill_rate", share(a.fillRate)},
        {"desktop_ads.failure_rate", share(a.failureRate)},
        {"desktop_ads.not_ready_rate", share(a.notReadyRate)},
        {"desktop_ads.open_failure_rate", share(a.openFailureRate)},
        {"desktop_ads.interstitial_close_delay", seconds(a.closeDelay)},
        {"desktop_ads.rewarded_duration", seconds(a.rewardedDuration)},
        {"desktop_ads.reward_amount",
         [&a](std::string_view v) -> std::string {
             double d;
             if (!parseDouble(v, d) || d < 0.0 || d > 1e9) return "a number from 0 to 1000000000";
             a.rewardAmount = d;
             return {};
         }},
        {"desktop_ads.reward_type", text(a.rewardType)},
        {"desktop_ads.paid_micros",
         [&a](std::string_view v) -> std::string {
             if (!parseInt(v, a.paidValue) || a.paidValue < 0) return "a whole number from 0 up";
             return {};
         }},
        {"desktop_ads.currency", text(a.currency, 3)},
        {"desktop_ads.seed", seed(a.seed)},
        {"desktop_games.latency", seconds(g.latency)},
        {"desktop_games.signed_in_at_start", flag(g.signedInAtStart)},
        {"desktop_games.sign_in",
         [&g](std::string_view v) -> std::string {
             if (v == "prompt")
                 g.signIn = SignInAnswer::Prompt;
             else if (v == "success")
                 g.signIn = SignInAnswer::Success;
             else if (v == "canceled")
                 g.signIn = SignInAnswer::Canceled;
             else if (v == "internal_error")
                 g.signIn = SignInAnswer::InternalError;
             else
                 return "prompt, success, canceled or internal_error";
             return {};
         }},
        {"desktop_games.report_failure_rate", share(g.reportFailureRate)},
        {"desktop_games.leaderboard_file", fileName(g.leaderboardFile)},
        {"desktop_games.player_name", text(g.playerName, 24)},
        {"desktop_games.rows",
         [&g](std::string_view v) -> std::string {
             int n;
             if (!parseInt(v, n) || n < 1 || n > 100) return "a whole number from 1 to 100";
             g.rows = n;
             return {};
         }},
        {"desktop_games.rivals", rivals(g.rivals)},
        {"desktop_games.seed", seed(g.seed)},
    };
}

// Catches identifiers mixed from different games. The first one that is set becomes the reference,
// and each later one must match its first 16 characters; only the last 2 of the 18 may differ. A
// mismatch is logged once and nothing is cleared.
void checkSharedPrefix(const Google_Play_Service& p, std::string_view source) {
    const std::string* ids[] = {&p.achievement_achievement_1_unlocked,
                                &p.event_vantor_run,
                                &p.leaderboard_vantor_run,
                                &p.achievement_achievement_4_unlocked,
                                &p.achievement_achievement_3_unlocked,
                                &p.achievement_login,
                                &p.achievement_achievement_2_unlocked};
    const std::string* first = nullptr;
    for (const std::string* id : ids) {
        // Unset identifiers are skipped, so a partly filled section raises no error.
        if (id->empty()) continue;
        if (!first) {
            first = id;
        } else if (id->compare(0, 16, *first, 0, 16) != 0) {
            engine::Log::error(std::string(source) +
                               ": the [play_games] identifiers do not share their first 16 characters; "
                               "check that they all come from the game's console entry.");
            return;
        }
    }
}

}  // namespace

// Spells out the ASCII ranges, so the answer does not depend on the locale as isalnum would.
bool isPlayServiceId(std::string_view id) {
    if (id.size() != 18) return false;
    for (char c : id)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

ServiceSettings parseServiceSettings(std::string_view input, std::string_view source) {
    ServiceSettings s;
    engine::applySettings(input, source, setters(s));
    // Runs after all lines are applied because the identifiers may come in any order. It only
    // logs; the settings are returned either way.
    checkSharedPrefix(s.playService, source);
    return s;
}

ServiceSettings loadServiceSettings(const std::string& path) {
    auto text = engine::readSettingsFile(path, "services settings", kMaxFileBytes, "1 MiB");
    // No text means every setting keeps its built-in value, and the prefix check is not run.
    if (!text) return {};
    return parseServiceSettings(*text, path);
}

}  // namespace services
