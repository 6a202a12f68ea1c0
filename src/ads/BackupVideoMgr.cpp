#include "ads/BackupVideoMgr.h"

#include "core/G_Data.h"
#include "services/AdSettings.h"
#include "os/Log.h"

void BackupVideoMgr::onCreate() { cb::VideoAdNetwork::instance().initialize(cb::AdSettings::current().gameId, false); }

void BackupVideoMgr::ShowRewarded() {
    cb::VideoAdNetwork& net = cb::VideoAdNetwork::instance();
    if (!net.isReady()) {
        cb::Log::info("AD FAIL");
        return;
    }
    cb::ShowOptions options;
    // The weak copy does not prolong life_, so it expires with the component and the raw this is
    // then left untouched.
    std::weak_ptr<int> alive = life_;
    options.resultCallback = [this, alive](cb::ShowResult result) {
        if (!alive.expired()) HandleShowResult(result);
    };
    net.show(kPlacement, std::move(options));
}

void BackupVideoMgr::HandleShowResult(cb::ShowResult result) {
    switch (result) {
        case cb::ShowResult::Failed: cb::Log::error("The ad failed to be shown."); break;
        case cb::ShowResult::Skipped: cb::Log::info("The ad was skipped before reaching the end."); break;
        case cb::ShowResult::Finished:
            cb::Log::info("The ad was successfully shown.");
            G_Data::Instance().bAdSuccess = true;
            break;
    }
}
