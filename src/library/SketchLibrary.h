#pragma once
// Which files belong to a sketch, and everything that reads or writes them, in one place: the
// pictures a sketch is drawn from (its region map and line art: the book's in the assets, one's
// own in the data folder, ImportedSketches), read afresh or read ahead; its colouring (the book's
// through the store's record, one's own in its own file beside its pictures); which colourings of
// one's own are newer in memory than in their file (a write failed); and the removal of a picture
// of one's own. The canvas, the selection screen, the import and the store's callers ask it.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/Sketch_Info.h"
#include "library/SketchRef.h"
#include "render/Texture.h"

class SketchLibrary {
public:
    // The two pictures of a sketch: the region map ("a") and the line art ("b").
    enum class Picture { Map, Line };

    // --- names ----------------------------------------------------------------------------------
    // The book's sketch n's asset folder: "sketch/00" + ("0" when 9 or less) + n + "/".
    static std::string BookFolder(int n);
    // A book sketch's picture as a resource path ("sketch/0003/b"); a picture of one's own as its
    // file in the data folder ("<data folder>Picture002b.png").
    static std::string PicturePath(SketchRef ref, Picture picture);
    // The data folder the store and one's own pictures live in (ends in '/').
    static const std::string& DataFolder();

    // --- pictures -------------------------------------------------------------------------------
    // Read without the resource cache: they are needed while one sketch is open, and caching all
    // twelve of each would hold about 160 MB. One picture can be read ahead: the loader reads the
    // line art in one of its light frames, so the frame that opens the canvas does not also
    // decode it.
    //
    // The picture decoded afresh, or the one read ahead for it (handed over once). Throws
    // cb::ResourceError naming it (and the asset root, or the data folder) when it is missing or
    // damaged.
    static cb::TexturePtr LoadPicture(SketchRef ref, Picture picture);
    // Reads a picture ahead for the next LoadPicture of it, replacing any earlier read-ahead. A
    // failure is kept and thrown by that LoadPicture.
    static void Prefetch(SketchRef ref, Picture picture);
    // The picture decoded afresh, leaving any read-ahead alone (for a screen that shows sketches
    // while none is open). Throws cb::ResourceError as LoadPicture does.
    static cb::TexturePtr ReadPicture(SketchRef ref, Picture picture);
    // The file ReadPicture decodes, for a reader on another thread (which reads it itself).
    static std::string PictureFile(SketchRef ref, Picture picture);
    static void DropPrefetch();

    // --- colourings -----------------------------------------------------------------------------
    // The sketch's record in G_Data.arrSketch (one's own picture's is made when first asked for;
    // the book's twelve always have theirs).
    static Sketch_Info& Record(SketchRef ref);
    // The colouring as the app holds it: the book's in G_Data; one's own G_Data's while a write
    // of it has failed (memory is newer than the file), else its file. Nothing when never coloured.
    static std::optional<std::vector<uint8_t>> Colouring(SketchRef ref);
    // Stores G_Data's colouring: one's own picture into its own colouring file with its undo
    // history (never locked), one of the book's twelve through the store. Throws when it cannot
    // be written; the colouring stays in memory (and, for one's own, counts as unwritten).
    static void StoreColouring(SketchRef ref);
    // What writes the PNG bytes of the colouring to where it belongs, for a writer away from the
    // main thread; made here, where the store's state lives. Throws, when called, what the write
    // throws (for a book sketch whose file cannot be made ready: that failure).
    static std::function<void(const std::vector<uint8_t>&)> ColouringWriter(SketchRef ref);
    // A write of the colouring came back: `written` or failed (then readers keep to memory until a
    // write succeeds).
    static void Written(SketchRef ref, bool written);
    // Whether a colouring of one's own waits to be written (its last write failed).
    static bool Unwritten(SketchRef ref);
    // Writes every such colouring again (at pause and quit); a failure is logged and the
    // colouring stays in memory.
    static void StoreUnwritten();

    // --- removal --------------------------------------------------------------------------------
    // Removes a picture of one's own: its files (the record first, so it disappears whole), and
    // what the app holds of it (colouring, undo history, finish mark, the unwritten state), since a
    // later import may take its number. False (logged, nothing of memory forgotten) when its record
    // is still there; a book sketch is never removed.
    static bool Remove(SketchRef ref);

    // Tests: forgets the read-ahead and the unwritten state, as at a new start.
    static void ResetForTest();
};
