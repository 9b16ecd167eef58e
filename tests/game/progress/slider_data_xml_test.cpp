/*
 * Checks the slider text document in both directions: item lists are written to XML bytes, and
 * bytes are read back to lists or refused with an exact message. Written output is compared byte
 * for byte and then read back, which ties the two functions together. A table of broken documents
 * fixes the wording of the refusals, so changing a message in the reader means changing it here
 * too. The last test runs the seed files through the fuzz target and checks which of them the
 * reader accepts.
 */
#include "game/progress/slider_data_xml.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

// The fuzz target itself, replayed over its seed corpus below.
#include "fuzz/slider_xml_reader.cpp"

namespace {

using progress::readSliderXml;
using progress::writeSliderXml;

const std::string kBom = "\xEF\xBB\xBF";
// The root's start tag is left open here, so tests append the items and the closing tag. The
// absent-list test spells out its own header because its root closes itself.
const std::string kHead = kBom +
                          "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                          "<ItemDataBase xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                          "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\n";

// A nullopt text and an empty one are different values: the first writes no element, the second
// writes an empty element such as <iteDiscription />.
ItemEntry entry(std::optional<std::string> name, std::optional<std::string> description, std::int32_t number) {
    ItemEntry e;
    e.itemName = std::move(name);
    e.iteDiscription = std::move(description);
    e.itemNumber = number;
    return e;
}

// The list is present even when the vector is empty; an absent list needs items.reset().
ItemDataBase list(std::vector<ItemEntry> items) {
    ItemDataBase db;
    db.items = std::move(items);
    return db;
}

TEST(SliderXml, TwoItemsWriteTheDocumentByteForByte) {
    // The second item has no name, an empty description and a negative number.
    const auto written = writeSliderXml(list({entry("Flip", "Tap to flip", 1), entry(std::nullopt, "", -5)}));
    ASSERT_TRUE(written.ok()) << written.error;
    EXPECT_EQ(written.bytes, kHead +
                                 "  <items>\n"
                                 "    <ItemEntry>\n"
                                 "      <itemName>Flip</itemName>\n"
                                 "      <iteDiscription>Tap to flip</iteDiscription>\n"
                                 "      <itemNumber>1</itemNumber>\n"
                                 "    </ItemEntry>\n"
                                 "    <ItemEntry>\n"
                                 "      <iteDiscription />\n"
                                 "      <itemNumber>-5</itemNumber>\n"
                                 "    </ItemEntry>\n"
                                 "  </items>\n"
                                 "</ItemDataBase>\n");
}

// A default ItemDataBase holds an empty list and writes <items />, while a reset one writes no
// items element and closes the root itself. Merging the two cases would lose that difference on
// reading back.
TEST(SliderXml, EmptyAndAbsentListsAreToldApart) {
    EXPECT_EQ(writeSliderXml(ItemDataBase{}).bytes, kHead + "  <items />\n</ItemDataBase>\n");
    ItemDataBase none;
    none.items.reset();
    const std::string absent = writeSliderXml(none).bytes;
    EXPECT_EQ(absent, kBom +
                          "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                          "<ItemDataBase xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                          "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" />\n");
    // The optional data is compared directly with a value, so a failed read, which leaves it
    // empty, fails the check too.
    EXPECT_EQ(readSliderXml(absent).data, none);
    EXPECT_EQ(readSliderXml(writeSliderXml(ItemDataBase{}).bytes).data, ItemDataBase{});
}

TEST(SliderXml, EveryTextAndNumberReadsBackAsWritten) {
    // The texts are ones that XML handling easily alters. A parser turns a raw carriage return
    // into a line feed, so "\r\n" survives only if the writer escapes it. Blank text must not be
    // trimmed, and "]]>" and "&amp;" must come back as those very characters. INT_MIN and INT_MAX
    // are the ends of the number's range.
    const ItemDataBase db = list({
        entry("Flip", "Tap to flip", 1),
        entry(std::nullopt, std::nullopt, 0),
        entry("", "", -5),
        entry("  ", "\n", INT_MIN),
        entry("a & b < c > d \"e\" 'f'", "line\r\nnext\rlast\ttab", INT_MAX),
        entry("Münze 🪙 コイン", "]]> <![CDATA[ &amp;", 42),
    });
    const auto written = writeSliderXml(db);
    ASSERT_TRUE(written.ok()) << written.error;
    const auto read = readSliderXml(written.bytes);
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(*read.data, db);
}

TEST(SliderXml, TextXmlCannotHoldIsRefusedOnWrite) {
    // In order: a control character, a NUL (the length 4 keeps it in the string), a lead byte with
    // nothing after it, an encoded surrogate, U+FFFF, which is valid UTF-8 but not an XML
    // character, and an overlong form of "/".
    for (const std::string& bad : {std::string("a\x01z"), std::string("nul\0", 4), std::string("\xC3"),
                                   std::string("\xED\xA0\x80"), std::string("\xEF\xBF\xBF"), std::string("\xC0\xAF")}) {
        // The bad text sits in the second entry and the message says item 1, so items are counted
        // from 0. The bytes must stay empty, so a refused write leaves no partial document.
        const auto name = writeSliderXml(list({entry("ok", "ok", 1), entry(bad, "ok", 2)}));
        EXPECT_EQ(name.error, "item 1's name is text XML cannot hold");
        EXPECT_TRUE(name.bytes.empty());
        EXPECT_EQ(writeSliderXml(list({entry("ok", bad, 1)})).error, "item 0's description is text XML cannot hold");
    }
}

// Readers of other tools' documents: what is accepted beyond our own layout.
TEST(SliderXml, ReaderTakesFieldsInAnyOrderCommentsEntitiesAndNoDeclaration) {
    // The name mixes a plain A, &#x42; for B, &#67; for C and &amp;, which gives "ABC&". The
    // blanks around 7 are dropped, and the CDATA content arrives as plain text, angle brackets
    // included.
    const auto read = readSliderXml(
        "<ItemDataBase><!-- tips --><items>\n"
        " <ItemEntry><itemNumber> 7 </itemNumber><itemName>A&#x42;&#67;&amp;</itemName>"
        "<iteDiscription><![CDATA[<raw>]]></iteDiscription></ItemEntry>\n"
        "</items></ItemDataBase>");
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(*read.data, list({entry("ABC&", "<raw>", 7)}));
}

// One refused document: what labels the row in a failure message, and error must match the
// reader's text in full.
struct Reject {
    const char* what;
    std::string document;
    std::string error;
};

// The number goes in unescaped, so "&#1;" reaches the reader as a character reference and not as
// five characters of text.
std::string itemWith(const std::string& number) {
    return "<ItemDataBase><items><ItemEntry><itemNumber>" + number + "</itemNumber></ItemEntry></items></ItemDataBase>";
}

TEST(SliderXml, ReaderRefusesWhatIsNotTheDocument) {
    // Cutting 20 bytes removes the closing root tag and the end of </items>, leaving "</ite". Byte
    // 453 is where that cut name starts, counting the three bytes of the mark, so a change to the
    // layout or to these two entries moves the number.
    const std::string good = writeSliderXml(list({entry("Flip", "Tap", 1), entry("Coins", "Buy", 2)})).bytes;
    const std::vector<Reject> table = {
        {"empty", "", "it has no root element"},
        {"only a byte-order mark", kBom, "it has no root element"},
        {"truncated", good.substr(0, good.size() - 20),
         "it is not well-formed XML (Start-end tags mismatch at byte 453)"},
        {"unclosed tag", "<ItemDataBase", "it is not well-formed XML (Error parsing start element tag at byte 12)"},
        {"entity declared", "<!DOCTYPE ItemDataBase [<!ENTITY x \"y\">]><ItemDataBase />",
         "it has a document type declaration"},
        {"undefined entity",
         "<ItemDataBase><items><ItemEntry><itemName>&x;</itemName></ItemEntry></items></ItemDataBase>",
         "itemName holds an unknown entity"},
        {"reference to a control character", itemWith("&#1;"), "itemNumber holds an unknown entity"},
        {"two roots", "<ItemDataBase /><ItemDataBase />", "it has more than one root element"},
        {"text beside the root", "<ItemDataBase />x", "it has text outside the root element"},
        {"wrong root", "<items><ItemEntry /></items>", "its root element is items, not ItemDataBase"},
        {"root in another case", "<itemdatabase />", "its root element is itemdatabase, not ItemDataBase"},
        {"declaration not first", " <?xml version=\"1.0\"?><ItemDataBase />",
         "its XML declaration is misplaced or not version 1.0"},
        {"other encoding", "<?xml version=\"1.0\" encoding=\"utf-16\"?><ItemDataBase />",
         "it declares the encoding utf-16, not utf-8"},
        {"number with letters", itemWith("12abc"), "itemNumber \"12abc\" is not a 32-bit whole number"},
        {"number past 32 bits", itemWith("99999999999"), "itemNumber \"99999999999\" is not a 32-bit whole number"},
        {"number below 32 bits", itemWith("-2147483649"), "itemNumber \"-2147483649\" is not a 32-bit whole number"},
        {"hexadecimal number", itemWith("0x10"), "itemNumber \"0x10\" is not a 32-bit whole number"},
        {"empty number", itemWith(""), "itemNumber \"\" is not a 32-bit whole number"},
        {"no number", "<ItemDataBase><items><ItemEntry><itemName>a</itemName></ItemEntry></items></ItemDataBase>",
         "an ItemEntry has no itemNumber"},
        {"field twice", "<ItemDataBase><items><ItemEntry><itemName /><itemName /></ItemEntry></items></ItemDataBase>",
         "itemName appears twice in an ItemEntry"},
        {"items twice", "<ItemDataBase><items /><items /></ItemDataBase>", "items appears twice"},
        {"unknown element", "<ItemDataBase><items><Item /></items></ItemDataBase>", "element Item stands in items"},
        {"element inside a field",
         "<ItemDataBase><items><ItemEntry><itemName><b>x</b></itemName></ItemEntry></items></ItemDataBase>",
         "element b stands in itemName"},
        {"text between entries", "<ItemDataBase><items>x<ItemEntry /></items></ItemDataBase>",
         "text stands directly in items"},
        {"invalid UTF-8",
         "<ItemDataBase><items><ItemEntry><itemName>\xC3\x28</itemName></ItemEntry></items></ItemDataBase>",
         "it is not UTF-8 text that XML can hold"},
        {"UTF-16", std::string("\xFF\xFE<\0I\0/\0>\0", 10), "it is not UTF-8 text that XML can hold"},
        {"raw control character", "<ItemDataBase>\x1B</ItemDataBase>", "it is not UTF-8 text that XML can hold"},
        {"deep nesting",
         "<ItemDataBase><items><ItemEntry><itemName>" +
             [] {
                 // Nested 100000 deep but well-formed, and at 7 bytes a pair about 700000 bytes,
                 // which is below the size limit. The refusal therefore comes from the element
                 // inside itemName, and a reader that recursed once per level would risk running
                 // out of stack here.
                 std::string s;
                 for (int i = 0; i < 100000; ++i) s += "<a>";
                 for (int i = 0; i < 100000; ++i) s += "</a>";
                 return s;
             }() +
             "</itemName></ItemEntry></items></ItemDataBase>",
         "element a stands in itemName"},
        {"oversize", "<ItemDataBase>" + std::string(progress::kMaxSliderXmlBytes, ' ') + "</ItemDataBase>",
         "it is larger than 1048576 bytes"},
    };
    // Messages are compared whole, so a document refused for a different reason than its row
    // intends still fails the test.
    for (const Reject& r : table) {
        const auto read = readSliderXml(r.document);
        EXPECT_FALSE(read.ok()) << r.what;
        EXPECT_EQ(read.error, r.error) << r.what;
    }
}

// Every seed runs through the fuzz target (which traps on a broken round trip); the seeds that are
// documents the reader takes are exactly the expected ones, so the corpus keeps both kinds.
TEST(SliderXml, FuzzSeedsReplay) {
    // Seeds not named here must be refused, so a new seed that the reader accepts has to be added
    // to this set.
    const std::set<std::string> accepted = {"valid.xml", "empty_list.xml", "no_list.xml", "other_order.xml"};
    std::set<std::string> seen;
    // Entries come in no fixed order, so the names are collected in a set and checked after the
    // loop.
    for (const auto& f : std::filesystem::directory_iterator(VR_SOURCE_DIR "/fuzz/slider_seeds")) {
        std::ifstream in(f.path(), std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        const std::string name = f.path().filename().string();
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        EXPECT_EQ(readSliderXml(bytes).ok(), accepted.count(name) == 1) << name;
        seen.insert(name);
    }
    // A nearly empty folder would let the loop pass without testing much, so a minimum number of
    // seeds is required.
    EXPECT_GE(seen.size(), 10u);
    // The loop visits only files that exist, so a deleted or renamed valid seed is noticed here
    // alone.
    for (const auto& name : accepted) EXPECT_EQ(seen.count(name), 1u) << name;
}

}  // namespace
