#include "store/StoreError.h"

#include "core/ScreenText.h"
#include "core/Strings.h"

std::string SaveFailedText(const std::exception& failure) {
    const auto* store = dynamic_cast<const StoreError*>(&failure);
    if (!store) return ScreenText::SaveFailed();
    std::string name = store->path();
    while (name.size() > 1 && name.back() == '/') name.pop_back();
    if (const auto slash = name.find_last_of('/'); slash != std::string::npos) name.erase(0, slash + 1);
    switch (store->cause()) {
        case StoreError::Cause::FolderInFilesPlace: return Strings::Format(TextId::SaveBlockedByFolder, {name});
        case StoreError::Cause::FileInFoldersPlace: return Strings::Format(TextId::SaveBlockedByFile, {name});
        case StoreError::Cause::Failed: break;
    }
    return ScreenText::SaveFailed();
}
