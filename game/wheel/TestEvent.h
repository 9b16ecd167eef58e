#pragma once
// Log hooks for wiring a wheel's events by hand: each writes one fixed line.
#include "engine/core/behaviour.h"

namespace ZemkoFW {

class TestEvent : public engine::Behaviour {
public:
    void TestEvent_1();
    void HitEvent_2500000();
    void HitEvent_10000000();
    void ResultEvent();
};

}  // namespace ZemkoFW
