/*
 * Takes a list of items from the manager to an XML file and to on-screen labels, inside a
 * temporary folder. A step of the world makes XMLManager write its list under the device's data
 * folder and makes the display copy entries into its elements by position; other tests call save,
 * load and display directly. The failure tests break the folder, the write call, the text or the
 * file, then check what survives and what is logged. The fixture owns the device and hands the
 * world a plain pointer, so a replaced device must be set again.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "engine/core/device.h"
#include "engine/core/file_io.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/graphic.h"
#include "game/progress/DisplayIteminSliderUI.h"
#include "game/progress/SliderItem.h"
#include "game/progress/XMLManager.h"
#include "game/progress/slider_data_xml.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

ItemEntry item(std::optional<std::string> name, std::string description, int number) {
    ItemEntry e;
    e.itemName = std::move(name);
    e.iteDiscription = std::move(description);
    e.itemNumber = number;
    return e;
}

// Binary mode keeps the bytes as they are on disk, so two files can be compared exactly. A file
// that cannot be opened gives an empty string.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class SliderDataTest : public ::testing::Test {
protected:
    SliderDataTest() {
        device = std::make_unique<engine::RecordingDevice>((root / "install").string(), (root / "data").string());
        // Only the data folder is made. The install folder stays absent, so a test can tell from
        // its existence whether something was written there.
        fs::create_directories(root / "data");
        w.setDevice(device.get());
    }
    // Puts the real file calls back even when a test ends early, so replaced calls cannot leak
    // into the next test.
    ~SliderDataTest() override { engine::setFileSystemCalls(nullptr); }

    fs::path file() const { return root / "data/StreamingAssets/Xml/SliderData.xml"; }

    XMLManager& addManager(std::vector<ItemEntry> items) {
        engine::BuildScope scope(w);
        XMLManager& m = w.createObject("XMLManager").add<XMLManager>();
        m.itemDB.items = std::move(items);
        return m;
    }

    // A display with `elements` elements, each with its three labels.
    DisplayIteminSliderUI& addDisplay(int elements) {
        engine::BuildScope scope(w);
        engine::Object& o = w.createObject("Slider");
        DisplayIteminSliderUI& d = o.add<DisplayIteminSliderUI>();
        // A new component starts with one empty slot. Without this the first real element would
        // sit at index 1 and every item would be off by one.
        d.sliderElement.clear();
        for (int i = 0; i < elements; ++i) {
            engine::Object& e = w.createObject("Element" + std::to_string(i), &o);
            SliderItem& s = e.add<SliderItem>();
            s.headingTxt = &w.createObject("Heading", &e).add<engine::Text>();
            s.discriptionTxt = &w.createObject("Description", &e).add<engine::Text>();
            s.itemValue = &w.createObject("Value", &e).add<engine::Text>();
            d.sliderElement.push_back(&s);
        }
        return d;
    }

    // Needs a filled slot with all three labels set, as it follows the pointers unchecked. A test
    // that removes a label has to read the others one by one.
    static std::string shown(const DisplayIteminSliderUI& d, std::size_t i) {
        const SliderItem* s = d.sliderElement[i].get();
        return s->headingTxt->text() + "|" + s->discriptionTxt->text() + "|" + s->itemValue->text();
    }

    // Members are built in this order and destroyed in reverse: root needs folder, and the world
    // goes before the device it points to.
    test_support::TempFolder folder{"vr-slider"};
    fs::path root = folder.path();
    std::unique_ptr<engine::RecordingDevice> device;
    engine::World w;
    engine::LogCapture log;
};

// Covers an absent name, an empty description and a negative number, and holds more entries than
// the three elements the displays are given.
const std::vector<ItemEntry> kTips = {item("Flip", "Tap to flip", 1), item("Coins", "Buy runners", 2),
                                      item(std::nullopt, "The wheel", 3), item("Best", "", -5),
                                      item("Last", "Five", 5)};

TEST_F(SliderDataTest, StartWritesTheSceneListUnderThePersistentFolderAndShowsItInOrder) {
    XMLManager& m = addManager(kTips);
    DisplayIteminSliderUI& d = addDisplay(3);
    w.step(0.02f);
    ASSERT_TRUE(fs::is_regular_file(file()));
    // Compares with a fresh serialization of the same list, so this pins where and when the bytes
    // are written, not the XML layout itself.
    EXPECT_EQ(slurp(file()), progress::writeSliderXml(m.itemDB).bytes);
    EXPECT_EQ(*m.itemDB.items, kTips);
    EXPECT_FALSE(fs::exists(root / "install"));
    // Three elements, five items: the first three show, the rest are left out.
    EXPECT_EQ(shown(d, 0), "Flip|Tap to flip|1");
    EXPECT_EQ(shown(d, 1), "Coins|Buy runners|2");
    // The third item has no name, which shows as an empty heading.
    EXPECT_EQ(shown(d, 2), "|The wheel|3");
    for (const auto& line : log.lines()) EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
}

TEST_F(SliderDataTest, TheFirstManagerStaysTheInstanceWhileItLives) {
    XMLManager& first = addManager({});
    addManager({});
    EXPECT_EQ(XMLManager::instance.get(), &first);
    first.object().destroy();
    w.step(0.02f);
    // The second manager is still alive but does not take over: the instance becomes null once the
    // first is gone.
    EXPECT_EQ(XMLManager::instance.get(), nullptr);
}

TEST_F(SliderDataTest, AnUnwritableFolderLogsAndKeepsTheList) {
    // The persistent "folder" is a file, so no folder can be made in it.
    device = std::make_unique<engine::RecordingDevice>("", (root / "plain").string());
    std::ofstream(root / "plain") << "x";
    // The assignment above freed the old device, so the world needs the new pointer before
    // anything steps.
    w.setDevice(device.get());
    XMLManager& m = addManager(kTips);
    w.step(0.02f);
    EXPECT_EQ(*m.itemDB.items, kTips);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, engine::LogLevel::Error);
    // A match found by rfind at position 0 means the line starts with this text. The system's own
    // reason follows the colon and is left open.
    EXPECT_EQ(
        log.lines()[0].text.rfind(
            "Slider data not written to " + (root / "plain").string() + "/StreamingAssets/Xml/SliderData.xml: ", 0),
        0u)
        << log.lines()[0].text;
}

// A rewrite that fails half-way leaves the previous file whole.
TEST_F(SliderDataTest, AFailedRewriteKeepsThePreviousFile) {
    XMLManager& m = addManager(kTips);
    ASSERT_TRUE(m.SaveDataToXmlFile());
    const std::string before = slurp(file());
    // Static, because only its address is handed over. The copy keeps the real calls and replaces
    // write alone, so the failure comes after the file steps that precede writing.
    static const engine::FileSystemCalls failingWrites = [] {
        engine::FileSystemCalls c = engine::systemFileCalls();
        c.write = [](int, const void*, size_t) -> ssize_t {
            errno = ENOSPC;
            return -1;
        };
        return c;
    }();
    engine::setFileSystemCalls(&failingWrites);
    // Makes the new content differ from the old, otherwise equal bytes afterwards would prove
    // nothing.
    m.itemDB.items->pop_back();
    EXPECT_FALSE(m.SaveDataToXmlFile());
    engine::setFileSystemCalls(nullptr);
    EXPECT_EQ(slurp(file()), before);
    // One entry means that the failed attempt left no partial file beside the good one.
    EXPECT_EQ(std::distance(fs::directory_iterator(file().parent_path()), fs::directory_iterator{}), 1);
    EXPECT_TRUE(log.hasError("Slider data not written to " + file().string() + ": write: No space left on device"));
}

TEST_F(SliderDataTest, TextXmlCannotHoldIsRefusedBeforeAnythingIsWritten) {
    // The bell character is a control character that XML 1.0 does not allow. The entry is the
    // second in the list, and the message counts from 0, hence item 1.
    XMLManager& m = addManager({item("ok", "fine", 1), item("bell\a", "fine", 2)});
    w.step(0.02f);
    // Even the folder is absent, so the text is checked before any folder is made.
    EXPECT_FALSE(fs::exists(file().parent_path()));
    EXPECT_TRUE(
        log.hasError("Slider data not written to " + file().string() + ": item 1's name is text XML cannot hold"));
    EXPECT_EQ(m.itemDB.items->size(), 2u);
}

TEST_F(SliderDataTest, AFileThatDoesNotReadKeepsTheList) {
    XMLManager& m = addManager(kTips);
    ASSERT_TRUE(m.SaveDataToXmlFile());
    const std::string path = file().string();
    const std::string whole = slurp(file());
    struct Case {
        const char* what;
        std::function<void()> plant;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"wrong root", [&] { std::ofstream(file()) << "<items />"; }, "its root element is items, not ItemDataBase"},
        {"truncated", [&] { std::ofstream(file(), std::ios::binary) << whole.substr(0, whole.size() / 2); },
         "it is not well-formed XML"},
        {"a FIFO", [&] { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }, "not a regular file"},
        {"a link to a good document",
         [&] {
             // The target is a complete, good document, so the refusal can only come from the link
             // itself.
             std::ofstream(root / "elsewhere.xml", std::ios::binary) << whole;
             fs::create_symlink(root / "elsewhere.xml", file());
         },
         "not a regular file"},
        {"missing", [] {}, "No such file or directory"},
    };
    for (const Case& c : cases) {
        // Clears what the previous case planted: mkfifo and create_symlink both fail on a name
        // already taken. Removing a link leaves its target alone.
        fs::remove(file());
        c.plant();
        // Each case expects exactly one line, so earlier ones must go first.
        engine::Log::clearCaptured();
        EXPECT_FALSE(m.LoadDataFromXmlFile()) << c.what;
        EXPECT_EQ(*m.itemDB.items, kTips) << c.what;
        ASSERT_EQ(log.lines().size(), 1u) << c.what;
        EXPECT_EQ(log.lines()[0].level, engine::LogLevel::Error) << c.what;
        const std::string head = "Slider data not read from " + path + ": ";
        EXPECT_EQ(log.lines()[0].text.rfind(head + c.reason, 0), 0u) << c.what << ": " << log.lines()[0].text;
    }
}

TEST_F(SliderDataTest, TheDisplaySkipsWhatIsMissing) {
    // No manager at all.
    DisplayIteminSliderUI& alone = addDisplay(2);
    alone.DisplayData();
    EXPECT_TRUE(log.hasError("No slider data to show: there is no XMLManager"));
    EXPECT_EQ(shown(alone, 0), "||");

    // An empty slot between two elements, and a missing label.
    addManager(kTips);
    DisplayIteminSliderUI& d = addDisplay(3);
    d.sliderElement[1] = nullptr;
    d.sliderElement[2]->discriptionTxt = nullptr;
    d.DisplayData();
    // Elements and items share one index. The gap swallows item 1 instead of pushing it on, so
    // element 2 still gets item 2, whose number is 3.
    EXPECT_TRUE(log.hasError("Slider element 1 is missing; item 1 is not shown"));
    EXPECT_EQ(shown(d, 0), "Flip|Tap to flip|1");
    EXPECT_EQ(d.sliderElement[2]->headingTxt->text(), "");
    EXPECT_EQ(d.sliderElement[2]->itemValue->text(), "3");

    // A new component has one empty slot.
    EXPECT_EQ(DisplayIteminSliderUI().sliderElement.size(), 1u);
}

}  // namespace
