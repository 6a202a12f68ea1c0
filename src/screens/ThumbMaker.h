#pragma once
// The selection screen's thumbnails, made ahead of the frame that shows them. A thumbnail is a
// paper-sized picture (a stored colouring, or a sketch's line art) decoded and shrunk to the size
// its slot shows it at; decoding twelve of them took the whole first frame of the screen and of
// every page slide. The screens ask for the thumbnails of a page before it shows (Want: the
// title's Start, the pages beside the one shown), and the refresh that shows them takes what was
// made (Take); anything not made ahead is made there, by the same Make, so a thumbnail is the
// same picture either way.
//
// Natively a thread of its own makes them, below the frames (nice 10); the browser build has no
// threads and makes one in each Pump (a screen's frame while it is shown). Requests, results and
// the queue are the main thread's to change; the worker sees only a request it copied.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "render/Texture.h"

class ThumbMaker {
public:
    struct Request {
        enum class Kind { Colouring, Line };
        Kind eKind = Kind::Colouring;
        int nNumber = 0;  // the sketch number (from 1)
        int nWidth = 0, nHeight = 0;
        // Colouring: the stored PNG, or none for white paper, and the blank paper's colour.
        std::shared_ptr<const std::vector<uint8_t>> bytes;
        cb::Rgba8 clrPaper{255, 255, 255, 255};
        // Line: the resource path (the picture's name) and its file.
        std::string strPath;
        std::string strFile;
        [[nodiscard]] bool Same(const Request& o) const;
    };
    struct Made {
        // The thumbnail (the request's size); null when the line art could not be read, which
        // the direct path then reports as it always did.
        std::unique_ptr<cb::Texture> texture;
        // Colouring: why the stored bytes showed as white paper (empty when they decoded).
        std::string strWhy;
    };

    static ThumbMaker& Instance();
    ~ThumbMaker();

    // The thumbnail of a request, made now (any thread): a colouring that is not a paper-sized
    // picture is white paper, with the reason in strWhy.
    static Made Make(const Request& request);

    // A thumbnail made elsewhere for `request` (from a picture equal to what it would decode),
    // taken as if made ahead; replaces an equal request.
    void Give(Request request, Made made);
    // Asks for a thumbnail ahead. A request equal to one waiting, under way or made is left be.
    void Want(Request request);
    // The thumbnail made ahead for an equal request, handed over once; waits for one under way;
    // nothing when it was not asked for (or is still waiting: it is then dropped).
    std::optional<Made> Take(const Request& request);
    // Browser build: makes one waiting thumbnail; returns whether more wait. Natively nothing.
    bool Pump();
    // Drops everything asked for or made of sketch `number` (a removed picture's number is taken
    // again by a later import), or of every sketch.
    void Forget(int number);
    void Clear();
    // Tests: how many requests wait, run or are made.
    [[nodiscard]] size_t Held() const;
    // Tests: how many thumbnails Take handed over made ahead, since the start.
    [[nodiscard]] size_t Taken() const;
    // A request waits or is under way.
    [[nodiscard]] bool Busy() const;
    // Tests: waits until nothing waits or runs (the browser build makes them now).
    void Drain();

    // Made thumbnails kept at most (three pages of six colourings and six line arts).
    static constexpr size_t kMostKept = 36;

    struct Impl;

private:
    ThumbMaker();
    std::unique_ptr<Impl> impl_;
};
