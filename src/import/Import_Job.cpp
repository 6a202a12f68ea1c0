#include "import/Import_Job.h"

#include <filesystem>

#include "core/G_Def.h"
#include "core/ScreenText.h"
#include "import/Imported_Sketches.h"
#include "platform/FileRead.h"
#include "platform/Log.h"
#include "store/AtomicFile.h"
#include "store/StoreError.h"

using picture_import::ImportError;

namespace {
constexpr size_t kMaxFileBytes = size_t(picture_import::kMaxFileBytes);
}

std::unique_ptr<Import_Job> Import_Job::FromFile(std::string folder, std::string path) {
    std::unique_ptr<Import_Job> job(new Import_Job);
    job->strFolder = std::move(folder);
    job->strName = std::filesystem::path(path).stem().string();
    job->strPath = std::move(path);
    return job;
}

std::unique_ptr<Import_Job> Import_Job::FromPicture(std::string folder, std::string name,
                                                    picture_import::GrayPicture picture) {
    std::unique_ptr<Import_Job> job(new Import_Job);
    job->strFolder = std::move(folder);
    job->strName = std::filesystem::path(name).stem().string();
    if (job->strName.empty()) job->strName = "Picture";
    job->picture = std::move(picture);
    job->eStep = Phase::Fit;
    job->bStartsDecoded = true;
    try {
        picture_import::checkSize(job->picture.width, job->picture.height);
        if (job->picture.v.size() != size_t(job->picture.width) * size_t(job->picture.height))
            throw ImportError(ScreenText::Pick("이 그림을 읽을 수 없어요.", "This picture could not be read."));
    } catch (const std::exception& e) {
        job->pFailure = std::current_exception();
        job->strMessage = e.what();
        job->eStep = Phase::Finished;
    }
    return job;
}

float Import_Job::Progress() const {
    if (eStep == Phase::Finished) return 1.0f;
    // A picture the platform decoded starts at the fitting: its bar runs from 0 all the same.
    const float start = bStartsDecoded ? PhaseDone(Phase::Fit) : 0.0f;
    return (PhaseDone(eStep) - start) / (1.0f - start);
}

const char* Import_Job::StepName() const {
    switch (eStep) {
        case Phase::Read: return "read";
        case Phase::Decode: return "decode";
        case Phase::Fit: return "fit";
        case Phase::Sketch: return "sketch";
        case Phase::EncodeMap: return "encode_map";
        case Phase::EncodeLine: return "encode_line";
        case Phase::StoreMap: return "store_map";
        case Phase::StoreLine: return "store_line";
        case Phase::StoreRecord: return "store_record";
        case Phase::Finished: return "finished";
    }
    return "finished";
}

float Import_Job::PhaseDone(Phase phase) const {
    // Shares of the work as the steps take on a 12-megapixel photo (bench/import): decoding over a
    // quarter, the sketch's own steps a half, fitting, encoding and storing the rest.
    switch (phase) {
        case Phase::Read: return 0.0f;
        case Phase::Decode: return 0.01f + 0.27f * (scDecoder ? scDecoder->progress() : 0.0f);
        case Phase::Fit: return 0.28f;
        case Phase::Sketch: return 0.34f + 0.52f * (scMaker ? scMaker->progress() : 0.0f);
        case Phase::EncodeMap: return 0.86f;
        case Phase::EncodeLine: return 0.89f;
        case Phase::StoreMap: return 0.92f;
        case Phase::StoreLine: return 0.95f;
        case Phase::StoreRecord: return 0.98f;
        case Phase::Finished: return 1.0f;
    }
    return 1.0f;
}

