#pragma once
// Fills the labels of a control-selection screen from SourceOfAllUIText before its first frame, so
// the captions come from the table rather than from the labels' own texts. The steering-sensitivity
// label keeps the text the scene gave it; a label the scene left unset is skipped.
//
// Every handler becomes `instance` when it is created, so the last one created holds it.
#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "engine/ui/graphic.h"

class UITextHandler : public engine::Behaviour {
public:
    static engine::Ref<UITextHandler> instance;

    // Scene settings: the screen's labels.
    engine::Ref<engine::Text> headerTitle;
    engine::Ref<engine::Text> steeringTxt;
    engine::Ref<engine::Text> touchControlesTxt;
    engine::Ref<engine::Text> tiltTxt;
    engine::Ref<engine::Text> manualDriveTxt;
    engine::Ref<engine::Text> flipControlesTxt;
    engine::Ref<engine::Text> steeringSensitivityTxt;
    engine::Ref<engine::Text> musicTxt;
    engine::Ref<engine::Text> sfxTxt;
    engine::Ref<engine::Text> steeringSelectedBtnTxt;
    engine::Ref<engine::Text> touchControlesSelectedBtnTxt;
    engine::Ref<engine::Text> tiltSelectedBtnTxt;
    engine::Ref<engine::Text> manualDriveSelectedBtnTxt;

    void Init();

protected:
    void awake() override { instance = this; }
    void start() override { Init(); }
};
