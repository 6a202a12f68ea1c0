#include "services/AdSettings.h"

#include <cstdlib>
#include "base/AppState.h"

namespace cb {

AdSettings& AdSettings::current() { return AppState::current().get<AdSettings>(); }

void AdSettings::applyMode(AdMode m) {
    mode = m;
    switch (m) {
        case AdMode::Fill:
            fillRate = 1.0;
            loadDelayMs = 1200;
            break;
        case AdMode::NoFill:
            fillRate = 0.0;
            loadDelayMs = 1200;
            break;
        case AdMode::Slow:
            fillRate = 1.0;
            loadDelayMs = 8000;
            break;
        case AdMode::Off:
            fillRate = 0.0;
            loadDelayMs = 0;
            break;
    }
}

bool AdSettings::parseMode(const std::string& text, AdMode& out) {
    if (text == "fill")
        out = AdMode::Fill;
    else if (text == "nofill")
        out = AdMode::NoFill;
    else if (text == "slow")
        out = AdMode::Slow;
    else if (text == "off")
        out = AdMode::Off;
    else
        return false;
    return true;
}

const char* AdSettings::modeName(AdMode m) {
    switch (m) {
        case AdMode::Fill: return "fill";
        case AdMode::NoFill: return "nofill";
        case AdMode::Slow: return "slow";
        case AdMode::Off: return "off";
    }
    return "fill";
}

namespace {

const char* env(const char* name) {
    const char* v = std::getenv(name);
    return v && *v ? v : nullptr;
}

bool parseMs(const char* s, int64_t& out) {
    char* end = nullptr;
    long long v = std::strtoll(s, &end, 10);
    if (!end || *end || v < 0 || v > 3600000) return false;
    out = v;
    return true;
}

}  // namespace

std::vector<std::string> AdSettings::readEnvironment(const AdMode* modeOverride) {
    std::vector<std::string> errors;
    if (modeOverride) {
        applyMode(*modeOverride);
    } else if (const char* v = env("CB_ADS")) {
        AdMode m;
        if (parseMode(v, m))
            applyMode(m);
        else
            errors.push_back(std::string("CB_ADS takes fill, nofill, slow or off, not \"") + v + "\"");
    }
    if (const char* v = env("CB_ADS_FILL_RATE")) {
        char* end = nullptr;
        double r = std::strtod(v, &end);
        if (end && !*end && r >= 0 && r <= 1)
            fillRate = r;
        else
            errors.push_back(std::string("CB_ADS_FILL_RATE takes a number from 0 to 1, not \"") + v + "\"");
    }
    struct MsVar {
        const char* name;
        int64_t* field;
    };
    for (MsVar mv : {MsVar{"CB_ADS_LOAD_MS", &loadDelayMs}, MsVar{"CB_ADS_VIDEO_MS", &videoLengthMs},
                     MsVar{"CB_ADS_INTERSTITIAL_MS", &interstitialLengthMs}}) {
        if (const char* v = env(mv.name); v && !parseMs(v, *mv.field))
            errors.push_back(std::string(mv.name) + " takes milliseconds from 0 to 3600000, not \"" + v + "\"");
    }
    struct IdVar {
        const char* name;
        std::string* field;
    };
    for (IdVar iv :
         {IdVar{"CB_ADS_REWARDED_UNIT", &rewardedUnitId}, IdVar{"CB_ADS_INTERSTITIAL_UNIT", &interstitialUnitId},
          IdVar{"CB_ADS_TEST_INTERSTITIAL_UNIT", &testInterstitialUnitId}, IdVar{"CB_ADS_BANNER_UNIT", &bannerUnitId},
          IdVar{"CB_ADS_GAME_ID", &gameId}}) {
        if (const char* v = env(iv.name)) *iv.field = v;
    }
    return errors;
}

}  // namespace cb
