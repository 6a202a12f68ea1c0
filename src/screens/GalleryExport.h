#pragma once
// The gallery export of the selection screen's save button: the chosen sketch's colouring with
// its line art laid on top, written as a PNG where the phone's gallery finds it.
//
// Folder: on Android the shared storage root (the persistent data path cut just before its first
// "Android") + "/DCIM/Colorbook/", created when missing, and a media-scanner broadcast follows
// the write; elsewhere the folder the app was given (cb::Application::exportFolder: the
// pictures folder's Colorbook/ on a desktop), or "./SaveSketch/" under the working directory when
// none was, also created when missing.
// File: "MySketch_" + "yyyy-MM-dd HH_mm_ss" + ".png"; a second export in the same second
// replaces the first. The file is written to a temporary name, created exclusively without
// following links, and renamed, so a failed write leaves no partial picture and a link planted
// at the temporary name is never written through.
#include <stdexcept>
#include <string>
#include <vector>

#include "os/DateTime.h"
#include "render/Texture.h"

class ExportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class GalleryExport {
public:
    static constexpr const char* kScanAction = "android.intent.action.MEDIA_SCANNER_SCAN_FILE";

    // A new paper-sized, fully opaque picture as the screen shows it: the colouring over white
    // paper, the line art blended over it with its own opacity (its soft edge blends into the
    // colour; nothing of the picture is see-through).
    static cb::TexturePtr ComposeSketch(const cb::Texture& colouring, const cb::Texture& lineArt);
    // The same into the pixels of `out` (paper-sized) inside `area` alone.
    static void ComposeInto(const cb::Texture& colouring, const cb::Texture& lineArt, cb::Texture& out,
                            cb::IntRect area);

    // The export folder, ending in "/". Throws ExportError on Android when the persistent data
    // path holds no "Android".
    static std::string FolderPath();
    // "MySketch_2025-02-01 09_05_03.png" for 09:05:03 on 1 February 2025.
    static std::string FileName(const cb::DateTime& when);

    // Composes, encodes and writes the picture named after the current local time; on Android
    // asks the media scanner to add it. Returns the path written. Throws ExportError naming what
    // failed; nothing is written or sent past the failing step.
    static std::string Export(const cb::Texture& colouring, const cb::Texture& lineArt);

    // "MySketch_2025-02-01 09_05_03 replay.png": a replay saved as an animated PNG.
    static std::string ReplayFileName(const cb::DateTime& when);

    // Writes finished picture bytes under `name` in the export folder, as Export does (the folder
    // made when missing, the write atomic, a taken name replaced by the first free one beside it,
    // the media scanner told on Android). Returns the path written.
    static std::string Write(const std::vector<uint8_t>& png, const std::string& name);

    // Removes the temporary files of exports that were killed part-way from the export folder.
    // Called at start by the app that owns the store folder. Returns how many went.
    static int RemoveLeftovers();
};
