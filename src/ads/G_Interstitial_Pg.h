#pragma once
// Keeps one full-screen interstitial advert loaded and shows it on request (leaving the play
// screen). A plain singleton, created on first use and never destroyed.
#include <memory>
#include <string>

#include "base/Singleton.h"
#include "services/AdNetwork.h"

class G_Interstitial_Pg {
public:
    static G_Interstitial_Pg& Instance() { return cb::Singleton<G_Interstitial_Pg>::instance(); }
    // Test-only: drops the instance so the next Instance() starts from the defaults.
    static void ResetForTest() { cb::Singleton<G_Interstitial_Pg>::reset(); }

    // Starts loading the first interstitial. Called once by the title screen.
    void Init();
    // Replaces the current interstitial by a new one for the current unit and starts loading it.
    void ReLoadInterstitialAd();
    // Closed event of the current interstitial: frees it and loads the next.
    void OnAdClosed();
    // Shows the interstitial if one is loaded; otherwise starts a new load and shows nothing.
    void ShowAD();

    bool bTest = false;
    std::shared_ptr<cb::InterstitialAd> mInterstitialAd;
    std::string mInterstitialAd_Key;
    std::string mTestKey;
    bool bInit = false;

private:
    friend class cb::Singleton<G_Interstitial_Pg>;
    G_Interstitial_Pg();
};
