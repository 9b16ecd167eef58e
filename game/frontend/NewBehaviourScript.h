#pragma once
// A behaviour that does nothing: objects and templates may carry it, nothing reads it.
#include "engine/core/behaviour.h"

class NewBehaviourScript : public engine::Behaviour {};
