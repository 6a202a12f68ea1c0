#pragma once
// Replays a text script of input, one step per frame, for demos and end-to-end tests.
//
//   frames N            let N frames run
//   wait-ms N           let N milliseconds of frames run
//   tap P               press at P, release on the next frame
//   press P / move P / release
//   drag P1 P2 STEPS    press at P1, move to P2 in STEPS frames, release
//   pinch P D1 D2 STEPS two touches about P, their distance going from D1 to D2
//   pan P1 P2 STEPS D   two touches D apart, their midpoint moving from P1 to P2
//   key back|undo|redo  the back key, or the undo or redo shortcut
//   tap2 P              a quick two-finger tap about P (fingers 120 pixels apart)
//   screenshot F.png    write the current picture
//   dump F.json         write every object: name, path, active flags, screen rectangle, widget data
//                       (a filled image's fill amount as "fill")
//   drop F              a file dropped on the window
//   pick F|cancel       what the person picks the next time the app asks for a picture
//   pause / resume      send the app to the background and back
//   quit
// A point P is "X Y" in window pixels from the top-left corner, "@Name" (the centre of the one
// active object with that name) or "@Name+DX,DY" (that centre moved by DX, DY world units).
// `#` starts a comment.
#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Input.h"
#include "base/Math.h"
#include "services/PictureSource.h"

namespace cb {

class Engine;

// The picture chooser of a scripted run: each "pick" is the answer to one later request, in
// order; a path arrives as a dropped file, "cancel" as nothing. With no answer left it cannot ask.
class ScriptedPictureSource : public PictureSource {
public:
    explicit ScriptedPictureSource(Input& input) : input_(input) {}
    // Installs the scripted chooser (unless it is already the one) and queues `path`.
    static void answer(Input& input, std::string path);
    bool open() override;

private:
    Input& input_;
    std::deque<std::string> answers_;
};

class ScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ScriptPlayer {
public:
    struct Point {
        bool named = false;
        std::string name;
        Vec2 value;  // pixels (top-left origin), or the world offset of a named point
    };
    struct Command {
        std::string op;
        std::vector<Point> points;
        std::vector<double> numbers;
        std::string text;
        int line = 0;
    };

    // A script file is a regular file of at most this many bytes.
    static constexpr size_t kMaxScriptBytes = size_t(4) << 20;

    // Parses a script; throws ScriptError naming the file and line of a bad line, and for a path
    // that is not a regular file or is larger than kMaxScriptBytes.
    static ScriptPlayer fromFile(const std::string& path);
    static ScriptPlayer fromText(const std::string& text, const std::string& name = "script");

    void setFrameMs(double ms) { frameMs_ = ms; }
    // Runs the script's work for the coming frame. Throws ScriptError for a failing step.
    void beforeFrame(Engine& engine);
    [[nodiscard]] bool finished() const { return finished_; }
    [[nodiscard]] const std::vector<Command>& commands() const { return commands_; }
    // The command whose frame the last beforeFrame played (null before the first).
    [[nodiscard]] const Command* playing() const { return next_ ? &commands_[next_ - 1] : nullptr; }

    // Screen position (engine pixels, origin bottom-left) of a script point.
    static Vec2 resolve(Engine& engine, const Point& p, const std::string& where);
    // Writes every object of the scene as JSON.
    static void dumpScene(Engine& engine, const std::string& path);

private:
    [[noreturn]] void fail(const Command& c, const std::string& msg) const;
    std::string name_;
    std::vector<Command> commands_;
    size_t next_ = 0;
    // The command being played: frame k of stepCount_ runs stepFn_(engine, k).
    std::function<void(Engine&, long)> stepFn_;
    long stepCount_ = 0;
    long stepIndex_ = 0;
    double frameMs_ = 16.6667;
    bool finished_ = false;
};

}  // namespace cb
