#pragma once
// Shows a rewarded video of the second advertising network when the first has none ready.
// Only a video watched to its end earns the reward (G_Data.bAdSuccess).
#include <memory>

#include "engine/Component.h"
#include "services/VideoAdNetwork.h"

class BackupVideoMgr : public cb::Component {
public:
    static constexpr const char* kPlacement = "Rewarded_Android";

    void onCreate() override;
    void ShowRewarded();
    void HandleShowResult(cb::ShowResult result);

private:
    // Lets a result that arrives after this component is gone fall on the floor.
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};
