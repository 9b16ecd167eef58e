// libFuzzer target for the NRBF reader, asked for the save record's class and members. An accepted
// stream must come out of the writer and back in with the same values.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/nrbf/nrbf.h"

namespace {

namespace nrbf = engine::nrbf;

// The order matters: the entry point picks members by position, and std::get throws if a position
// holds another type.
constexpr nrbf::MemberSpec kMembers[] = {
    {"playerAvatarIndex", nrbf::MemberKind::Int32},
    {"coins", nrbf::MemberKind::Int32},
    {"checkCharacterAlreadyUnloacked", nrbf::MemberKind::BooleanArray},
    {"prizeOfPlayerAvatar", nrbf::MemberKind::Int32Array},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto first = nrbf::read({data, size}, "GameData", kMembers);
    if (!first.ok()) {
        // A refusal may point just past the end but no further: for 10 bytes, offset 10 passes and
        // 11 traps.
        if (first.offset > size) __builtin_trap();
        return 0;
    }
    const auto& m = first.object.members;
    const auto& flags = std::get<std::vector<bool>>(m[2]);
    const auto& prices = std::get<std::vector<std::int32_t>>(m[3]);
    // std::vector<bool> packs its bits and cannot back a span of bool, so the flags are copied
    // out. The extra element keeps the allocation non-empty when there are no flags, and the span
    // below leaves it out.
    std::unique_ptr<bool[]> flagArray(new bool[flags.size() + 1]);
    for (std::size_t i = 0; i < flags.size(); ++i) flagArray[i] = flags[i];
    const nrbf::MemberValue values[] = {
        {kMembers[0].name, std::get<std::int32_t>(m[0])},
        {kMembers[1].name, std::get<std::int32_t>(m[1])},
        {kMembers[2].name, std::span<const bool>(flagArray.get(), flags.size())},
        {kMembers[3].name, std::span<const std::int32_t>(prices)},
    };
    nrbf::Writer w;
    const auto again = nrbf::read(w.writeObject(first.object.libraryName, "GameData", values), "GameData", kMembers);
    // Values are compared rather than bytes, so the writer may encode the same record differently.
    // The library name is not among the members and needs its own check.
    if (!again.ok() || again.object.members != first.object.members ||
        again.object.libraryName != first.object.libraryName)
        __builtin_trap();
    return 0;
}
