/*
 * Turns a failed save into the sentence the balloon shows, in Korean or English, naming the file
 * or folder when something of the wrong kind holds its place.
 */
#include "store/StoreError.h"

#include "core/ScreenText.h"

std::string SaveFailedText(const std::exception& failure) {
    const auto* store = dynamic_cast<const StoreError*>(&failure);
    if (!store) return ScreenText::SaveFailed();
    // Slashes at the end go first, or the cut after the last slash would leave nothing: "a/Art/"
    // becomes "a/Art", then "Art".
    std::string name = store->path();
    while (name.size() > 1 && name.back() == '/') name.pop_back();
    if (const auto slash = name.find_last_of('/'); slash != std::string::npos) name.erase(0, slash + 1);
    const bool korean = ScreenText::IsKorean();
    switch (store->cause()) {
        case StoreError::Cause::FolderInFilesPlace:
            return korean ? "저장할 수 없어요: " + name + " 자리에 폴더가 있어요. 폴더를 치우면 다음에 저장돼요"
                          : "Cannot save: a folder named " + name + " is in the way. Move it and it saves next time";
        case StoreError::Cause::FileInFoldersPlace:
            return korean ? "저장할 수 없어요: " + name + " 폴더 자리에 파일이 있어요. 파일을 치우면 다음에 저장돼요"
                          : "Cannot save: " + name + " is a file, not a folder. Move it and it saves next time";
        case StoreError::Cause::Failed: break;
    }
    return ScreenText::SaveFailed();
}
