// The game's settings file: the shipped file, values of the wrong form, a missing file, and the
// world's holder reading the file under the data folder.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/device.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/frontend/GameSettings.h"
#include "game/frontend/links.h"

using frontend::GameSettings;
using frontend::parseGameSettings;

namespace {

// Each comparison adds 1 for an error line and 0 for any other level.
size_t errorCount(const engine::LogCapture& log) {
    size_t n = 0;
    for (const auto& l : log.lines()) n += l.level == engine::LogLevel::Error;
    return n;
}

// Ties the shipped file to the defaults in GameSettings: changing a value in one place only makes
// this test fail.
TEST(GameSettings, TheShippedFileIsCleanAndMatchesTheBuiltInValues) {
    engine::LogCapture log;
    const GameSettings s = frontend::loadGameSettings(std::string(VR_SOURCE_DIR) + "/assets/settings/game.ini");
    EXPECT_EQ(errorCount(log), 0u);
    EXPECT_EQ(s, GameSettings{});
    // Twelve digits lie within the 8 to 15 that the parser accepts.
    EXPECT_EQ(s.helpChatNumber.size(), 12u);
    EXPECT_EQ(frontend::storeListingLink(s.storeAddress, s.packageId),
              "https://play.google.com/store/apps/details?id=com.brellix.vantorrun");
}

TEST(GameSettings, ReadsEveryKey) {
    engine::LogCapture log;
    // The text mixes forms the parser must accept: a UTF-8 byte order mark, a comment, a Windows
    // line end, an equals sign with and without spaces, and spaces around a whole line.
    const GameSettings s = parseGameSettings(
        "\xEF\xBB\xBF; comment\r\n"
        "[links]\n"
        "publisher_address = https://a.test/\n"
        "facebook_address=https://b.test/x\n"
        "  youtube_address = http://c.test/@y  \n"
        "store_address = https://d.test/\n"
        "[help_chat]\n"
        "address = https://e.test/chat/\n"
        "number = 123456789012345\n"
        "[app]\n"
        "package_id = org.some_one.Game2\n",
        "test.ini");
    EXPECT_EQ(errorCount(log), 0u);
    EXPECT_EQ(s.publisherAddress, "https://a.test/");
    EXPECT_EQ(s.facebookAddress, "https://b.test/x");
    EXPECT_EQ(s.youtubeAddress, "http://c.test/@y");
    EXPECT_EQ(s.storeAddress, "https://d.test/");
    EXPECT_EQ(s.helpChatAddress, "https://e.test/chat/");
    // Fifteen digits is the longest number allowed.
    EXPECT_EQ(s.helpChatNumber, "123456789012345");
    // Underscores, capitals and digits are all accepted within a package identifier.
    EXPECT_EQ(s.packageId, "org.some_one.Game2");
    // The store address ends in a slash here, yet the link has just one slash before "store".
    EXPECT_EQ(frontend::storeListingLink(s.storeAddress, s.packageId),
              "https://d.test/store/apps/details?id=org.some_one.Game2");
}

TEST(GameSettings, AValueOfTheWrongFormKeepsTheBuiltInAndNamesTheLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"[links]\nfacebook_address = javascript:alert(1)\n",
         "t.ini:2: links.facebook_address must be a web address starting with https:// or http://, without spaces; "
         "the built-in value is kept."},
        {"[links]\nyoutube_address = https://you tube.test\n",
         "t.ini:2: links.youtube_address must be a web address starting with https:// or http://, without spaces; "
         "the built-in value is kept."},
        {"[help_chat]\naddress = https://wa.me\n",
         "t.ini:2: help_chat.address must be a web address starting with https:// and ending in /; the built-in "
         "value is kept."},
        {"[help_chat]\nnumber = +441632960961\n",
         "t.ini:2: help_chat.number must be 8 to 15 digits, the international form without +; the built-in value is "
         "kept."},
        {"[app]\npackage_id = com..game\n",
         "t.ini:2: app.package_id must be a package identifier such as com.example.game; the built-in value is kept."},
        {"[app]\npackage_id = game\n",
         "t.ini:2: app.package_id must be a package identifier such as com.example.game; the built-in value is kept."},
        {"\n[app]\ncolour = red\n", "t.ini:3: unknown setting app.colour; it is skipped."},
        {"[links\npublisher_address = https://x.test/\n",
         "t.ini:1: a section line must read [name]; the lines up to the next section are skipped."},
        {"[links]\npublisher_address\n", "t.ini:2: a setting line must read key = value; it is skipped."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A new capture for each case keeps errors of earlier cases out of the count.
        engine::LogCapture log;
        EXPECT_EQ(parseGameSettings(c.text, "t.ini"), GameSettings{});
        EXPECT_TRUE(log.hasError(c.error));
        EXPECT_EQ(errorCount(log), 1u);
    }
}

TEST(GameSettings, TheHolderReadsTheFileUnderTheDataFolderOrFallsBackToTheBuiltIns) {
    {
        engine::World w;
        // The device's first argument is the data folder; the holder adds settings/game.ini to it.
        engine::RecordingDevice device(std::string(VR_SOURCE_DIR) + "/assets", "");
        w.setDevice(&device);
        engine::LogCapture log;
        EXPECT_EQ(frontend::GameSettingsHolder::of(w), GameSettings{});
        EXPECT_EQ(errorCount(log), 0u);
    }
    {
        engine::World w;
        engine::RecordingDevice device("/nonexistent-folder", "");
        w.setDevice(&device);
        // Capturing starts after the device is set and still catches the error, because the file
        // is read on the first call of of().
        engine::LogCapture log;
        EXPECT_EQ(frontend::GameSettingsHolder::of(w), GameSettings{});
        EXPECT_TRUE(
            log.hasError("Cannot read the game settings /nonexistent-folder/settings/game.ini; the built-in "
                         "settings are used."));
        frontend::GameSettingsHolder::of(w);  // read once
        EXPECT_EQ(errorCount(log), 1u);
    }
    {
        // With no device there is no data folder to look in; the holder still answers with the
        // built-in values and logs one error.
        engine::World w;  // no device
        engine::LogCapture log;
        EXPECT_EQ(frontend::GameSettingsHolder::of(w), GameSettings{});
        EXPECT_EQ(errorCount(log), 1u);
    }
}

}  // namespace
