#pragma once
// Where a person's own picture comes from when they ask to add one (the selection screen's
// "add a picture" card): the system's file chooser on a desktop, the file picker or the camera in
// a browser, the script's "pick" in a scripted run. What the person picks arrives later, on the
// main thread, in Input: as a dropped file (a path the import reads) or, where the platform has
// already decoded it, as a dropped picture. Cancelling delivers nothing.
#include <memory>

#include "base/ServiceSlot.h"

namespace cb {

class PictureSource {
public:
    virtual ~PictureSource() = default;
    // Asks the person for a picture. False when it cannot ask now (no chooser on this machine,
    // one already open); the caller then says how else a picture gets in.
    virtual bool open() = 0;

    // The installed source, or null when there is none.
    static PictureSource* instance() { return ServiceSlot<PictureSource>::get(); }
    static void setInstance(std::shared_ptr<PictureSource> source) {
        ServiceSlot<PictureSource>::set(std::move(source));
    }
};

}  // namespace cb
