#pragma once
// Shows the chosen runner's showcase model under its object, and the new one whenever the choice
// changes. `showcases` holds the models' template paths, one per runner; a choice outside it
// leaves the model shown as it is.
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"

class ChosenRunnerShowcase : public engine::Behaviour {
public:
    std::vector<std::string> showcases;

protected:
    void update() override;

private:
    engine::Ref<engine::Object> model_;
    int shown_ = -1;
};
