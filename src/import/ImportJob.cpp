#include "import/ImportJob.h"

#include <filesystem>

#include "core/G_Def.h"
#include "library/ImportedSketches.h"
#include "codecs/Png.h"
#include "os/FileRead.h"
#include "os/Log.h"
#include "store/AtomicFile.h"
#include "store/StoreError.h"

using picture_import::ImportError;
using picture_import::ImportFault;

namespace {
constexpr size_t kMaxFileBytes = size_t(picture_import::kMaxFileBytes);

// The length of the well-formed UTF-8 sequence at s[i] (no overlong forms, no surrogates, at
// most U+10FFFF), or 0.
size_t utf8Sequence(const std::string& s, size_t i) {
    const auto b = [&](size_t k) { return k < s.size() ? uint8_t(s[k]) : uint8_t(0); };
    const uint8_t c = b(i);
    auto cont = [&](size_t k) { return (b(k) & 0xC0) == 0x80; };
    if (c < 0x80) return 1;
    if (c >= 0xC2 && c <= 0xDF) return cont(i + 1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        const uint8_t lo = c == 0xE0 ? 0xA0 : 0x80, hi = c == 0xED ? 0x9F : 0xBF;
        return b(i + 1) >= lo && b(i + 1) <= hi && cont(i + 2) ? 3 : 0;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        const uint8_t lo = c == 0xF0 ? 0x90 : 0x80, hi = c == 0xF4 ? 0x8F : 0xBF;
        return b(i + 1) >= lo && b(i + 1) <= hi && cont(i + 2) && cont(i + 3) ? 4 : 0;
    }
    return 0;
}

std::vector<uint8_t> encodeRgba(const std::vector<uint8_t>& rgba, const picture_import::Sketch& sketch) {
    return cb::png::encode(rgba.data(), sketch.width, sketch.height, std::ptrdiff_t(sketch.width) * 4);
}
}  // namespace

