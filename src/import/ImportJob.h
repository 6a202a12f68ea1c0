#pragma once
// One import of a person's picture, done in steps of bounded work so that the window keeps
// drawing (and a progress bar moves) while it runs, with or without threads: read the file (and
// the picture's header), decode it (in eight bands of rows), find the sheet a photo shows, fit the
// page to the paper (straightened, or the whole picture where there is no sheet), the
// sketch's own steps (lines, specks, gaps, the region map), encode the two pictures, write the
// three files one a step, the record last. The caller runs Step() until it answers false, as
// many steps a frame as fit its frame's share (scene::PictureDropCtr).
//
// A refused picture (not a picture, damaged, too large, no lines) or a failed write ends the job
// with the reason to show and nothing stored (pictures it wrote before the failure go again, as
// they do when an unfinished job is dropped); a finished job has stored the import under Number().
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "import/Picture_Import.h"
#include "import/SheetFinder.h"

class ImportJob {
public:
    // The picture file at `path`, stored in `folder` (ending in '/') under its file name.
    static std::unique_ptr<ImportJob> FromFile(std::string folder, std::string path);
    // A picture the platform decoded already; `name` is what the person's file was called.
    static std::unique_ptr<ImportJob> FromPicture(std::string folder, const std::string& name,
                                                  picture_import::GrayPicture picture);

    // Reads the picture file at `path`, turns it into a sketch and stores it under its file name
    // (without extension), all at once (a job run to its end). Returns its number; throws
    // picture_import::ImportError with the reason shown to the person (nothing is then stored) or
    // StoreError.
    static int ImportFile(const std::string& folder, const std::string& path, int* regions = nullptr);
    // The same for a picture the platform decoded already (its luminance at any size up to the
    // pixel limit); `name` is what the person's file was called.
    static int ImportPicture(const std::string& folder, const std::string& name,
                             const picture_import::GrayPicture& picture);

    ~ImportJob();

    // Does the next step. False once the job has finished, stored or refused.
    bool Step();
    // Runs every remaining step at once; throws the refusal (ImportError, StoreError) if any.
    int RunToEnd();

    [[nodiscard]] bool Finished() const { return eStep == Phase::Finished; }
    [[nodiscard]] bool Refused() const { return bool(pFailure); }
    [[nodiscard]] float Progress() const;        // 0..1
    [[nodiscard]] const char* StepName() const;  // the next step's: "read", "decode", ...
    // The fault of a refusal (ImportFault::Count while there is none) and its facts; the screen
    // words them (screens/ImportWords.h).
    [[nodiscard]] picture_import::ImportFault Refusal() const { return eRefusal; }
    [[nodiscard]] const std::vector<std::string>& RefusalFacts() const { return listRefusalFacts; }
    [[nodiscard]] const std::string& Name() const { return strName; }
    // What the person gave: the file's path, or the decoded picture's name.
    [[nodiscard]] const std::string& Source() const { return strPath.empty() ? strName : strPath; }
    [[nodiscard]] int Number() const { return nNumber; }  // the stored import k (1..)
    [[nodiscard]] int Regions() const { return nRegions; }

    // A file name's bytes as readable UTF-8: well-formed UTF-8 kept, every other byte read as
    // Latin-1 (what an old memory stick's names mostly are).
    static std::string ReadableName(const std::string& bytes);

private:
    enum class Phase {
        Read,
        Decode,
        Find,
        Fit,
        Sketch,
        EncodeMap,
        EncodeLine,
        StoreMap,
        StoreLine,
        StoreRecord,
        Finished
    };
    ImportJob() = default;
    [[nodiscard]] float PhaseDone(Phase phase) const;
    void DropStored();

    Phase eStep = Phase::Read;
    std::string strFolder, strPath, strName;
    picture_import::ImportFault eRefusal = picture_import::ImportFault::Count;
    std::vector<std::string> listRefusalFacts;
    std::vector<uint8_t> arrBytes;
    std::unique_ptr<picture_import::PictureDecoder> scDecoder;  // reads arrBytes: declared after it
    picture_import::GrayPicture picture;
    picture_import::SheetCorners sheet;  // where the photo's sheet is, once looked for
    std::unique_ptr<picture_import::SketchMaker> scMaker;
    picture_import::Sketch sketch;
    std::vector<uint8_t> arrMapPng, arrLinePng;
    std::exception_ptr pFailure;
    int nNumber = 0;
    int nStoring = 0;  // the number the files are being written under, until the record is in
    int nRegions = 0;
    bool bStartsDecoded = false;
};
