#pragma once
// The addresses the front end opens in the system browser.
#include <string>
#include <string_view>

namespace frontend {

// Percent-encodes text for a URI component: every byte other than A-Z, a-z, 0-9 and - . _ ~
// becomes % and two upper-case hex digits (UTF-8 text is encoded byte by byte).
std::string escapeDataString(std::string_view text);

// The click-to-chat address: base (ending in "/"), the number, "?text=" and the escaped message.
std::string helpChatLink(std::string_view base, std::string_view phoneNumber, std::string_view message);

// The store listing: the store's address, "/store/apps/details" and the query id=<packageId>.
std::string storeListingLink(std::string_view storeAddress, std::string_view packageId);

}  // namespace frontend