std::string ImportJob::ReadableName(const std::string& bytes) {
    // A file name is bytes: an old memory stick's is often Latin-1. Well-formed UTF-8 stays as it
    // is; any other byte is read as the Latin-1 letter it most likely was ("Caf\xE9" is "Café").
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        const size_t n = utf8Sequence(bytes, i);
        if (n) {
            out.append(bytes, i, n);
            i += n;
        } else {
            const uint8_t c = uint8_t(bytes[i++]);
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

std::unique_ptr<ImportJob> ImportJob::FromFile(std::string folder, std::string path) {
    std::unique_ptr<ImportJob> job(new ImportJob);
    job->strFolder = std::move(folder);
    job->strName = ReadableName(std::filesystem::path(path).stem().string());
    if (job->strName.empty()) job->strName = "Picture";
    job->strPath = std::move(path);
    return job;
}

std::unique_ptr<ImportJob> ImportJob::FromPicture(std::string folder, const std::string& name,
                                                  picture_import::GrayPicture picture) {
    std::unique_ptr<ImportJob> job(new ImportJob);
    job->strFolder = std::move(folder);
    job->strName = ReadableName(std::filesystem::path(name).stem().string());
    if (job->strName.empty()) job->strName = "Picture";
    job->picture = std::move(picture);
    job->eStep = Phase::Find;
    job->bStartsDecoded = true;
    try {
        picture_import::checkSize(job->picture.width, job->picture.height);
        if (job->picture.v.size() != size_t(job->picture.width) * size_t(job->picture.height))
            throw ImportError(ImportFault::PictureUnreadable);
    } catch (const ImportError& e) {
        job->pFailure = std::current_exception();
        job->eRefusal = e.fault;
        job->listRefusalFacts = e.facts;
        job->eStep = Phase::Finished;
    }
    return job;
}

float ImportJob::Progress() const {
    if (eStep == Phase::Finished) return 1.0f;
    // A picture the platform decoded starts at the fitting: its bar runs from 0 all the same.
    const float start = bStartsDecoded ? PhaseDone(Phase::Find) : 0.0f;
    return (PhaseDone(eStep) - start) / (1.0f - start);
}

const char* ImportJob::StepName() const {
    switch (eStep) {
        case Phase::Read: return "read";
        case Phase::Decode: return "decode";
        case Phase::Find: return "find";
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

float ImportJob::PhaseDone(Phase phase) const {
    // Shares of the work as the steps take on a 12-megapixel photo (bench/import): decoding over a
    // quarter, the sketch's own steps a half, fitting, encoding and storing the rest.
    switch (phase) {
        case Phase::Read: return 0.0f;
        case Phase::Decode: return 0.03f + 0.25f * (scDecoder ? scDecoder->progress() : 0.0f);
        case Phase::Find: return 0.28f;
        case Phase::Fit: return 0.31f;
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

bool ImportJob::Step() {
    if (eStep == Phase::Finished) return false;
    const int W = G_Def::SIZE::PAPER_WIDTH, H = G_Def::SIZE::PAPER_HEIGHT;
    try {
        switch (eStep) {
            case Phase::Read: {
                std::error_code ec;
                const std::string shown = ReadableName(strPath);
                if (!std::filesystem::is_regular_file(strPath, ec))
                    throw ImportError(ImportFault::NoPictureFile, {shown});
                try {
                    arrBytes = cb::readRegularFile(strPath, kMaxFileBytes);
                } catch (const cb::FileReadError& e) {
                    if (std::filesystem::file_size(strPath, ec) > kMaxFileBytes && !ec)
                        throw ImportError(ImportFault::FileTooLarge);
                    throw ImportError(ImportFault::FileUnreadable, {shown, ReadableName(e.what())});
                }
                // The header is read here; the pixels a band of rows a step.
                scDecoder = std::make_unique<picture_import::PictureDecoder>(arrBytes, picture_import::kDecodeScale * W,
                                                                             picture_import::kDecodeScale * H);
                eStep = Phase::Decode;
                break;
            }
            case Phase::Decode:
                if (!scDecoder->step()) {
                    picture = scDecoder->take();
                    scDecoder.reset();
                    arrBytes = {};
                    eStep = Phase::Find;
                }
                break;
            case Phase::Find:
                sheet = picture_import::findSheet(picture);
                eStep = Phase::Fit;
                break;
            case Phase::Fit:
                scMaker = std::make_unique<picture_import::SketchMaker>(
                    sheet.found ? picture_import::warpSheet(picture, sheet, W, H)
                                : picture_import::fitInto(picture, W, H));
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
                arrMapPng = encodeRgba(picture_import::regionMapRgba(sketch), sketch);
                eStep = Phase::EncodeLine;
                break;
            case Phase::EncodeLine:
                arrLinePng = encodeRgba(picture_import::lineArtRgba(sketch), sketch);
                sketch = {};
                eStep = Phase::StoreMap;
                break;
            // One file a step (each written and fsync'ed whole); the record last, as Store does.
            case Phase::StoreMap:
                nStoring = ImportedSketches::FreeNumber(strFolder);
                if (!nStoring)
                    throw ImportError(ImportFault::ImportFull, {std::to_string(ImportedSketches::kMaxImports)});
                store::AtomicFile::write(strFolder + ImportedSketches::MapFileName(nStoring), arrMapPng);
                arrMapPng = {};
                eStep = Phase::StoreLine;
                break;
            case Phase::StoreLine:
                store::AtomicFile::write(strFolder + ImportedSketches::LineFileName(nStoring), arrLinePng);
                arrLinePng = {};
                eStep = Phase::StoreRecord;
                break;
            case Phase::StoreRecord:
                ImportedSketches::WriteRecord(strFolder, nStoring, strName);
                nNumber = nStoring;
                eStep = Phase::Finished;
                break;
            case Phase::Finished: break;
        }
    } catch (const std::exception& e) {
        pFailure = std::current_exception();
        // A refusal carries its fault and facts. A store failure's own text is English and names
        // a path of the device, and anything else (memory running out, a library's own exception)
        // is no text for the person either: it goes to the log, and the person is told that
        // nothing was kept.
        if (const auto* refusal = dynamic_cast<const ImportError*>(&e)) {
            eRefusal = refusal->fault;
            listRefusalFacts = refusal->facts;
        } else if (dynamic_cast<const StoreError*>(&e)) {
            cb::Log::error("cannot store the import of " + ReadableName(Source()) + ": " + e.what());
            eRefusal = picture_import::ImportFault::NotKept;
        } else {
            cb::Log::error("the import of " + ReadableName(Source()) + " failed: " + e.what());
            eRefusal = picture_import::ImportFault::Failed;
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

ImportJob::~ImportJob() { DropStored(); }

void ImportJob::DropStored() {
    // Files written under a number the job never finished with are no import: they go (the
    // number had no record when the job took it), so a job that failed or was dropped (the app
    // going down) leaves nothing of itself.
    if (nStoring && !nNumber) ImportedSketches::Remove(strFolder, nStoring);
    nStoring = 0;
}

int ImportJob::RunToEnd() {
    while (Step()) {
    }
    if (pFailure) std::rethrow_exception(pFailure);
    return nNumber;
}

int ImportJob::ImportFile(const std::string& folder, const std::string& path, int* regions) {
    const auto job = FromFile(folder, path);
    const int k = job->RunToEnd();
    if (regions) *regions = job->Regions();
    return k;
}

int ImportJob::ImportPicture(const std::string& folder, const std::string& name,
                             const picture_import::GrayPicture& picture) {
    return FromPicture(folder, name, picture)->RunToEnd();
}
