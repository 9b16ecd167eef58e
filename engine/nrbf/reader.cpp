/*
 * Decodes one byte stream into plain values in a single forward pass. read() builds a Parser, and
 * its parse() loop picks a handler by the first byte of each record until the message end. All
 * handlers share the cursor pos_, the list of ids in entries_ and the array members still waiting
 * in references_. An array may stand before or after the class that refers to it, so resolve()
 * joins the two only at the end. The first failure stores its error and offset and returns false
 * up through the calls, and the half-built object is left out of the result.
 */
#include <algorithm>

#include "engine/nrbf/nrbf.h"

namespace engine::nrbf {

std::string_view describe(Error e) {
    switch (e) {
        case Error::None:
            return "no error";
        case Error::TooLarge:
            return "stream too large";
        case Error::Truncated:
            return "stream ends inside a record";
        case Error::BadHeader:
            return "no serialization header";
        case Error::BadVersion:
            return "header version is not 1.0";
        case Error::UnknownRecord:
            return "unknown record kind";
        case Error::OutOfPlaceRecord:
            return "record kind out of place";
        case Error::BadObjectId:
            return "object id 0";
        case Error::DuplicateId:
            return "id used twice";
        case Error::BadLibraryId:
            return "library id of 0 or less";
        case Error::UnknownLibrary:
            return "class names a library not seen before it";
        case Error::BadString:
            return "string length prefix longer than five bytes or above 31 bits";
        case Error::BadUtf8:
            return "text is not UTF-8";
        case Error::BadMemberCount:
            return "member count negative or above the members asked for";
        case Error::UnknownMember:
            return "member not asked for";
        case Error::DuplicateMember:
            return "member named twice";
        case Error::MissingMember:
            return "asked-for member missing";
        case Error::BadBinaryType:
            return "binary type out of range";
        case Error::BadPrimitiveType:
            return "primitive type out of range";
        case Error::UnsupportedType:
            return "primitive type not read by this codec";
        case Error::TypeMismatch:
            return "member of another type than asked for";
        case Error::BadBoolean:
            return "boolean byte other than 0 or 1";
        case Error::BadArrayLength:
            return "array length negative or past the end";
        case Error::DanglingReference:
            return "member reference to no record";
        case Error::WrongReferenceKind:
            return "member reference to a record of the wrong kind";
        case Error::UnreferencedObject:
            return "record that nothing refers to";
        case Error::NoRoot:
            return "root is not a class record";
        case Error::WrongClass:
            return "root class is not the one asked for";
        case Error::NoMessageEnd:
            return "no message end";
        case Error::TrailingBytes:
            return "bytes after the message end";
    }
    // Reached only by a value that is no enumerator, since each case above returns.
    return "unknown error";
}

namespace {

// Strict UTF-8 (RFC 3629): no overlong forms, no surrogates, nothing above U+10FFFF.
bool isUtf8(std::string_view s) {
    std::size_t i = 0;
    const std::size_t n = s.size();
    while (i < n) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t len;
        unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            // C0 and C1 are left out because they could only begin overlong forms of ASCII; they
            // end in the rejection below.
            len = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            // E0 80..9F would spell a code point below U+0800 that fits in two bytes, and ED
            // A0..BF would spell a surrogate.
            if (c == 0xE0) lo = 0xA0;
            if (c == 0xED) hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            // F0 80..8F would spell something below U+10000, and F4 90 or more would pass
            // U+10FFFF.
            if (c == 0xF0) lo = 0x90;
            if (c == 0xF4) hi = 0x8F;
        } else {
            return false;
        }
        // Keeps the reads of the following bytes inside the text: a lone E2 82 at the end has 2
        // bytes left where 3 are needed.
        if (n - i < len) return false;
        const auto c1 = static_cast<unsigned char>(s[i + 1]);
        if (c1 < lo || c1 > hi) return false;
        for (std::size_t k = 2; k < len; ++k) {
            const auto ck = static_cast<unsigned char>(s[i + k]);
            if (ck < 0x80 || ck > 0xBF) return false;
        }
        i += len;
    }
    return true;
}

// Valid is wider than supported. A 6 (Double) passes here, then fails as TypeMismatch in a class
// record or as UnsupportedType in an array record.
bool isValidPrimitive(std::uint8_t p) { return p >= 1 && p <= 16 && p != 4; }

