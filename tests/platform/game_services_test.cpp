#include <gtest/gtest.h>

#include "platform/GameServices.h"
#include "platform/sim/SimGameServices.h"

TEST(GameServices, DefaultIsASimulatedPlayerNotSignedIn) {
    cb::GameServices::resetForTest();
    EXPECT_FALSE(cb::GameServices::instance().isLocalPlayerSignedIn());
    EXPECT_NE(dynamic_cast<cb::SimGameServices*>(&cb::GameServices::instance()), nullptr);
}

TEST(GameServices, AnInstalledInstanceAnswers) {
    auto sim = std::make_shared<cb::SimGameServices>();
    cb::GameServices::setInstance(sim);
    EXPECT_FALSE(cb::GameServices::instance().isLocalPlayerSignedIn());
    sim->setSignedIn(true);
    EXPECT_TRUE(cb::GameServices::instance().isLocalPlayerSignedIn());
    cb::GameServices::setInstance(nullptr);
    EXPECT_FALSE(cb::GameServices::instance().isLocalPlayerSignedIn());
}
