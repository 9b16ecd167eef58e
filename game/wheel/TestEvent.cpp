/*
 * The amounts logged are fixed texts, not read from a sector, so they stay the same whatever coins
 * a sector holds.
 */
#include "game/wheel/TestEvent.h"

#include "engine/core/log.h"

namespace ZemkoFW {

void TestEvent::TestEvent_1() { engine::Log::info("Test Event _1"); }
void TestEvent::HitEvent_2500000() { engine::Log::info("Hit Event 2 500 000"); }
void TestEvent::HitEvent_10000000() { engine::Log::info("Hit Event 10 000 000"); }
void TestEvent::ResultEvent() { engine::Log::info("Result event"); }

}  // namespace ZemkoFW
