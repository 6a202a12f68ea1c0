#include "ads/G_Interstitial_Pg.h"

#include "services/AdSettings.h"

G_Interstitial_Pg::G_Interstitial_Pg()
    : mInterstitialAd_Key(cb::AdSettings::current().interstitialUnitId),
      mTestKey(cb::AdSettings::current().testInterstitialUnitId) {}

void G_Interstitial_Pg::Init() {
    ReLoadInterstitialAd();
    bInit = true;
}

void G_Interstitial_Pg::ReLoadInterstitialAd() {
    // The unit is chosen at each load, so a change of bTest takes effect with the next advert, not
    // the current one.
    const std::string& unit = bTest ? mTestKey : mInterstitialAd_Key;
    mInterstitialAd = cb::AdNetwork::instance().createInterstitialAd(unit);
    mInterstitialAd->loadAd(cb::AdRequest::Builder().build());
    mInterstitialAd->onAdClosed += [this] { OnAdClosed(); };
}

void G_Interstitial_Pg::OnAdClosed() {
    if (mInterstitialAd) mInterstitialAd->destroy();
    ReLoadInterstitialAd();
}

void G_Interstitial_Pg::ShowAD() {
    if (!bInit) Init();
    if (!mInterstitialAd || !mInterstitialAd->isLoaded()) {
        ReLoadInterstitialAd();
        return;
    }
    mInterstitialAd->show();
}
