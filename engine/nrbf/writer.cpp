/*
 * Serialises one flat object into a byte buffer as a run of tagged records. writeObject drives it:
 * it clears the buffer, then emits the header, library, class layout, member values, the arrays
 * those values refer to, and the end marker. Each record method writes its type byte first and
 * builds the rest from the small integer, boolean and string writers, so the order of calls is the
 * order of bytes.
 */
#include <type_traits>

#include "engine/nrbf/nrbf.h"

namespace engine::nrbf {

// The index follows the order of the variant's alternatives, while writeObject picks by type, so
// the two must change together. An alternative added at the end would land in the default and be
// labelled a Boolean array.
MemberType memberTypeOf(const MemberValue& member) {
    switch (member.value.index()) {
        case 0:
            return {member.name, BinaryType::Primitive, PrimitiveType::Int32};
        case 1:
            return {member.name, BinaryType::Primitive, PrimitiveType::Boolean};
        case 2:
            return {member.name, BinaryType::PrimitiveArray, PrimitiveType::Int32};
        default:
            return {member.name, BinaryType::PrimitiveArray, PrimitiveType::Boolean};
    }
}

void Writer::int32(std::int32_t v) {
    // Shifting an unsigned copy puts the low byte first on any host: -2 becomes FE FF FF FF.
    const auto u = static_cast<std::uint32_t>(v);
    out_.push_back(static_cast<std::uint8_t>(u));
    out_.push_back(static_cast<std::uint8_t>(u >> 8));
    out_.push_back(static_cast<std::uint8_t>(u >> 16));
    out_.push_back(static_cast<std::uint8_t>(u >> 24));
}

void Writer::boolean(bool v) { out_.push_back(v ? 1 : 0); }

void Writer::string(std::string_view text) {
    auto n = static_cast<std::uint32_t>(text.size());
    while (n >= 0x80) {
        // Seven bits go out at a time, lowest first, and a set top bit means more follow: 300
        // gives AC 02. The length counts bytes, not characters; empty text is a single 0.
        out_.push_back(static_cast<std::uint8_t>(n | 0x80));
        n >>= 7;
    }
    out_.push_back(static_cast<std::uint8_t>(n));
    out_.insert(out_.end(), text.begin(), text.end());
}

void Writer::header(std::int32_t rootId, std::int32_t headerId, std::int32_t majorVersion, std::int32_t minorVersion) {
    byte(static_cast<std::uint8_t>(RecordType::SerializedStreamHeader));
    int32(rootId);
    int32(headerId);
    int32(majorVersion);
    int32(minorVersion);
}

void Writer::library(std::int32_t libraryId, std::string_view name) {
    byte(static_cast<std::uint8_t>(RecordType::BinaryLibrary));
    int32(libraryId);
    string(name);
}

void Writer::classWithMembersAndTypes(std::int32_t objectId, std::string_view name, std::span<const MemberType> members,
                                      std::int32_t libraryId) {
    byte(static_cast<std::uint8_t>(RecordType::ClassWithMembersAndTypes));
    int32(objectId);
    string(name);
    int32(static_cast<std::int32_t>(members.size()));
    // Names, binary types and primitive types are separate runs in the same member order, hence
    // three loops. Every member can have a primitive type byte because memberTypeOf yields only
    // kinds that carry one.
    for (const auto& m : members) string(m.name);
    for (const auto& m : members) byte(static_cast<std::uint8_t>(m.binaryType));
    for (const auto& m : members) byte(static_cast<std::uint8_t>(m.primitiveType));
    int32(libraryId);
}

void Writer::memberReference(std::int32_t idRef) {
    byte(static_cast<std::uint8_t>(RecordType::MemberReference));
    int32(idRef);
}

void Writer::arraySinglePrimitive(std::int32_t objectId, std::span<const std::int32_t> values) {
    byte(static_cast<std::uint8_t>(RecordType::ArraySinglePrimitive));
    int32(objectId);
    int32(static_cast<std::int32_t>(values.size()));
    byte(static_cast<std::uint8_t>(PrimitiveType::Int32));
    for (auto v : values) int32(v);
}

void Writer::arraySinglePrimitive(std::int32_t objectId, std::span<const bool> values) {
    byte(static_cast<std::uint8_t>(RecordType::ArraySinglePrimitive));
    int32(objectId);
    int32(static_cast<std::int32_t>(values.size()));
    byte(static_cast<std::uint8_t>(PrimitiveType::Boolean));
    for (auto v : values) boolean(v);
}

void Writer::messageEnd() { byte(static_cast<std::uint8_t>(RecordType::MessageEnd)); }

std::span<const std::uint8_t> Writer::writeObject(std::string_view libraryName, std::string_view className,
                                                  std::span<const MemberValue> members) {
    constexpr std::int32_t objectId = 1, libraryId = 2, firstArrayId = 3;
    clear();
    header(objectId);
    library(libraryId, libraryName);

    types_.clear();
    for (const auto& m : members) types_.push_back(memberTypeOf(m));
    classWithMembersAndTypes(objectId, className, types_, libraryId);

    // Arrays leave only an id among the values: int, int array, bool, bool array gives value, 3,
    // value, 4.
    std::int32_t nextArrayId = firstArrayId;
    for (const auto& m : members) {
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, std::int32_t>)
                    int32(v);
                else if constexpr (std::is_same_v<T, bool>)
                    boolean(v);
                else
                    memberReference(nextArrayId++);
            },
            m.value);
    }
    // Counting restarts and follows the same member order, so each array record gets the id its
    // reference already used.
    nextArrayId = firstArrayId;
    for (const auto& m : members) {
        if (const auto* a = std::get_if<std::span<const std::int32_t>>(&m.value))
            arraySinglePrimitive(nextArrayId++, *a);
        else if (const auto* b = std::get_if<std::span<const bool>>(&m.value))
            arraySinglePrimitive(nextArrayId++, *b);
    }
    messageEnd();
    return bytes();
}

}  // namespace engine::nrbf