// Decides between OutOfPlaceRecord and UnknownRecord when a record cannot be accepted.
bool isOneOfTheSix(std::uint8_t r) {
    switch (static_cast<RecordType>(r)) {
        case RecordType::SerializedStreamHeader:
        case RecordType::ClassWithMembersAndTypes:
        case RecordType::MemberReference:
        case RecordType::MessageEnd:
        case RecordType::BinaryLibrary:
        case RecordType::ArraySinglePrimitive:
            return true;
    }
    return false;
}

bool isArray(MemberKind k) { return k == MemberKind::Int32Array || k == MemberKind::BooleanArray; }

PrimitiveType primitiveOf(MemberKind k) {
    return k == MemberKind::Int32 || k == MemberKind::Int32Array ? PrimitiveType::Int32 : PrimitiveType::Boolean;
}

// Builds the value byte by byte, so neither the host's byte order nor the alignment of p matters.
// The caller must have checked that four bytes are there. Example: 01 02 00 00 gives 1 + 2 * 256 =
// 513, and FF FF FF FF gives -1.
std::int32_t le32(const std::uint8_t* p) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                                     static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24);
}

// One pass over the stream. Records are kept as offsets into the input; values are built only for
// the members asked for, and only after every check has passed.
class Parser {
public:
    // Keeps views only, so the stream, the class name and the member list must outlive the parser.
    Parser(std::span<const std::uint8_t> in, std::string_view className, std::span<const MemberSpec> wanted,
           std::size_t maxBytes)
        : in_(in), className_(className), wanted_(wanted), maxBytes_(maxBytes) {
        arraySpecs_ = static_cast<std::size_t>(
            std::count_if(wanted.begin(), wanted.end(), [](const MemberSpec& s) { return isArray(s.kind); }));
    }

    // Good for one call per parser: the parsing state is not reset and object_ is moved out.
    ReadResult run() {
        ReadResult r;
        if (parse()) {
            r.object = std::move(object_);
        } else {
            r.error = error_;
            r.offset = errorAt_;
        }
        return r;
    }

private:
    enum class Kind { Library, Class, Array };
    // One record that owns an id. An array is remembered by the offset of its first element and
    // its length, so nothing is copied until resolve(); the library name is a view into the input.
    struct Entry {
        std::int32_t id;
        Kind kind;
        PrimitiveType element = PrimitiveType::Boolean;  // arrays
        std::size_t at = 0;                              // arrays: first element
        std::int32_t length = 0;                         // arrays
        std::string_view name;                           // libraries
        bool referenced = false;
    };
    // An array member waiting for its array; at is the start of the reference record, reported
    // when the id leads nowhere or to the wrong kind.
    struct Reference {
        std::size_t member;  // index into wanted_
        std::int32_t idRef;
        std::size_t at;
    };

    // Returns false so that a caller can record the error and leave in one statement. Callers stop
    // at the first failure, so a later one does not overwrite it.
    bool fail(Error e) { return failAt(e, pos_); }
    bool failAt(Error e, std::size_t at) {
        error_ = e;
        errorAt_ = at;
        return false;
    }
    // Cannot wrap below zero, because pos_ moves forward only after a check that the bytes are
    // there.
    std::size_t left() const { return in_.size() - pos_; }

    bool u8(std::uint8_t& v) {
        if (left() < 1) return fail(Error::Truncated);
        v = in_[pos_++];
        return true;
    }
    // On failure pos_ stays put, so the reported offset is the start of the value that was cut
    // off.
    bool i32(std::int32_t& v) {
        if (left() < 4) return fail(Error::Truncated);
        v = le32(in_.data() + pos_);
        pos_ += 4;
        return true;
    }
    // LengthPrefixedString: at most five 7-bit groups, the fifth holding the top three bits.
    bool str(std::string_view& v) {
        const std::size_t start = pos_;
        std::uint32_t len = 0;
        for (int i = 0;; ++i) {
            std::uint8_t b;
            if (!u8(b)) return false;
            // A fifth byte above 0x07 covers a set continuation bit too, so the loop ends here at
            // the latest and the shift never passes 28. The largest length is 2^31 - 1. Example:
            // AC 02 gives 44 + (2 << 7) = 300.
            if (i == 4 && b > 0x07) return failAt(Error::BadString, start);
            len |= static_cast<std::uint32_t>(b & 0x7F) << (7 * i);
            if (!(b & 0x80)) break;
        }
        // Must come before the view is made, or a long prefix would reach past the input.
        if (len > left()) return fail(Error::Truncated);
        v = std::string_view(reinterpret_cast<const char*>(in_.data() + pos_), len);
        if (!isUtf8(v)) return fail(Error::BadUtf8);
        pos_ += len;
        return true;
    }

