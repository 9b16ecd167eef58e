/*
 * Pairs the labels with their captions in a local table and writes them in one loop, so another
 * caption needs only another row.
 */
#include "game/frontend/UITextHandler.h"

#include <string>
#include <utility>

#include "game/frontend/SourceOfAllUIText.h"

engine::Ref<UITextHandler> UITextHandler::instance;

void UITextHandler::Init() {
    using T = SourceOfAllUIText;
    // The pairs hold references, not copies; the labels are members and the captions static
    // strings, so both outlast the table.
    const std::pair<const engine::Ref<engine::Text>&, const std::string&> captions[] = {
        {headerTitle, T::HADER_TITLE},
        {steeringTxt, T::STEERING},
        {touchControlesTxt, T::TOUCH_CONTROLE},
        {tiltTxt, T::TILT},
        {manualDriveTxt, T::MANUAL_DRIVE},
        {flipControlesTxt, T::FLIP_CONTROLES},
        {steeringSelectedBtnTxt, T::SELECT_BTN},
        {touchControlesSelectedBtnTxt, T::SELECT_BTN},
        {tiltSelectedBtnTxt, T::SELECT_BTN},
        {manualDriveSelectedBtnTxt, T::MANUAL_DRIVE_OFF},
        {musicTxt, T::MUSIC},
        {sfxTxt, T::SFX},
    };
    for (const auto& [label, caption] : captions)
        if (engine::Text* t = label.get()) t->setText(caption);
}
