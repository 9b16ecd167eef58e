/*
 * Builds addresses by joining fixed parts with values escaped byte by byte, so a value cannot
 * bring in separators of its own.
 */
#include "game/frontend/links.h"

namespace frontend {

std::string escapeDataString(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Three characters per byte is the worst case, so the string does not regrow in the loop.
    out.reserve(text.size() * 3);
    for (char ch : text) {
        // Where char is signed, a byte above 127 would be negative and its shift would index
        // before kHex.
        const auto c = static_cast<unsigned char>(ch);
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '.' || c == '_' || c == '~';
        if (plain) {
            out.push_back(ch);
        } else {
            // The high half comes first: a space, 0x20, becomes "%20".
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0x0F]);
        }
    }
    return out;
}

std::string helpChatLink(std::string_view base, std::string_view phoneNumber, std::string_view message) {
    // The number is digits already; escaping keeps a stray character from breaking the address.
    return std::string(base) + escapeDataString(phoneNumber) + "?text=" + escapeDataString(message);
}

// Trailing slashes go first, so exactly one stands before "store".
std::string storeListingLink(std::string_view storeAddress, std::string_view packageId) {
    while (storeAddress.ends_with('/')) storeAddress.remove_suffix(1);
    return std::string(storeAddress) + "/store/apps/details?id=" + escapeDataString(packageId);
}

}  // namespace frontend
