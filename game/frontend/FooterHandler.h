#pragma once
// The home screen's footer buttons: the instruction panel, the publisher's logo link and two
// scene loads. The scenes bind these operations to buttons; no code calls them.
#include "engine/core/behaviour.h"
#include "engine/core/handle.h"

class FooterHandler : public engine::Behaviour {
public:
    // Scene setting: the panel the footer's help button opens.
    engine::Ref<engine::Object> gameInstructionPanel;

    void OnClickStreeingBtn();     // loads the home screen
    void OnClickHelpBtn();         // shows the instruction panel
    void OnClickBackButton();      // hides it
    void OnClickBrellixLogoBtn();  // opens the publisher's page
    void OnClickToSwithch();       // loads the preloader
};
