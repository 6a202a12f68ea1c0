#include "ads/BannerAdScript.h"

#include "services/AdSettings.h"
#include "ui/ScreenInsets.h"

void BannerAdScript::onEnable() {
    if (!isAdsBannerLoaded) RequestBanner();
}

void BannerAdScript::RequestBanner() {
    bannerview = cb::AdNetwork::instance().createBannerView(cb::AdSettings::current().bannerUnitId,
                                                            cb::AdSize::SmartBanner, cb::AdPosition::Top);
    request = cb::AdRequest::Builder().build();
    bannerview->loadAd(*request);
    isAdsBannerLoaded = true;
    // The layout keeps the banner's strip from now on: nothing moves when it arrives or fails.
    cb::ScreenInsets::setReservedTop(bannerview->stripHeight());
}

void BannerAdScript::onDisable() {
    if (!bannerview) return;
    bannerview->destroy();
    bannerview.reset();
    cb::ScreenInsets::setReservedTop(0);
    isAdsBannerLoaded = false;
}
