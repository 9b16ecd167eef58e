/*
 * Registers the preloader scene and builds its contents: the camera, the sound manager with its
 * music source, the leaderboard object, a canvas with the background, logo and loading label, and
 * the preloader itself. installPreloader only hands build to the world under the scene's name; the
 * objects are made when the world runs it.
 */
#include "game/content/preloader_scene.h"

#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "game/content/content.h"
#include "game/content/look.h"
#include "game/frontend/Proloder.h"
#include "game/frontend/SoundManager.h"
#include "game/services/LeaderbordController.h"

namespace content {
namespace {

using engine::Object;
using engine::World;

constexpr float kMusicVolume = 0.6f;

void build(World& w) {
    engine::Camera& camera = look::mainCamera(w, look::kSkyTop);

    // Kept for the whole run of the program.
    Object& sound = w.createObject("SoundManager");
    SoundManager& manager = sound.add<SoundManager>();
    auto& source = sound.add<engine::AudioSource>(engine::AudioClip{"music_loop"}, true);
    source.setVolume(kMusicVolume);
    manager.audioSource = &source;
    // A clip's position is its index: click 0, coin 1, death 2. Code that picks clips by number
    // depends on this order.
    manager.soundSFXClips = {engine::AudioClip{"click"}, engine::AudioClip{"coin"}, engine::AudioClip{"death"}};
    w.createObject("LeaderbordController").add<LeaderbordController>();

    Object& canvasObject = w.createObject("PreloaderCanvas");
    look::screenCanvas(w, canvasObject, 0, &camera);
    look::cover(w, "Background", canvasObject, "run/background_0", {1280, 720});
    look::image(w, "Logo", canvasObject, "ui/logo", {0.5f, 0.5f}, {0, 40}, {640, 280}).setRaycastTarget(false);
    // Ink on the light sky: white read at 1.3:1 there.
    look::label(w, "Loading", canvasObject, "Loading", look::kBold, 34, look::kInk, {0.5f, 0.5f}, {0, -150}, {400, 50});

    // The fade group: a cover in ink over everything, the preloader drives its opacity.
    Object& fade = look::stretched(w, "Fade", canvasObject);
    // Created after the background, logo and label, since it has to lie over them.
    fade.add<engine::Image>().setColor(look::kInk);
    fade.add<engine::CanvasGroup>();

    // Added last, when the canvas and its fade group already exist.
    w.createObject("Preloader").add<Proloder>();
}

}  // namespace

void installPreloader(World& world) { world.addScene(kPreloaderScene, "Preloader", build); }

}  // namespace content
