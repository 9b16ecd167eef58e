/*
 * Text forms and checks shared by users of the service interfaces: error text, ad-unit identifiers
 * and sign-in status names.
 */
#include <string>

#include "game/services/GamesClient.h"
#include "game/services/ad_client.h"

namespace services {

std::string AdError::text() const {
    return "Code: " + std::to_string(code) + ", Domain: " + domain + ", Message: " + message;
}

bool isAdUnitId(std::string_view id) {
    constexpr std::string_view prefix = "ca-app-pub-";
    // The length is checked first, so the loop stays in range: 11 + 16 + 1 + 10 = 38 characters,
    // with the slash at index 27.
    if (id.size() != prefix.size() + 16 + 1 + 10 || !id.starts_with(prefix)) return false;
    for (size_t i = prefix.size(); i < id.size(); ++i) {
        const bool slot = i == prefix.size() + 16;
        const char c = id[i];
        if (slot ? c != '/' : (c < '0' || c > '9')) return false;
    }
    return true;
}

std::string_view statusName(SignInStatus status) {
    switch (status) {
        case SignInStatus::Success:
            return "Success";
        case SignInStatus::InternalError:
            return "InternalError";
        case SignInStatus::Canceled:
            return "Canceled";
    }
    // Reached only by a value outside the enumerators.
    return "InternalError";
}

}  // namespace services
