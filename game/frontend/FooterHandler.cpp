/*
 * Gives the footer buttons their actions: showing or hiding the instruction panel, two scene loads
 * by build index, and a link whose address comes from the world's game settings at the moment of
 * the click.
 */
#include "game/frontend/FooterHandler.h"

#include "engine/core/device.h"
#include "engine/core/world.h"
#include "game/frontend/GameSettings.h"

namespace {
constexpr int kPreloaderScene = 0;
constexpr int kHomeScene = 1;
}  // namespace

void FooterHandler::OnClickStreeingBtn() { world().loadScene(kHomeScene); }

void FooterHandler::OnClickHelpBtn() {
    if (engine::Object* panel = gameInstructionPanel.get()) panel->setActive(true);
}

void FooterHandler::OnClickBackButton() {
    if (engine::Object* panel = gameInstructionPanel.get()) panel->setActive(false);
}

void FooterHandler::OnClickBrellixLogoBtn() {
    device().openUrl(frontend::GameSettingsHolder::of(world()).publisherAddress);
}

void FooterHandler::OnClickToSwithch() { world().loadScene(kPreloaderScene); }