    // Libraries, the class and arrays share one id space. The returned pointer holds only until
    // the next push to entries_, which may move the elements.
    Entry* find(std::int32_t id) {
        for (auto& e : entries_)
            if (e.id == id) return &e;
        return nullptr;
    }
    // Only checks the id; the handler adds the entry once its record has been read.
    bool newId(std::int32_t id, std::size_t at) {
        if (find(id)) return failAt(Error::DuplicateId, at);
        return true;
    }

    bool parse() {
        if (in_.size() > maxBytes_) return failAt(Error::TooLarge, 0);
        std::uint8_t type;
        if (!u8(type)) return false;
        if (type != static_cast<std::uint8_t>(RecordType::SerializedStreamHeader)) return failAt(Error::BadHeader, 0);
        std::int32_t headerId, major, minor;
        if (!i32(rootId_) || !i32(headerId) || !i32(major) || !i32(minor)) return false;
        // Offset 9 is the major version: one byte of record type, then four each for the root id
        // and the header id.
        if (major != 1 || minor != 0) return failAt(Error::BadVersion, 9);

        for (;;) {
            const std::size_t at = pos_;
            // Tells a stream that stops between records from one cut inside a record, and means
            // the read of the type byte below cannot fail.
            if (left() == 0) return fail(Error::NoMessageEnd);
            u8(type);
            switch (type) {
                case static_cast<std::uint8_t>(RecordType::BinaryLibrary):
                    if (!library(at)) return false;
                    break;
                case static_cast<std::uint8_t>(RecordType::ClassWithMembersAndTypes):
                    // The object is flat, so one class record is all a stream may hold.
                    if (haveClass_) return failAt(Error::OutOfPlaceRecord, at);
                    if (!classRecord(at)) return false;
                    break;
                case static_cast<std::uint8_t>(RecordType::ArraySinglePrimitive):
                    if (!array(at)) return false;
                    break;
                case static_cast<std::uint8_t>(RecordType::MessageEnd):
                    if (left() != 0) return fail(Error::TrailingBytes);
                    return resolve();
                default:
                    // A second header ends here, and so does a member reference standing alone,
                    // since references are accepted only among the class's values.
                    return failAt(isOneOfTheSix(type) ? Error::OutOfPlaceRecord : Error::UnknownRecord, at);
            }
        }
    }

    bool library(std::size_t at) {
        std::int32_t id;
        if (!i32(id)) return false;
        // The id starts one byte after the record's type byte, hence at + 1.
        if (id <= 0) return failAt(Error::BadLibraryId, at + 1);
        if (!newId(id, at + 1)) return false;
        std::string_view name;
        if (!str(name)) return false;
        // Only the root class names a library, so a second one, or one after the class, is dead weight.
        if (haveClass_ || haveLibrary_) return failAt(Error::UnreferencedObject, at);
        haveLibrary_ = true;
        entries_.push_back({id, Kind::Library, PrimitiveType::Boolean, 0, 0, name});
        return true;
    }

    // Reads the parts in stream order: id, class name, member count, all names, all binary types,
    // all primitive types, library id, then the values. The library must already have been read.
    bool classRecord(std::size_t at) {
        std::int32_t id;
        if (!i32(id)) return false;
        if (id == 0) return failAt(Error::BadObjectId, at + 1);
        if (!newId(id, at + 1)) return false;
        if (id != rootId_) return failAt(Error::NoRoot, at + 1);
        std::string_view name;
        if (!str(name)) return false;
        // The name's length prefix follows the type byte and the four-byte id.
        if (name != className_) return failAt(Error::WrongClass, at + 5);

        std::int32_t count;
        const std::size_t countAt = pos_;
        if (!i32(count)) return false;
        // Bounds the count before anything is sized by it, so a huge count in a short stream costs
        // no memory.
        if (count < 0 || static_cast<std::size_t>(count) > wanted_.size())
            return failAt(Error::BadMemberCount, countAt);
        const auto n = static_cast<std::size_t>(count);

        // order_[i]: which asked-for member the stream's i-th member is.
        order_.assign(n, 0);
        std::vector<bool> given(wanted_.size(), false);
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t nameAt = pos_;
            std::string_view member;
            if (!str(member)) return false;
            // The asked-for names must differ from one another: the search stops at the first
            // match, so a second entry of the same name could never be filled.
            const auto it =
                std::find_if(wanted_.begin(), wanted_.end(), [&](const MemberSpec& s) { return s.name == member; });
            if (it == wanted_.end()) return failAt(Error::UnknownMember, nameAt);
            const auto j = static_cast<std::size_t>(it - wanted_.begin());
            if (given[j]) return failAt(Error::DuplicateMember, nameAt);
            given[j] = true;
            order_[i] = j;
        }
        // The n names are distinct and all asked for, so an equal count proves that none is
        // missing.
        if (n < wanted_.size()) return fail(Error::MissingMember);

