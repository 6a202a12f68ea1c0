#pragma once
// Settings of the advertising networks: the app's unit ids, the second network's game id and how
// the simulated networks behave. Process-wide; main() fills them from the environment and the
// command line, tests set them directly.
//
// Environment (read by readEnvironment):
//   CB_ADS                       fill | nofill | slow | off
//   CB_ADS_FILL_RATE             0..1, share of loads that get an advert
//   CB_ADS_LOAD_MS               milliseconds a load takes
//   CB_ADS_VIDEO_MS              length of a rewarded video in milliseconds
//   CB_ADS_INTERSTITIAL_MS       milliseconds before an interstitial may be closed
//   CB_ADS_REWARDED_UNIT         rewarded advert unit id
//   CB_ADS_INTERSTITIAL_UNIT     interstitial advert unit id
//   CB_ADS_TEST_INTERSTITIAL_UNIT  the network's test interstitial unit id
//   CB_ADS_BANNER_UNIT           banner advert unit id
//   CB_ADS_GAME_ID               the second network's game id
#include <cstdint>
#include <string>
#include <vector>

namespace cb {

enum class AdMode {
    Fill,    // every load gets an advert after a short delay
    NoFill,  // loads fail, the second network is never ready
    Slow,    // like Fill, but loads take long
    Off,     // no network: nothing loads, nothing is shown
};

struct AdSettings {
    AdMode mode = AdMode::Fill;
    double fillRate = 1.0;
    int64_t loadDelayMs = 1200;
    int64_t videoLengthMs = 5000;
    int64_t interstitialLengthMs = 3000;
    uint32_t seed = 1;

    // Placeholders; a release build sets its own.
    std::string rewardedUnitId = "colorbook-rewarded";
    std::string interstitialUnitId = "colorbook-interstitial";
    std::string testInterstitialUnitId = "colorbook-test-interstitial";
    std::string bannerUnitId = "colorbook-banner";
    std::string gameId = "colorbook-game";

    static AdSettings& current();
    static void resetForTest() { current() = AdSettings{}; }

    // Sets the mode and the fill rate and delay that go with it.
    void applyMode(AdMode m);
    // "fill", "nofill", "slow", "off"; false for anything else.
    static bool parseMode(const std::string& text, AdMode& out);
    static const char* modeName(AdMode m);

    // Reads the CB_ADS* variables; a mode given here (the command line's) stands in for CB_ADS, and
    // the finer variables apply on top of the mode. Returns one message per bad value (that value
    // is left as it was).
    std::vector<std::string> readEnvironment(const AdMode* modeOverride = nullptr);
};

}  // namespace cb
