#pragma once
// A picture dropped on the window (or picked in the chooser, or decoded by the platform) becomes
// a sketch of the person's own and opens. The import runs as many of its short steps a frame as
// fit in kFrameBudgetMs (at least one) under a progress bar drawn over whichever screen is up,
// which gets no input meanwhile; when it is done the open
// colouring is stored first, as the home button would, and the sketch opens. A refused picture
// shows its reason in the message balloon and changes nothing. Several dropped together are all
// imported, the last one opening. Drops while a sketch is loading wait for the load.
#include <deque>
#include <memory>
#include <string>
#include <variant>

#include "engine/Component.h"
#include "engine/Input.h"
#include "scene/LoadingScene.h"
#include "scene/PlayScene.h"

class TitleCtr;
class Page_Select_Ctr;
class ImportJob;

namespace cb {
class Image;
}

namespace scene {

// The bar shown while an import runs: a dimmed screen with a panel, a text and a progress bar
// in the loading screen's look. Built inactive, above the screens and below the fade and balloon.
struct ImportProgress {
    cb::SceneObject* root = nullptr;  // "ImportProgress"
    cb::Image* fill = nullptr;        // "ImportProgressFill", filled 0..1
};
ImportProgress buildImportProgress(cb::SceneObject& canvas);

class PictureDropCtr : public cb::Component {
public:
    TitleCtr* title = nullptr;
    Page_Select_Ctr* select = nullptr;
    cb::SceneObject* banner = nullptr;
    LoadingScreen loading;
    PlayScreen play;
    cb::SceneObject* fade = nullptr;
    ImportProgress progress;

    // The import's share of a frame: steps run until this much time has gone (each is a few ms).
    static constexpr double kFrameBudgetMs = 10.0;

    PictureDropCtr();
    ~PictureDropCtr() override;
    void update() override;
    void onDisable() override;
    bool Importing() const { return bool(scJob); }

private:
    using Source = std::variant<std::string, cb::DroppedPicture>;
    void StartNext();
    void Finish();

    std::deque<Source> listPending;
    std::unique_ptr<ImportJob> scJob;
    int nOpen = 0;  // the sketch number the finished imports open, 0 for none
};

// Opens sketch `number` (1..12 or a picture of one's own) from whichever screen is up.
void openSketchNow(TitleCtr& title, Page_Select_Ctr& select, cb::SceneObject& banner, const LoadingScreen& loading,
                   cb::SceneObject* fade, int number);

}  // namespace scene