        // The types come as two lists, not as pairs: an Int32 and a Boolean array are stored as 00
        // 07, then 08 01. Both accepted binary types carry one primitive byte, so the second loop
        // reads exactly n bytes.
        for (std::size_t i = 0; i < n; ++i) {
            std::uint8_t b;
            if (!u8(b)) return false;
            if (b > 7) return failAt(Error::BadBinaryType, pos_ - 1);
            if (b != static_cast<std::uint8_t>(BinaryType::Primitive) &&
                b != static_cast<std::uint8_t>(BinaryType::PrimitiveArray))
                return failAt(Error::UnsupportedType, pos_ - 1);
            // Goes through order_ because the stream may name members in another order: asked for
            // a, b and given b, a, order_ is 1, 0.
            const auto expected = isArray(wanted_[order_[i]].kind) ? BinaryType::PrimitiveArray : BinaryType::Primitive;
            if (b != static_cast<std::uint8_t>(expected)) return failAt(Error::TypeMismatch, pos_ - 1);
        }
        for (std::size_t i = 0; i < n; ++i) {
            std::uint8_t p;
            if (!u8(p)) return false;
            if (!isValidPrimitive(p)) return failAt(Error::BadPrimitiveType, pos_ - 1);
            if (p != static_cast<std::uint8_t>(primitiveOf(wanted_[order_[i]].kind)))
                return failAt(Error::TypeMismatch, pos_ - 1);
        }
        std::int32_t libraryId;
        if (!i32(libraryId)) return false;
        Entry* lib = find(libraryId);
        // An id that belongs to an earlier array is refused as well.
        if (!lib || lib->kind != Kind::Library) return failAt(Error::UnknownLibrary, pos_ - 4);
        lib->referenced = true;

