#pragma once
// The detail view's print button and its choice: "the page to colour" (the line art alone on
// white) or "the colouring" (with its line art on top, as the picture export), each shown as a
// small preview. On the desktop the choice becomes a one-page PDF printed on the default printer,
// or saved beside the exports when there is none (PrintJob, on a worker thread; the balloon says
// how it went); in a browser the page opens its print dialog (cb::PrintOutlet).
#include <memory>

#include "engine/Component.h"
#include "ui/Image.h"
#include "engine/SceneObject.h"
#include "screens/PrintJob.h"
#include "screens/PrintSheet.h"

class Page_Select_Ctr;

// What the scene builder hands the detail view's print choice, all of it required.
struct DetailPrintLinks {
    Page_Select_Ctr* scSelect = nullptr;
    cb::SceneObject* goPrintBox = nullptr;
    // The previews: the line art on white, and the colouring under its line art.
    cb::Image* ImgPagePreview = nullptr;
    cb::Image* ImgColouringPaper = nullptr;
    cb::Image* ImgColouringLine = nullptr;
};

class DetailPrintCtr : public cb::Component, public DetailPrintLinks {
public:
    using Links = DetailPrintLinks;
    // Takes the references; throws cb::WiringError naming any that is missing (onCreate checks
    // again, for a choice that was never wired).
    void Wire(const Links& links);

    void OnClick_Print();  // opens the choice
    void OnClick_Choose(PrintKind kind);
    void OnClick_Cancel();
    bool BoxOpen() const { return goPrintBox->activeSelf(); }
    // Closes the choice and lets its previews go.
    void CloseBox();
    // A print on its way (the desktop's worker).
    bool Busy() const;

    void onCreate() override;
    void update() override;
    void onDisable() override;

private:
    void report(const PrintOutcome& outcome);
#ifdef CB_HAVE_CAIRO
    std::unique_ptr<PrintJob> job;
#endif
};
