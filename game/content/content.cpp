/*
 * Sets up a world for the game in one pass: the engine systems, then the service clients and their
 * screens, then the scenes and object templates. The steps share only the world they are handed.
 * Nothing is kept here between calls, so the order inside install() is what a change has to
 * respect.
 */
#include "game/content/content.h"

#include "engine/audio/audio_system.h"
#include "engine/core/device.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/physics_system.h"
#include "engine/render/animation.h"
#include "engine/render/render_system.h"
#include "engine/tween/transform_tweens.h"
#include "engine/ui/ui_system.h"
#include "game/content/demo_scene.h"
#include "game/content/gameplay_scene.h"
#include "game/content/home_scene.h"
#include "game/content/popup_templates.h"
#include "game/content/preloader_scene.h"
#include "game/content/wheel_popup_template.h"
#include "game/services/ServiceClients.h"
#include "game/services/screens/ServiceScreens.h"
#include "game/services/settings.h"

namespace content {

void install(engine::World& world, const InstallOptions& options) {
    // Systems in the order their frame steps run: physics contacts before UI clicks; tweens and
    // animators after every update.
    engine::RenderSystem::of(world);
    engine::PhysicsSystem::of(world);
    engine::UISystem::of(world);
    engine::TransformTweens::of(world);
    engine::AnimatorSystem::of(world);
    engine::AudioSystem::of(world);

    // The headless option reaches only the service clients; everything else is installed the same
    // way in both modes.
    services::installDesktopClients(world,
                                    services::loadServiceSettings(world.device().dataPath() + "/settings/services.ini"),
                                    world.device().persistentDataPath(), options.headless);
    services::ServiceScreens::install(world);

    installPreloader(world);
    installHome(world);
    installPopups(world);
    installWheelPopup(world);
    // Registers the run templates ahead of its scene, because that scene's build looks them up by
    // path.
    installGameplay(world);
    installDemo(world);
}

}  // namespace content