        object_.libraryName = std::string(lib->name);
        object_.className = std::string(name);
        object_.members.clear();
        // Gives each slot its right alternative in the order asked. Array slots stay empty vectors
        // until resolve() fills them.
        for (const auto& s : wanted_) {
            switch (s.kind) {
                case MemberKind::Int32:
                    object_.members.emplace_back(std::in_place_index<0>, 0);
                    break;
                case MemberKind::Boolean:
                    object_.members.emplace_back(std::in_place_index<1>, false);
                    break;
                case MemberKind::Int32Array:
                    object_.members.emplace_back(std::in_place_index<2>);
                    break;
                case MemberKind::BooleanArray:
                    object_.members.emplace_back(std::in_place_index<3>);
                    break;
            }
        }
        // Values arrive in the stream's order, but each goes into the slot of the order asked.
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t j = order_[i];
            const std::size_t valueAt = pos_;
            switch (wanted_[j].kind) {
                case MemberKind::Int32: {
                    std::int32_t v;
                    if (!i32(v)) return false;
                    object_.members[j] = v;
                    break;
                }
                case MemberKind::Boolean: {
                    std::uint8_t v;
                    if (!u8(v)) return false;
                    if (v > 1) return failAt(Error::BadBoolean, valueAt);
                    object_.members[j] = v == 1;
                    break;
                }
                case MemberKind::Int32Array:
                case MemberKind::BooleanArray: {
                    std::uint8_t r;
                    if (!u8(r)) return false;
                    // An array member holds only a reference here; the elements stand in a record
                    // of their own.
                    if (r != static_cast<std::uint8_t>(RecordType::MemberReference))
                        return failAt(isOneOfTheSix(r) ? Error::OutOfPlaceRecord : Error::UnknownRecord, valueAt);
                    std::int32_t idRef;
                    if (!i32(idRef)) return false;
                    // The array may not have been read yet, so the id is not looked up here.
                    references_.push_back({j, idRef, valueAt});
                    break;
                }
            }
        }
        // This push may move the entries and leave lib dangling, so lib must not be used after it.
        entries_.push_back({id, Kind::Class});
        haveClass_ = true;
        return true;
    }

    bool array(std::size_t at) {
        std::int32_t id, length;
        if (!i32(id)) return false;
        if (id == 0) return failAt(Error::BadObjectId, at + 1);
        if (!newId(id, at + 1)) return false;
        if (!i32(length)) return false;
        if (length < 0) return failAt(Error::BadArrayLength, at + 5);
        std::uint8_t p;
        if (!u8(p)) return false;
        if (!isValidPrimitive(p)) return failAt(Error::BadPrimitiveType, pos_ - 1);
        if (p != static_cast<std::uint8_t>(PrimitiveType::Int32) &&
            p != static_cast<std::uint8_t>(PrimitiveType::Boolean))
            return failAt(Error::UnsupportedType, pos_ - 1);
        const auto type = static_cast<PrimitiveType>(p);
        // The product needs 64 bits: a length of 2^30 Int32 values is 2^32 bytes, which 32 bits
        // would turn into 0 and let through the check below.
        const std::uint64_t bytes = static_cast<std::uint64_t>(length) * (type == PrimitiveType::Int32 ? 4 : 1);
        if (bytes > left()) return failAt(Error::BadArrayLength, at + 5);
        if (type == PrimitiveType::Boolean) {
            // Checked while the offset of the bad byte is known; resolve() can then take the bytes
            // as 0 or 1.
            for (std::size_t k = 0; k < bytes; ++k)
                if (in_[pos_ + k] > 1) return failAt(Error::BadBoolean, pos_ + k);
        }
        // With more arrays than array members, at least one could have no reference. This also
        // bounds the size of entries_.
        if (arrays_ == arraySpecs_) return failAt(Error::UnreferencedObject, at);
        ++arrays_;
        entries_.push_back({id, Kind::Array, type, pos_, length});
        pos_ += bytes;
        return true;
    }

    // Runs at the message end, when all ids are known and entries_ no longer grows.
    bool resolve() {
        // Offset 1 is the header's root id, the one that no class record answered.
        if (!haveClass_) return failAt(Error::NoRoot, 1);
        for (const auto& ref : references_) {
            Entry* e = find(ref.idRef);
            if (!e) return failAt(Error::DanglingReference, ref.at);
            // The kind has to be tested too: a class or library entry has Boolean as its default
            // element and would otherwise pass for a Boolean array.
            if (e->kind != Kind::Array || e->element != primitiveOf(wanted_[ref.member].kind))
                return failAt(Error::WrongReferenceKind, ref.at);
            e->referenced = true;
            // The length was checked against the input in array(), so the loops below stay in
            // range; a length of 0 gives an empty vector.
            const std::uint8_t* p = in_.data() + e->at;
            const auto n = static_cast<std::size_t>(e->length);
            if (e->element == PrimitiveType::Int32) {
                // Copies the elements, so two members that refer to one array each get their own.
                std::vector<std::int32_t> values(n);
                for (std::size_t k = 0; k < n; ++k) values[k] = le32(p + 4 * k);
                object_.members[ref.member] = std::move(values);
            } else {
                std::vector<bool> values(n);
                for (std::size_t k = 0; k < n; ++k) values[k] = p[k] == 1;
                object_.members[ref.member] = std::move(values);
            }
        }
        // The count check in array() cannot see this case: with two array members both referring
        // to array 3, an array 4 is within the count but unused.
        for (const auto& e : entries_)
            if (e.kind == Kind::Array && !e.referenced) return failAt(Error::UnreferencedObject, 0);
        return true;
    }

    std::span<const std::uint8_t> in_;
    std::string_view className_;
    std::span<const MemberSpec> wanted_;
    std::size_t maxBytes_;
    std::size_t arraySpecs_ = 0;

    // Offset of the next unread byte, never past the end of in_.
    std::size_t pos_ = 0;
    Error error_ = Error::None;
    std::size_t errorAt_ = 0;

    std::int32_t rootId_ = 0;
    bool haveLibrary_ = false, haveClass_ = false;
    // Arrays accepted so far, never more than arraySpecs_.
    std::size_t arrays_ = 0;
    std::vector<Entry> entries_;
    std::vector<std::size_t> order_;
    std::vector<Reference> references_;
    Object object_;
};

}  // namespace

// The result owns its strings and vectors, so the stream may be released afterwards. An empty
// stream gives Truncated at offset 0.
ReadResult read(std::span<const std::uint8_t> stream, std::string_view className, std::span<const MemberSpec> members,
                std::size_t maxStreamBytes) {
    return Parser(stream, className, members, maxStreamBytes).run();
}

}  // namespace engine::nrbf
