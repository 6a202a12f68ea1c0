#include "screens/ImportWords.h"

#include "import/ImportJob.h"

namespace import_words {

using picture_import::ImportFault;

TextId TextOf(ImportFault fault) {
    switch (fault) {
        case ImportFault::PictureEmpty: return TextId::PictureEmpty;
        case ImportFault::PictureSideTooLarge: return TextId::PictureSideTooLarge;
        case ImportFault::PictureTooManyPixels: return TextId::PictureTooManyPixels;
        case ImportFault::FileTooLarge: return TextId::FileTooLarge;
        case ImportFault::NotAPicture: return TextId::NotAPicture;
        case ImportFault::PictureUnreadable: return TextId::PictureUnreadable;
        case ImportFault::NoPictureFile: return TextId::NoPictureFile;
        case ImportFault::FileUnreadable: return TextId::FileUnreadable;
        case ImportFault::ImportFull: return TextId::ImportFull;
        case ImportFault::JpegCutShort: return TextId::JpegCutShort;
        case ImportFault::JpegDamaged: return TextId::JpegDamaged;
        case ImportFault::JpegUnsupported: return TextId::JpegUnsupported;
        case ImportFault::PngCutShort: return TextId::PngCutShort;
        case ImportFault::PngDamaged:
        case ImportFault::PngDataShort:
        case ImportFault::PngDataCorrupt: return TextId::PngDamaged;
        case ImportFault::NoLines: return TextId::NoLines;
        case ImportFault::NothingEnclosed: return TextId::NothingEnclosed;
        case ImportFault::NotKept: return TextId::ImportNotKept;
        case ImportFault::Failed:
        case ImportFault::Count: break;
    }
    return TextId::ImportFailed;
}

std::string Words(ImportFault fault, const std::vector<std::string>& facts) {
    // A PNG whose image data ends early or is corrupt is a damaged PNG, with what is wrong in the
    // same language.
    if (fault == ImportFault::PngDataShort)
        return Strings::Format(TextId::PngDamaged, {Strings::Get(TextId::PngDataShort)});
    if (fault == ImportFault::PngDataCorrupt)
        return Strings::Format(TextId::PngDamaged, {Strings::Get(TextId::PngDataCorrupt)});
    return Strings::Format(TextOf(fault), facts);
}

std::string Words(const picture_import::ImportError& e) { return Words(e.fault, e.facts); }

std::string Words(const ImportJob& job) {
    return job.Refused() ? Words(job.Refusal(), job.RefusalFacts()) : std::string();
}

}  // namespace import_words
