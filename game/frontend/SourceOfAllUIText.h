#pragma once
// The fixed captions of a control-selection screen, in one table. UITextHandler writes them into
// the screen's labels; nothing else reads them.
#include <string>

#include "engine/core/behaviour.h"

class SourceOfAllUIText : public engine::Behaviour {
public:
    static inline const std::string HADER_TITLE = "SELECT YOUR CONTROLE";
    static inline const std::string STEERING = "STEERING";
    static inline const std::string TOUCH_CONTROLE = "TOUCH CONTROLES";
    static inline const std::string TILT = "TILT";
    static inline const std::string MANUAL_DRIVE = "MANUAL DRIVE";
    static inline const std::string SELECT_BTN = "SELECTED";
    static inline const std::string MUSIC = "MUSIC";
    static inline const std::string SFX = "SFX";
    static inline const std::string MANUAL_DRIVE_ON = "ON";
    static inline const std::string MANUAL_DRIVE_OFF = "OFF";
    static inline const std::string STEERING_SENSITIVITY = "STEERING_SENSITIVITY";
    static inline const std::string FLIP_CONTROLES = "FLIP CONTROLES";
    static inline const std::string MANUAL_DRIVE_SELECTED_GAMEOBJECT_NAME = "Manual_Drive_Selected_Btn";
};
