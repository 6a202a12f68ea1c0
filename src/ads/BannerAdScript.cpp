/*
 * Requests a banner on enable and destroys it on disable, with one static flag shared by the
 * instances.
 */
#include "ads/BannerAdScript.h"

#include "platform/AdSettings.h"

void BannerAdScript::onEnable() {
    if (!isAdsBannerLoaded) RequestBanner();
}

void BannerAdScript::RequestBanner() {
    bannerview = cb::AdNetwork::instance().createBannerView(cb::AdSettings::current().bannerUnitId,
                                                           cb::AdSize::SmartBanner, cb::AdPosition::Top);
    request = cb::AdRequest::Builder().build();
    bannerview->loadAd(*request);
    isAdsBannerLoaded = true;
}

void BannerAdScript::onDisable() {
    // An instance that requested nothing stops here, so it cannot clear the flag while another's
    // banner is up.
    if (!bannerview) return;
    bannerview->destroy();
    bannerview.reset();
    isAdsBannerLoaded = false;
}
