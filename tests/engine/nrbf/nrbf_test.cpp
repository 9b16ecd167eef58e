/*
 * Checks that the NRBF writer and reader agree on one small object with an integer, a boolean and
 * an array of each, and that the reader refuses damaged streams for the expected reason. Parts
 * writes the stream record by record with fields and hooks a test can change, and patched
 * overwrites single bytes of the valid result. Both feed the table of broken streams, which one
 * test builds and reads entry by entry. The byte offsets depend on the exact layout of the valid
 * sample, so its names, values and record order must change together with them. Further tests cut
 * that sample at each length and flip each of its bits.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/nrbf/nrbf.h"

namespace nrbf = engine::nrbf;
using nrbf::BinaryType;
using nrbf::Error;
using nrbf::MemberKind;
using nrbf::PrimitiveType;
using Bytes = std::vector<std::uint8_t>;

namespace {

// The order here fixes the order of the members in a read result, whatever order the stream
// declares. expectSample and the bit flip test rely on it when they index 0 to 3.
const nrbf::MemberSpec kSpecs[] = {
    {"count", MemberKind::Int32},
    {"on", MemberKind::Boolean},
    {"flags", MemberKind::BooleanArray},
    {"prices", MemberKind::Int32Array},
};
// A std::array rather than a std::vector<bool>, whose packed bits cannot be viewed as a span of
// bool.
const std::array<bool, 3> kFlags{true, false, true};
const std::array<std::int32_t, 2> kPrices{5, -7};

nrbf::ReadResult readSample(std::span<const std::uint8_t> bytes) { return nrbf::read(bytes, "Sample", kSpecs); }

// Gives the bytes an owner of their own, so they stay valid when the writer is reused or
// destroyed.
Bytes copy(std::span<const std::uint8_t> s) { return Bytes(s.begin(), s.end()); }

void expectSample(const nrbf::ReadResult& r, std::int32_t count, bool on, std::vector<bool> flags,
                  std::vector<std::int32_t> prices) {
    // A failed ASSERT leaves this helper but not the test that called it. Here it keeps the lines
    // below from indexing members that a failed read leaves empty.
    ASSERT_TRUE(r.ok()) << nrbf::describe(r.error) << " at " << r.offset;
    ASSERT_EQ(r.object.members.size(), 4u);
    EXPECT_EQ(std::get<std::int32_t>(r.object.members[0]), count);
    EXPECT_EQ(std::get<bool>(r.object.members[1]), on);
    EXPECT_EQ(std::get<std::vector<bool>>(r.object.members[2]), flags);
    EXPECT_EQ(std::get<std::vector<std::int32_t>>(r.object.members[3]), prices);
}

// A valid stream of one Sample object, written record by record. Each knob breaks one thing.
struct Parts {
    // Values that agree in a valid stream have separate fields, so a test can make them disagree:
    // rootId with classId, libraryId with classLibraryId, and each array id with its reference.
    std::int32_t rootId = 1, headerId = -1, major = 1, minor = 0;
    std::int32_t libraryId = 2;
    std::string libraryName = "Lib, Version=1.0";
    std::int32_t classId = 1;
    std::string className = "Sample";
    std::vector<nrbf::MemberType> types = {
        {"count", BinaryType::Primitive, PrimitiveType::Int32},
        {"on", BinaryType::Primitive, PrimitiveType::Boolean},
        {"flags", BinaryType::PrimitiveArray, PrimitiveType::Boolean},
        {"prices", BinaryType::PrimitiveArray, PrimitiveType::Int32},
    };
    std::int32_t classLibraryId = 2;
    std::int32_t flagsRef = 3, pricesRef = 4, flagsId = 3, pricesId = 4;
    // The lambda captures this and reads the ids when bytes() runs, so changes made after
    // construction still count. A copied Parts would keep reading the ids of the object it was
    // copied from, so change and use one in place.
    std::function<void(nrbf::Writer&)> values = [this](nrbf::Writer& w) {
        w.int32(42);
        w.boolean(true);
        w.memberReference(flagsRef);
        w.memberReference(pricesRef);
    };
    std::function<void(nrbf::Writer&)> arrays = [this](nrbf::Writer& w) {
        w.arraySinglePrimitive(flagsId, std::span<const bool>(kFlags));
        w.arraySinglePrimitive(pricesId, std::span<const std::int32_t>(kPrices));
    };
    std::function<void(nrbf::Writer&)> beforeClass = [](nrbf::Writer&) {};
    // A replacement has to write the message end itself, unless its absence is what the case
    // tests.
    std::function<void(nrbf::Writer&)> tail = [](nrbf::Writer& w) { w.messageEnd(); };

    Bytes bytes() const {
        nrbf::Writer w;
        w.header(rootId, headerId, major, minor);
        w.library(libraryId, libraryName);
        // The hook sits between the library and the class, so a record written here comes before
        // the references that name it.
        beforeClass(w);
        w.classWithMembersAndTypes(classId, className, types, classLibraryId);
        // Member values have no record of their own. They follow the class record directly, in the
        // order of types, so a test that reorders types must replace this hook as well.
        values(w);
        arrays(w);
        tail(w);
        return copy(w.bytes());
    }
};

Bytes validSample() { return Parts().bytes(); }

TEST(NrbfWriter, WriteObjectLaysOutTheRecordsInOrderAndReadsBack) {
    nrbf::Writer w;
    const nrbf::MemberValue members[] = {
        {"count", std::int32_t{42}},
        {"on", true},
        {"flags", std::span<const bool>(kFlags)},
        {"prices", std::span<const std::int32_t>(kPrices)},
    };
    // Copied because the same writer is used again below.
    const Bytes written = copy(w.writeObject("Lib, Version=1.0", "Sample", members));
    // The same records as the hand-built stream: ids 1 object, 2 library, 3 and 4 the arrays.
    EXPECT_EQ(written, validSample());
    expectSample(readSample(written), 42, true, {true, false, true}, {5, -7});

    // The buffer is reused: a second object replaces the first.
    const nrbf::MemberValue other[] = {
        {"count", std::int32_t{-1}},
        {"on", false},
        {"flags", std::span<const bool>()},
        {"prices", std::span<const std::int32_t>(kPrices)},
    };
    // This stream is 16 bytes shorter than the first: 13 fewer letters in the library name and 3
    // fewer flags. Bytes left over from the first would stand after its message end and be
    // refused.
    const auto r = readSample(w.writeObject("Lib", "Sample", other));
    expectSample(r, -1, false, {}, {5, -7});
    EXPECT_EQ(r.object.libraryName, "Lib");
    EXPECT_EQ(r.object.className, "Sample");
}

TEST(NrbfWriter, LongStringsAndArraysUseMultiByteLengths) {
    // 300 is 2 * 128 + 44. The low seven bits go first with the continuation bit set, 44 + 0x80 =
    // 0xAC, and then comes 2.
    const std::string library(300, 'L');                                           // length prefix 0xAC 0x02
    const std::string text = "Bibliothek \xC3\xBC \xE2\x82\xAC \xF0\x9F\x8E\xB2";  // UTF-8 beyond ASCII
    std::vector<std::int32_t> prices(5000);
    // Mixes signs and sizes: the first 13 values are negative, from -100000 up to -4972, and the
    // largest is 39487081, well within 32 bits.
    for (std::size_t i = 0; i < prices.size(); ++i) prices[i] = static_cast<std::int32_t>(i * 7919) - 100000;
    const std::vector<bool> flagsIn(200, true);
    const std::array<bool, 200> flagArray = [] {
        std::array<bool, 200> a{};
        a.fill(true);
        return a;
    }();
    for (const auto& lib : {library, text}) {
        nrbf::Writer w;
        // Written in another order than kSpecs, yet expectSample still finds count at index 0,
        // because the reader sorts the members by the specs.
        const nrbf::MemberValue members[] = {
            {"prices", std::span<const std::int32_t>(prices)},
            {"count", std::int32_t{7}},
            {"flags", std::span<const bool>(flagArray)},
            {"on", false},
        };
        const auto bytes = w.writeObject(lib, "Sample", members);
        const auto r = readSample(bytes);
        expectSample(r, 7, false, flagsIn, prices);
        EXPECT_EQ(r.object.libraryName, lib);
    }
    // The copy is finished before the temporary writer dies at the end of the statement.
    const Bytes prefix = copy(nrbf::Writer().writeObject(library, "Sample", {}));
    // The header takes 17 bytes, the record kind 1 and the library id 4, so the length prefix
    // starts at byte 22.
    EXPECT_EQ(prefix[22], 0xAC);
    EXPECT_EQ(prefix[23], 0x02);
}

TEST(NrbfReader, AcceptsOtherConsistentIdsAndOrders) {
    Parts p;
    // Both change together, because the root id has to name the class record.
    p.rootId = p.classId = 7;
    p.headerId = 0;
    p.libraryId = p.classLibraryId = 100;
    // A negative id is fine for an array as long as the reference matches. Zero is refused for any
    // object, and a library id must not be negative either.
    p.flagsId = p.flagsRef = -2;
    p.pricesId = p.pricesRef = 50;
    // Members declared in another order; values follow the declared order.
    p.types = {
        {"prices", BinaryType::PrimitiveArray, PrimitiveType::Int32},
        {"on", BinaryType::Primitive, PrimitiveType::Boolean},
        {"count", BinaryType::Primitive, PrimitiveType::Int32},
        {"flags", BinaryType::PrimitiveArray, PrimitiveType::Boolean},
    };
    // Follows the new order of types. The writer puts down what it is told, so a mismatch here
    // would be read as wrong values or a broken stream.
    p.values = [&](nrbf::Writer& w) {
        w.memberReference(p.pricesRef);
        w.boolean(false);
        w.int32(-9);
        w.memberReference(p.flagsRef);
    };
    // Arrays in reverse order, one of them before the class record.
    p.beforeClass = [&](nrbf::Writer& w) {
        w.arraySinglePrimitive(p.pricesId, std::span<const std::int32_t>(kPrices));
    };
    // The default hook would write the prices a second time under id 50, which is a duplicate id.
    // With this one, prices is referenced after its record and flags before its record.
    p.arrays = [&](nrbf::Writer& w) { w.arraySinglePrimitive(p.flagsId, std::span<const bool>(kFlags)); };
    expectSample(readSample(p.bytes()), -9, false, {true, false, true}, {5, -7});
}

// Broken streams: each is rejected for its own reason, never by reading out of range (the sanitizer
// build checks the latter).
struct Broken {
    const char* name;
    // A function rather than finished bytes, so each stream is built while the test traces its
    // name.
    std::function<Bytes()> make;
    Error expected;
};

Bytes withParts(const std::function<void(Parts&)>& change) {
    Parts p;
    change(p);
    return p.bytes();
}

Bytes patched(std::size_t offset, std::uint8_t value) {
    Bytes b = validSample();
    // at() throws for an offset outside the sample, so a wrong constant cannot write past the
    // buffer.
    b.at(offset) = value;
    return b;
}

// Offsets in validSample(): header 17 bytes, library 5 + 17, class record from 39.
constexpr std::size_t kClassAt = 39;
// One byte of record kind, four of id, then a length byte and the six letters of "Sample": 39 + 12
// = 51.
constexpr std::size_t kCountAt = kClassAt + 1 + 4 + 7;          // member count
// Four bytes of count, then each name with its length byte: count 6, on 3, flags 6, prices 7. That
// gives 51 + 26 = 77.
constexpr std::size_t kTypesAt = kCountAt + 4 + 6 + 3 + 6 + 7;  // BinaryTypeEnums
// One type byte for each of the four members: 77 + 4 = 81.
constexpr std::size_t kInfosAt = kTypesAt + 4;                  // AdditionalInfos
// Each member has a primitive type byte here, the arrays for their elements, and the four-byte
// library id follows: 81 + 8 = 89.
constexpr std::size_t kValuesAt = kInfosAt + 4 + 4;             // member values
// The integer takes 4 bytes, the boolean 1 and each reference 5, a kind byte and an id: 89 + 15 =
// 104.
constexpr std::size_t kFlagsAt = kValuesAt + 4 + 1 + 5 + 5;     // flags array record
// An array record starts with 10 bytes: kind 1, id 4, length 4 and element type 1. Three one-byte
// booleans follow: 104 + 13 = 117.
constexpr std::size_t kPricesAt = kFlagsAt + 10 + 3;            // prices array record

// Guards the constants above. If the layout shifts, the patched cases would damage other bytes
// than their names say, and this test points to the cause.
TEST(NrbfReader, OffsetsOfTheSampleStream) {
    const Bytes b = validSample();
    EXPECT_EQ(b[kClassAt], 5);
    EXPECT_EQ(b[kCountAt], 4);
    EXPECT_EQ(b[kTypesAt + 2], 7);
    EXPECT_EQ(b[kInfosAt + 3], 8);
    // Integers are stored low byte first, so 42 shows in the first of its four bytes. For the same
    // reason, patching the last byte of a count or length to 0x80 or more makes it negative.
    EXPECT_EQ(b[kValuesAt], 42);
    EXPECT_EQ(b[kFlagsAt], 15);
    EXPECT_EQ(b[kPricesAt], 15);
    // The last record holds two four-byte integers, and the message end adds one byte: 117 + 10 +
    // 8 + 1 = 136.
    EXPECT_EQ(b.size(), kPricesAt + 10 + 8 + 1);
}

// A stream whose library name has a raw length prefix followed by textBytes letters.
Bytes withString(std::initializer_list<std::uint8_t> lengthPrefix, std::size_t textBytes) {
    nrbf::Writer w;
    w.header(1);
    // The library record is put together by hand, because Writer::library would write a correct
    // length prefix.
    w.byte(12);
    w.int32(2);
    for (auto b : lengthPrefix) w.byte(b);
    for (std::size_t i = 0; i < textBytes; ++i) w.byte('a');
    w.messageEnd();
    return copy(w.bytes());
}

std::vector<Broken> brokenStreams() {
    std::vector<Broken> cases = {
        {"empty", [] { return Bytes{}; }, Error::Truncated},
        {"no header record", [] { return patched(0, 12); }, Error::BadHeader},
        {"major version 2", [] { return withParts([](Parts& p) { p.major = 2; }); }, Error::BadVersion},
        {"minor version 1", [] { return withParts([](Parts& p) { p.minor = 1; }); }, Error::BadVersion},
        {"unknown record kind at top level", [] { return patched(kFlagsAt, 99); }, Error::UnknownRecord},
        {"ObjectNull for an array member", [] { return patched(kValuesAt + 5, 10); }, Error::UnknownRecord},
        {"array record inline as a member value", [] { return patched(kValuesAt + 5, 15); }, Error::OutOfPlaceRecord},
        {"member reference at top level",
         [] {
             return withParts([](Parts& p) {
                 p.tail = [](nrbf::Writer& w) {
                     w.memberReference(3);
                     w.messageEnd();
                 };
             });
         },
         Error::OutOfPlaceRecord},
        {"second header",
         [] {
             return withParts([](Parts& p) {
                 p.tail = [](nrbf::Writer& w) {
                     w.header(1);
                     w.messageEnd();
                 };
             });
         },
         Error::OutOfPlaceRecord},
        {"second class record",
         [] {
             return withParts([](Parts& p) {
                 p.tail = [](nrbf::Writer& w) {
                     // The id is unused and the library known, so what is wrong with this record
                     // is that it is a second class.
                     w.classWithMembersAndTypes(9, "Sample", {}, 2);
                     w.messageEnd();
                 };
             });
         },
         Error::OutOfPlaceRecord},
        {"class object id 0", [] { return withParts([](Parts& p) { p.rootId = p.classId = 0; }); }, Error::BadObjectId},
        {"array object id 0", [] { return withParts([](Parts& p) { p.flagsId = p.flagsRef = 0; }); },
         Error::BadObjectId},
        {"array id equal to the class id", [] { return withParts([](Parts& p) { p.flagsId = p.flagsRef = 1; }); },
         Error::DuplicateId},
        {"two arrays with one id", [] { return withParts([](Parts& p) { p.pricesId = p.flagsId; }); },
         Error::DuplicateId},
        {"array id equal to the library id", [] { return withParts([](Parts& p) { p.pricesId = p.pricesRef = 2; }); },
         Error::DuplicateId},
        {"library id 0", [] { return withParts([](Parts& p) { p.libraryId = p.classLibraryId = 0; }); },
         Error::BadLibraryId},
        {"library id negative", [] { return withParts([](Parts& p) { p.libraryId = p.classLibraryId = -3; }); },
         Error::BadLibraryId},
        {"class names an unseen library", [] { return withParts([](Parts& p) { p.classLibraryId = 9; }); },
         Error::UnknownLibrary},
        {"class names its own id as library", [] { return withParts([](Parts& p) { p.classLibraryId = 1; }); },
         Error::UnknownLibrary},
        {"library only after the class",
         [] {
             return withParts([](Parts& p) {
                 // The class still names library 2, which now appears only in the tail. A
                 // definition after the class does not count.
                 p.libraryId = 30;
                 p.tail = [](nrbf::Writer& w) {
                     w.library(2, "Late");
                     w.messageEnd();
                 };
             });
         },
         Error::UnknownLibrary},
        {"second library",
         [] { return withParts([](Parts& p) { p.beforeClass = [](nrbf::Writer& w) { w.library(8, "X"); }; }); },
         Error::UnreferencedObject},
        {"negative member count", [] { return patched(kCountAt + 3, 0x80); }, Error::BadMemberCount},
        {"a fifth member",
         [] {
             return withParts([](Parts& p) {
                 // The name is unknown too, and no value is written for it, but the count is what
                 // gets reported.
                 p.types.push_back({"extra", BinaryType::Primitive, PrimitiveType::Int32});
             });
         },
         Error::BadMemberCount},
        {"member of another name", [] { return withParts([](Parts& p) { p.types[1].name = "off"; }); },
         Error::UnknownMember},
        {"member named twice", [] { return withParts([](Parts& p) { p.types[1].name = "count"; }); },
         Error::DuplicateMember},
        {"three members", [] { return withParts([](Parts& p) { p.types.pop_back(); }); }, Error::MissingMember},
        {"binary type 8", [] { return patched(kTypesAt, 8); }, Error::BadBinaryType},
        {"binary type Object", [] { return patched(kTypesAt, 2); }, Error::UnsupportedType},
        {"array member declared Primitive", [] { return patched(kTypesAt + 2, 0); }, Error::TypeMismatch},
        {"int member declared PrimitiveArray", [] { return patched(kTypesAt, 7); }, Error::TypeMismatch},
        {"int member declared Boolean", [] { return patched(kInfosAt, 1); }, Error::TypeMismatch},
        {"int member declared Int64", [] { return patched(kInfosAt, 9); }, Error::TypeMismatch},
        {"boolean member value 2", [] { return patched(kValuesAt + 4, 2); }, Error::BadBoolean},
        {"array of Int64", [] { return patched(kFlagsAt + 9, 9); }, Error::UnsupportedType},
        {"array of Null", [] { return patched(kFlagsAt + 9, 17); }, Error::BadPrimitiveType},
        {"boolean array element 2", [] { return patched(kFlagsAt + 11, 2); }, Error::BadBoolean},
        {"array length -1", [] { return patched(kPricesAt + 8, 0xFF); }, Error::BadArrayLength},
        {"array length past the end", [] { return patched(kPricesAt + 5, 3); }, Error::BadArrayLength},
        {"array length 2^31-1",
         [] {
             Bytes b = validSample();
             // The length becomes 0x7FFFFFFF. At four bytes an element that is 8589934588 bytes,
             // more than 32 bits can count.
             b[kPricesAt + 5] = 0xFF, b[kPricesAt + 6] = 0xFF, b[kPricesAt + 7] = 0xFF, b[kPricesAt + 8] = 0x7F;
             return b;
         },
         Error::BadArrayLength},
        {"reference to no record", [] { return withParts([](Parts& p) { p.flagsRef = 99; }); },
         Error::DanglingReference},
        {"reference to id 0", [] { return withParts([](Parts& p) { p.flagsRef = 0; }); }, Error::DanglingReference},
        {"reference to the class", [] { return withParts([](Parts& p) { p.flagsRef = 1; }); },
         Error::WrongReferenceKind},
        {"reference to the library", [] { return withParts([](Parts& p) { p.flagsRef = 2; }); },
         Error::WrongReferenceKind},
        {"reference to an array of the other type", [] { return withParts([](Parts& p) { p.flagsRef = 4; }); },
         Error::WrongReferenceKind},
        {"a third array",
         [] {
             return withParts([](Parts& p) {
                 p.tail = [](nrbf::Writer& w) {
                     // Well formed and with a free id, but no member refers to it.
                     w.arraySinglePrimitive(5, std::span<const bool>(kFlags));
                     w.messageEnd();
                 };
             });
         },
         Error::UnreferencedObject},
        {"root id names an array", [] { return withParts([](Parts& p) { p.rootId = 3; }); }, Error::NoRoot},
        {"no class record",
         [] {
             nrbf::Writer w;
             w.header(1);
             w.library(2, "Lib");
             w.messageEnd();
             return copy(w.bytes());
         },
         Error::NoRoot},
        {"only a header and the end",
         [] {
             nrbf::Writer w;
             w.header(1);
             w.messageEnd();
             return copy(w.bytes());
         },
         Error::NoRoot},
        {"root of another class", [] { return withParts([](Parts& p) { p.className = "Other"; }); }, Error::WrongClass},
        {"class name with a namespace", [] { return withParts([](Parts& p) { p.className = "Game.Sample"; }); },
         Error::WrongClass},
        {"string length prefix of six bytes",
         [] {
             // Each 0x80 adds seven zero bits and asks for another byte. The value would be 0, but
             // a 32-bit length may take at most five bytes.
             return withString({0x80, 0x80, 0x80, 0x80, 0x80, 0x00}, 0);
         },
         Error::BadString},
        {"fifth length byte 0x08",
         [] {
             // The fifth byte is shifted by 28, so 0x08 sets bit 31 and the length no longer fits
             // a positive 32-bit integer.
             return withString({0x80, 0x80, 0x80, 0x80, 0x08}, 0);
         },
         Error::BadString},
        {"string of 2^31-1 bytes",
         [] {
             // Four groups of seven set bits and 0x07 on top give 2^31-1, a legal length. The
             // prefix passes, and the stream then ends too soon.
             return withString({0xFF, 0xFF, 0xFF, 0xFF, 0x07}, 4);
         },
         Error::Truncated},
        {"string running past the end", [] { return withString({20}, 5); }, Error::Truncated},
        {"library name not UTF-8", [] { return withParts([](Parts& p) { p.libraryName = "Lib\xC3\x28"; }); },
         Error::BadUtf8},
        {"overlong UTF-8 in the class name", [] { return withParts([](Parts& p) { p.className = "S\xC0\xAF"; }); },
         Error::BadUtf8},
        {"surrogate in a member name", [] { return withParts([](Parts& p) { p.types[0].name = "c\xED\xA0\x80"; }); },
         Error::BadUtf8},
        {"code point above U+10FFFF", [] { return withParts([](Parts& p) { p.libraryName = "\xF4\x90\x80\x80"; }); },
         Error::BadUtf8},
        {"no message end", [] { return withParts([](Parts& p) { p.tail = [](nrbf::Writer&) {}; }); },
         Error::NoMessageEnd},
        {"a byte after the message end",
         [] {
             Bytes b = validSample();
             b.push_back(0);
             return b;
         },
         Error::TrailingBytes},
        {"far larger than a save",
         [] {
             Bytes b = validSample();
             // The extra zeros also follow a message end, so expecting TooLarge rather than
             // TrailingBytes shows that the size limit takes precedence.
             b.resize(nrbf::kMaxStreamBytes + 1, 0);
             return b;
         },
         Error::TooLarge},
    };
    for (std::uint8_t bad : {0, 4, 17, 18, 19, 255}) {
        // Captured by value, because the function runs long after the loop variable is gone. The
        // patched byte is the primitive type of the member "on".
        cases.push_back({"member primitive type out of range", [bad] { return patched(kInfosAt + 1, bad); },
                         Error::BadPrimitiveType});
        cases.push_back({"array primitive type out of range", [bad] { return patched(kPricesAt + 9, bad); },
                         Error::BadPrimitiveType});
    }
    return cases;
}

TEST(NrbfReader, RejectsEachBrokenStreamForItsReason) {
    for (const auto& c : brokenStreams()) {
        SCOPED_TRACE(c.name);
        const Bytes bytes = c.make();
        const auto r = readSample(bytes);
        EXPECT_EQ(r.error, c.expected) << "got: " << nrbf::describe(r.error) << " at " << r.offset;
        // On failure the offset may equal the size, for an error found at the end, but must not
        // pass it.
        EXPECT_LE(r.offset, bytes.size());
        // A failed read hands back no partly filled object.
        EXPECT_TRUE(r.object.members.empty());
    }
}

TEST(NrbfReader, EveryTruncationFails) {
    const Bytes valid = validSample();
    for (std::size_t n = 0; n < valid.size(); ++n) {
        const auto r = readSample(std::span(valid).first(n));
        SCOPED_TRACE(n);
        // The error depends on where the cut falls. With 0 bytes it is Truncated, and with 135
        // just the message end is gone, giving NoMessageEnd. A cut among the elements of an array
        // can leave a length larger than what remains.
        EXPECT_TRUE(r.error == Error::Truncated || r.error == Error::NoMessageEnd || r.error == Error::BadArrayLength)
            << nrbf::describe(r.error);
    }
}

// A bit flip either breaks the stream or gives another consistent one, which reads back the same
// after being written out again.
TEST(NrbfReader, BitFlipsFailOrReadConsistently) {
    const Bytes valid = validSample();
    int accepted = 0;
    for (std::size_t i = 0; i < valid.size() * 8; ++i) {
        Bytes b = valid;
        // Bit i % 8 of byte i / 8 is flipped. For i = 712 that is the lowest bit of byte 89, which
        // turns the count of 42 into 43, still a valid stream.
        b[i / 8] ^= static_cast<std::uint8_t>(1u << (i % 8));
        const auto r = readSample(b);
        if (!r.ok()) continue;
        ++accepted;
        SCOPED_TRACE(i);
        const auto& m = r.object.members;
        const auto& flags = std::get<std::vector<bool>>(m[2]);
        const auto& prices = std::get<std::vector<std::int32_t>>(m[3]);
        // The flags come back as a std::vector<bool>, which cannot supply a span of bool, so they
        // are unpacked into plain storage. The extra element keeps the buffer from being empty
        // when there are no flags.
        std::unique_ptr<bool[]> raw(new bool[flags.size() + 1]);
        for (std::size_t k = 0; k < flags.size(); ++k) raw[k] = flags[k];
        const nrbf::MemberValue members[] = {
            {"count", std::get<std::int32_t>(m[0])},
            {"on", std::get<bool>(m[1])},
            {"flags", std::span<const bool>(raw.get(), flags.size())},
            {"prices", std::span<const std::int32_t>(prices)},
        };
        nrbf::Writer w;
        const auto again = readSample(w.writeObject(r.object.libraryName, "Sample", members));
        ASSERT_TRUE(again.ok());
        // Members and library name are compared rather than bytes, because writeObject assigns its
        // own ids and order.
        EXPECT_EQ(again.object.members, r.object.members);
        EXPECT_EQ(again.object.libraryName, r.object.libraryName);
    }
    // Flips in the values, the text and the ids that stay consistent are accepted.
    EXPECT_GT(accepted, 0);
}

}  // namespace