bool Import_Job::Step() {
    if (eStep == Phase::Finished) return false;
    const int W = G_Def::SIZE::PAPER_WIDTH, H = G_Def::SIZE::PAPER_HEIGHT;
    try {
        switch (eStep) {
            case Phase::Read: {
                std::error_code ec;
                if (!std::filesystem::is_regular_file(strPath, ec))
                    throw ImportError(ScreenText::IsKorean() ? strPath + " 에 그림 파일이 없어요."
                                                             : "There is no picture file at " + strPath + ".");
                try {
                    arrBytes = cb::readRegularFile(strPath, kMaxFileBytes);
                } catch (const cb::FileReadError& e) {
                    if (std::filesystem::file_size(strPath, ec) > kMaxFileBytes && !ec)
                        throw ImportError(picture_import::fileTooLargeMessage());
                    throw ImportError(ScreenText::IsKorean()
                                          ? strPath + " 파일을 읽을 수 없어요 (" + e.what() + ")."
                                          : "The file " + strPath + " cannot be read (" + e.what() + ").");
                }
                // The header is read here; the pixels a band of rows a step.
                scDecoder = std::make_unique<picture_import::PictureDecoder>(arrBytes, W, H);
                eStep = Phase::Decode;
                break;
            }
            case Phase::Decode:
                if (!scDecoder->step()) {
                    picture = scDecoder->take();
                    scDecoder.reset();
                    arrBytes = {};
                    eStep = Phase::Fit;
                }
                break;
            case Phase::Fit:
                scMaker = std::make_unique<picture_import::SketchMaker>(picture_import::fitInto(picture, W, H));
                picture = {};
                eStep = Phase::Sketch;
                break;
            case Phase::Sketch:
                if (!scMaker->step()) {
                    sketch = scMaker->take();
                    scMaker.reset();
                    nRegions = sketch.regions;
                    eStep = Phase::EncodeMap;
                }
                break;
            case Phase::EncodeMap:
                arrMapPng = Imported_Sketches::EncodeMap(sketch);
                eStep = Phase::EncodeLine;
                break;
            case Phase::EncodeLine:
                arrLinePng = Imported_Sketches::EncodeLine(sketch);
                sketch = {};
                eStep = Phase::StoreMap;
                break;
            // One file a step (each written and fsync'ed whole); the record last, as Store does.
            case Phase::StoreMap:
                nStoring = Imported_Sketches::FreeNumber(strFolder);
                store::AtomicFile::write(strFolder + Imported_Sketches::MapFileName(nStoring), arrMapPng);
                arrMapPng = {};
                eStep = Phase::StoreLine;
                break;
            case Phase::StoreLine:
                store::AtomicFile::write(strFolder + Imported_Sketches::LineFileName(nStoring), arrLinePng);
                arrLinePng = {};
                eStep = Phase::StoreRecord;
                break;
            case Phase::StoreRecord:
                Imported_Sketches::WriteRecord(strFolder, nStoring, strName);
                nNumber = nStoring;
                eStep = Phase::Finished;
                break;
            case Phase::Finished:
                break;
        }
    } catch (const std::exception& e) {
        pFailure = std::current_exception();
        // A store failure's own text is English and names a path of the device: it goes to the
        // log, and the person is told in their language that nothing was kept.
        if (dynamic_cast<const StoreError*>(&e)) {
            cb::Log::error("cannot store the import of " + Source() + ": " + e.what());
            strMessage = ScreenText::ImportNotKept();
        } else {
            strMessage = e.what();
        }
        DropStored();
        scDecoder.reset();
        arrBytes = {};
        picture = {};
        scMaker.reset();
        sketch = {};
        eStep = Phase::Finished;
    }
    return eStep != Phase::Finished;
}

Import_Job::~Import_Job() { DropStored(); }

void Import_Job::DropStored() {
    // Files written under a number the job never finished with are no import: they go (the
    // number had no record when the job took it), so a job that failed or was dropped (the app
    // going down) leaves nothing of itself.
    if (nStoring && !nNumber) Imported_Sketches::Remove(strFolder, nStoring);
    nStoring = 0;
}

int Import_Job::RunToEnd() {
    while (Step()) {
    }
    if (pFailure) std::rethrow_exception(pFailure);
    return nNumber;
}
