#pragma once
// A small codec for the [MS-NRBF] binary object format, limited to what a flat record of plain
// values needs: one class object whose members are Int32 or Boolean values or single-dimension
// arrays of them. Six record kinds only: SerializationHeaderRecord, BinaryLibrary,
// ClassWithMembersAndTypes, MemberReference, ArraySinglePrimitive and MessageEnd.
//
// The reader never builds a type named by the stream: the caller names the class and the members it
// wants, and gets plain values back. Every length and identifier is checked against the bytes that
// are there; anything else is an error, never a read out of range.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine::nrbf {

enum class RecordType : std::uint8_t {
    SerializedStreamHeader = 0,
    ClassWithMembersAndTypes = 5,
    MemberReference = 9,
    MessageEnd = 11,
    BinaryLibrary = 12,
    ArraySinglePrimitive = 15,
};

enum class BinaryType : std::uint8_t { Primitive = 0, PrimitiveArray = 7 };

// The PrimitiveTypeEnum values; 4 is unused, and Null and String never describe a member or array.
enum class PrimitiveType : std::uint8_t {
    Boolean = 1,
    Byte = 2,
    Char = 3,
    Decimal = 5,
    Double = 6,
    Int16 = 7,
    Int32 = 8,
    Int64 = 9,
    SByte = 10,
    Single = 11,
    TimeSpan = 12,
    DateTime = 13,
    UInt16 = 14,
    UInt32 = 15,
    UInt64 = 16,
    Null = 17,
    String = 18,
};

// What one member holds. The order is the order of the alternatives in Value and ValueView.
enum class MemberKind { Int32, Boolean, Int32Array, BooleanArray };

// A member value as read (owning) and as written (viewing the caller's data).
using Value = std::variant<std::int32_t, bool, std::vector<std::int32_t>, std::vector<bool>>;
using ValueView = std::variant<std::int32_t, bool, std::span<const std::int32_t>, std::span<const bool>>;

struct MemberValue {
    std::string_view name;
    ValueView value;
};

// One member as a class record declares it.
struct MemberType {
    std::string_view name;
    BinaryType binaryType;
    PrimitiveType primitiveType;
};

MemberType memberTypeOf(const MemberValue& member);

// Appends records to a byte buffer that is kept between streams, so a warm writer allocates nothing.
// The record calls write exactly what they are given (tests build broken streams with them);
// writeObject() lays out a whole valid stream.
class Writer {
public:
    void clear() { out_.clear(); }
    std::span<const std::uint8_t> bytes() const { return out_; }

    void header(std::int32_t rootId, std::int32_t headerId = -1, std::int32_t majorVersion = 1,
                std::int32_t minorVersion = 0);
    void library(std::int32_t libraryId, std::string_view name);
    // The record up to and including its LibraryId; the member values follow it.
    void classWithMembersAndTypes(std::int32_t objectId, std::string_view name, std::span<const MemberType> members,
                                  std::int32_t libraryId);
    void memberReference(std::int32_t idRef);
    void arraySinglePrimitive(std::int32_t objectId, std::span<const std::int32_t> values);
    void arraySinglePrimitive(std::int32_t objectId, std::span<const bool> values);
    void messageEnd();

    // Untyped member values and raw pieces.
    void int32(std::int32_t v);
    void boolean(bool v);
    void byte(std::uint8_t v) { out_.push_back(v); }
    void string(std::string_view text);  // 7-bit variable-length byte count, then the bytes

    // A complete stream of one object: header, library, class record with its values, the arrays it
    // refers to in member order, message end. Ids in the order met: 1 the object, 2 the library,
    // 3 onwards the arrays. Returns the whole buffer.
    std::span<const std::uint8_t> writeObject(std::string_view libraryName, std::string_view className,
                                              std::span<const MemberValue> members);

private:
    std::vector<std::uint8_t> out_;
    std::vector<MemberType> types_;  // scratch for writeObject()
};

enum class Error {
    None,
    TooLarge,            // longer than maxStreamBytes
    Truncated,           // a record, value or string runs past the end
    BadHeader,           // the stream does not start with a header record
    BadVersion,          // header version other than 1.0
    UnknownRecord,       // a record kind outside the six
    OutOfPlaceRecord,    // one of the six where it cannot stand
    BadObjectId,         // object id 0
    DuplicateId,         // an object or library id given twice
    BadLibraryId,        // library id of 0 or less
    UnknownLibrary,      // a class naming a library not seen before it
    BadString,           // string length of more than five bytes, or fifth byte above 0x07
    BadUtf8,             // text that is not UTF-8
    BadMemberCount,      // a negative member count, or more members than asked for
    UnknownMember,       // a member name the caller did not ask for
    DuplicateMember,     // a member named twice
    MissingMember,       // an asked-for member absent
    BadBinaryType,       // BinaryTypeEnum outside 0..7
    BadPrimitiveType,    // PrimitiveTypeEnum outside the valid ones
    UnsupportedType,     // valid, but not a type this reader builds
    TypeMismatch,        // a member declared with another kind than the caller asked for
    BadBoolean,          // a Boolean byte other than 0 or 1
    BadArrayLength,      // negative, or longer than the bytes left
    DanglingReference,   // a member reference to an id that no record has
    WrongReferenceKind,  // a member reference to a record of the wrong kind or element type
    UnreferencedObject,  // a library or array that nothing refers to
    NoRoot,              // no class record with the header's root id
    WrongClass,          // the root class is not the one asked for
    NoMessageEnd,        // the stream ends without a MessageEnd record
    TrailingBytes,       // bytes after MessageEnd
};

std::string_view describe(Error e);

struct MemberSpec {
    std::string_view name;
    MemberKind kind;
};

struct Object {
    std::string libraryName;
    std::string className;
    std::vector<Value> members;  // one per asked-for member, in the order asked, of its kind
};

struct ReadResult {
    Error error = Error::None;
    std::size_t offset = 0;  // where the error was found
    Object object;           // filled when error is None
    bool ok() const { return error == Error::None; }
};

inline constexpr std::size_t kMaxStreamBytes = 64 * 1024;

// Reads one stream whose root is an object of class `className` holding exactly `members` (matched
// by name, in any order). Array lengths come from their records. Inputs longer than maxStreamBytes
// are refused before anything is read.
ReadResult read(std::span<const std::uint8_t> stream, std::string_view className, std::span<const MemberSpec> members,
                std::size_t maxStreamBytes = kMaxStreamBytes);

}  // namespace engine::nrbf
