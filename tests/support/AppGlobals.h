#pragma once
// The app's process-wide state set back to a fresh start, for tests and benchmarks that build the
// whole app more than once in one process. Free of the test framework, so benchmarks use it too.
#include <optional>

#include "ads/G_Interstitial_Pg.h"
#include "core/G_Data.h"
#include "library/SketchLibrary.h"
#include "services/AdSettings.h"
#include "services/AndroidBridge.h"
#include "os/Application.h"
#include "os/DateTime.h"
#include "services/GameServices.h"
#include "services/PictureSource.h"
#include "ui/ScreenInsets.h"
#include "screens/ThumbMaker.h"
#include "store/HistoryCtr.h"
#include "store/G_SaveCtr.h"
#include "store/G_SaveData.h"

namespace cbtest {

// Language as given, data in the working folder, nothing covering the screen, no simulated
// adverts (an interstitial would cover the screen after every visit to the play screen), empty
// records.
inline void resetAppGlobals(cb::SystemLanguage lang) {
    cb::Application::resetForTest();
    cb::Application::setSystemLanguage(lang);
    cb::Application::setPersistentDataPath(".");
    cb::DateTime::setNowForTest(std::nullopt);
    cb::AndroidBridge::setInstance(nullptr);
    cb::GameServices::resetForTest();
    cb::AdSettings::resetForTest();
    cb::AdSettings::current().applyMode(cb::AdMode::Off);
    G_Data::ResetForTest();
    G_SaveCtr::ResetForTest();
    HistoryCtr::ResetForTest();
    SketchLibrary::ResetForTest();
    ThumbMaker::Instance().Drain();
    ThumbMaker::Instance().Clear();
    cb::PictureSource::setInstance(nullptr);
    cb::ScreenInsets::setTop(0);
    cb::ScreenInsets::setReservedTop(0);
    cb::ScreenInsets::setWholeScreen(false);
    G_SaveData::ResetData();
    G_Interstitial_Pg::ResetForTest();
}

}  // namespace cbtest
