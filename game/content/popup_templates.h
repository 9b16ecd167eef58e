#pragma once
// The home screen's popup templates, by their resource paths ("Popups/Settings_Popup",
// "Popups/CharacterSelection_Popup"; the spin wheel brings its own) and the runners' showcase
// models, built from the look's blocks (look.h).
#include <string>

#include "engine/core/world.h"
#include "game/content/look.h"
#include "game/frontend/grouped_number.h"

namespace content {

constexpr int kRunnerCount = 10;

// Registers the popup templates and the showcase models.
void installPopups(engine::World& world);

// The showcase model of a runner: a runner at twice its size on the ground, idling.
std::string showcaseTemplatePath(int runner);

// What the character selection calls each runner.
const char* runnerName(int runner);

// 1250 -> "1,250".
using ::groupedNumber;
}  // namespace content
