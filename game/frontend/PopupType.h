#pragma once
// The popups of the home screen and the object templates they are made from.

enum class PopupType : int {
    SETTING = 0,
    PLAYER_SELECTION = 1,
    SPIN_WHEEL = 2,
    NONE = 3,
};

// The template's resource path; null for NONE and any other value.
inline const char* popupTemplatePath(PopupType type) {
    switch (type) {
        case PopupType::SETTING:
            return "Popups/Settings_Popup";
        case PopupType::PLAYER_SELECTION:
            return "Popups/CharacterSelection_Popup";
        case PopupType::SPIN_WHEEL:
            return "Popups/SpinWheel_Popup";
        case PopupType::NONE:
            break;
    }
    return nullptr;
}
