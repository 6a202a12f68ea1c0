// The outside services have no default instance: with none installed nobody is signed in and an
// advert network is a clear error; the app's set-up installs the simulated ones, keeping any a
// host or test installed first.
#include <gtest/gtest.h>

#include "services/AdNetwork.h"
#include "services/GameServices.h"
#include "services/VideoAdNetwork.h"
#include "services/sim/SimAdNetwork.h"
#include "services/sim/SimGameServices.h"
#include "services/sim/SimVideoAdNetwork.h"
#include "scene/AppScene.h"

namespace {

// The three instances are process-wide and outlive a test, so a test that relies on empty slots
// calls this first, and one that fills them clears them again before it ends.
void uninstallAll() {
    cb::GameServices::setInstance(nullptr);
    cb::AdNetwork::setInstance(nullptr);
    cb::VideoAdNetwork::setInstance(nullptr);
}

}  // namespace

TEST(GameServices, WithNoneInstalledNobodyIsSignedIn) {
    uninstallAll();
    EXPECT_EQ(cb::GameServices::instance(), nullptr);
    EXPECT_FALSE(cb::GameServices::signedIn());
    // Caught by hand because the message is checked as well as the type; ADD_FAILURE is reached
    // only if instance() returns.
    try {
        cb::AdNetwork::instance();
        ADD_FAILURE() << "an advert network with none installed";
    } catch (const std::logic_error& e) {
        EXPECT_NE(std::string(e.what()).find("no advert network is installed"), std::string::npos) << e.what();
    }
    EXPECT_THROW(cb::VideoAdNetwork::instance(), std::logic_error);
}

TEST(GameServices, AnInstalledInstanceAnswers) {
    auto sim = std::make_shared<cb::SimGameServices>();
    cb::GameServices::setInstance(sim);
    EXPECT_FALSE(cb::GameServices::signedIn());
    // Changed through the test's own pointer after installing, so signedIn() must ask the
    // installed object rather than keep an earlier answer.
    sim->setSignedIn(true);
    EXPECT_TRUE(cb::GameServices::signedIn());
    cb::GameServices::setInstance(nullptr);
    EXPECT_FALSE(cb::GameServices::signedIn());
}

TEST(GameServices, TheAppsSetUpInstallsTheSimulatedOnesAndKeepsAHostsOwn) {
    uninstallAll();
    auto own = std::make_shared<cb::SimGameServices>(true);
    cb::GameServices::setInstance(own);
    scene::installSimulatedServices();
    // Compares addresses, since a replacement would be a SimGameServices too and a type check
    // could not tell them apart.
    EXPECT_EQ(cb::GameServices::instance(), own.get()) << "the host's own instance stays";
    EXPECT_NE(dynamic_cast<cb::SimAdNetwork*>(&cb::AdNetwork::instance()), nullptr);
    EXPECT_NE(dynamic_cast<cb::SimVideoAdNetwork*>(&cb::VideoAdNetwork::instance()), nullptr);
    uninstallAll();
    scene::installSimulatedServices();
    // Asserted first because signedIn() is also false with nothing installed, which would let the
    // next check pass without proving anything.
    ASSERT_NE(dynamic_cast<cb::SimGameServices*>(cb::GameServices::instance()), nullptr);
    EXPECT_FALSE(cb::GameServices::signedIn());
    uninstallAll();
}
