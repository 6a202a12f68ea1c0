#include "testing/ScriptPlayer.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>

#include "engine/Engine.h"
#include "os/FileRead.h"
#include "ui/Image.h"
#include "codecs/Json.h"
#include "services/PictureSource.h"
#include "ui/RawImage.h"
#include "ui/Text.h"

namespace cb {

namespace {
// The keys a script names.
std::optional<Key> scriptKey(const std::string& name) {
    static const std::pair<const char*, Key> keys[] = {
        {"back", Key::Back}, {"undo", Key::Undo},        {"redo", Key::Redo},
        {"tab", Key::Next},  {"backtab", Key::Previous}, {"enter", Key::Press},
        {"left", Key::Left}, {"right", Key::Right},      {"up", Key::Up},
        {"down", Key::Down},
    };
    for (const auto& [n, k] : keys)
        if (name == n) return k;
    return std::nullopt;
}
}  // namespace
namespace {

constexpr int kFingerA = 101;
constexpr int kFingerB = 102;
constexpr int kScriptFinger = 0;

bool parseNumber(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return end && *end == '\0' && std::isfinite(out);
}

bool parseInt(const std::string& s, double& out) {
    if (!parseNumber(s, out)) return false;
    return out >= 0 && out == std::floor(out) && out < 1e7;
}

}  // namespace

void ScriptedPictureSource::answer(Input& input, std::string path) {
    auto* mine = dynamic_cast<ScriptedPictureSource*>(PictureSource::instance());
    if (!mine) {
        auto source = std::make_shared<ScriptedPictureSource>(input);
        mine = source.get();
        PictureSource::setInstance(std::move(source));
    }
    mine->answers_.push_back(std::move(path));
}

bool ScriptedPictureSource::open() {
    if (answers_.empty()) return false;
    std::string path = std::move(answers_.front());
    answers_.pop_front();
    if (path != "cancel") input_.dropFile(std::move(path));
    return true;
}

ScriptPlayer ScriptPlayer::fromFile(const std::string& path) {
    // Only a regular file up to the cap: a folder, a device or a pipe is refused before anything
    // is read from it.
    std::vector<uint8_t> bytes;
    try {
        bytes = readRegularFile(path, kMaxScriptBytes);
    } catch (const FileReadError& e) {
        throw ScriptError(path + ": not a script: " + e.what());
    }
    return fromText(std::string(bytes.begin(), bytes.end()), path);
}

// NOLINTNEXTLINE(readability-function-cognitive-complexity): the next to split
ScriptPlayer ScriptPlayer::fromText(const std::string& text, const std::string& name) {
    ScriptPlayer sp;
    sp.name_ = name;
    std::istringstream lines(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(lines, line)) {
        ++lineNo;
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream ts(line);
        std::vector<std::string> tok;
        for (std::string t; ts >> t;) tok.push_back(t);
        if (tok.empty()) continue;
        Command c;
        c.op = tok[0];
        c.line = lineNo;
        size_t i = 1;
        auto bad = [&](const std::string& why) -> ScriptError {
            return ScriptError(name + ":" + std::to_string(lineNo) + ": " + why + ": " + line);
        };
        auto point = [&]() {
            if (i >= tok.size()) throw bad("a point is missing");
            Point p;
            if (tok[i][0] == '@') {
                std::string s = tok[i++].substr(1);
                auto plus = s.find('+');
                p.named = true;
                p.name = s.substr(0, plus);
                if (p.name.empty()) throw bad("an object name is missing after @");
                if (plus != std::string::npos) {
                    std::string off = s.substr(plus + 1);
                    auto comma = off.find(',');
                    double dx, dy;
                    if (comma == std::string::npos || !parseNumber(off.substr(0, comma), dx) ||
                        !parseNumber(off.substr(comma + 1), dy))
                        throw bad("an offset must read +DX,DY");
                    p.value = {float(dx), float(dy)};
                }
            } else {
                double x, y;
                if (i + 1 >= tok.size() || !parseNumber(tok[i], x) || !parseNumber(tok[i + 1], y))
                    throw bad("a point must be X Y or @Name");
                p.value = {float(x), float(y)};
                i += 2;
            }
            c.points.push_back(p);
        };
        auto integer = [&](bool positive) {
            double v;
            if (i >= tok.size() || !parseInt(tok[i], v) || (positive && v < 1)) throw bad("a whole number is expected");
            c.numbers.push_back(v);
            ++i;
        };
        auto number = [&]() {
            double v;
            if (i >= tok.size() || !parseNumber(tok[i], v) || v < 0) throw bad("a number is expected");
            c.numbers.push_back(v);
            ++i;
        };
        const std::string& op = c.op;
        if (op == "frames" || op == "wait-ms") {
            integer(false);
        } else if (op == "tap" || op == "press" || op == "move") {
            point();
        } else if (op == "release" || op == "quit" || op == "pause" || op == "resume") {
        } else if (op == "drag") {
            point();
            point();
            integer(true);
        } else if (op == "pinch") {
            point();
            number();
            number();
            integer(true);
        } else if (op == "pan") {
            point();
            point();
            integer(true);
            number();
        } else if (op == "key") {
            if (i >= tok.size() || !scriptKey(tok[i]))
                throw bad(
                    "the keys are \"back\", \"undo\", \"redo\", \"tab\", \"backtab\", \"enter\", \"left\", \"right\", "
                    "\"up\" and \"down\"");
            c.text = tok[i++];
        } else if (op == "tap2") {
            point();
        } else if (op == "drop" || op == "pick") {
            if (i >= tok.size()) throw bad("a file name is missing");
            c.text = tok[i++];
        } else if (op == "screenshot" || op == "dump") {
            if (i >= tok.size()) throw bad("a file name is missing");
            c.text = tok[i++];
            const char* ext = op == "screenshot" ? ".png" : ".json";
            if (c.text.size() < 5 || c.text.compare(c.text.size() - std::strlen(ext), std::string::npos, ext) != 0)
                throw bad(std::string("the file name must end in ") + ext);
        } else {
            throw bad("unknown command \"" + op + "\"");
        }
        if (i != tok.size()) throw bad("unexpected words at the end");
        sp.commands_.push_back(std::move(c));
    }
    return sp;
}

void ScriptPlayer::fail(const Command& c, const std::string& msg) const {
    throw ScriptError(name_ + ":" + std::to_string(c.line) + ": " + msg);
}

Vec2 ScriptPlayer::resolve(Engine& engine, const Point& p, const std::string& where) {
    int h = engine.camera().screenHeight();
    if (!p.named) return {p.value.x, float(h) - p.value.y};
    int count = 0;
    SceneObject* o = engine.findActive(p.name, &count);
    if (!o) {
        if (count == 0) throw ScriptError(where + "no active object is named \"" + p.name + "\"");
        throw ScriptError(where + std::to_string(count) + " active objects are named \"" + p.name + "\"");
    }
    Vec2 c = o->transform().worldRectCenter() + p.value;
    Vec3 s = engine.camera().worldToScreen({c.x, c.y, 0});
    return {s.x, s.y};
}

// NOLINTNEXTLINE(readability-function-cognitive-complexity): the next to split
void ScriptPlayer::beforeFrame(Engine& engine) {
    if (finished_) return;
    while (true) {
        if (stepIndex_ < stepCount_) {
            stepFn_(engine, stepIndex_++);
            return;  // this frame is spoken for
        }
        stepFn_ = nullptr;
        stepCount_ = stepIndex_ = 0;
        if (next_ >= commands_.size()) {
            finished_ = true;
            engine.quit();
            return;
        }
        const Command& c = commands_[next_++];
        const std::string where = name_ + ":" + std::to_string(c.line) + ": ";
        Input& in = engine.input();
        auto at = [&engine, where](const Point& p) { return resolve(engine, p, where); };
        const std::string& op = c.op;
        // Each command plays as a run of frames, made one at a time as they come (a run of ten
        // million frames holds nothing but its counter).
        auto play = [this](long count, std::function<void(Engine&, long)> fn) {
            stepFn_ = std::move(fn);
            stepCount_ = count;
            stepIndex_ = 0;
        };
        if (op == "frames") {
            play(long(c.numbers[0]), [](Engine&, long) {});
        } else if (op == "wait-ms") {
            play(long(std::ceil(c.numbers[0] / frameMs_ - 1e-9)), [](Engine&, long) {});
        } else if (op == "tap") {
            Vec2 p = at(c.points[0]);
            play(2, [p, &in](Engine&, long k) {
                if (k == 0)
                    in.fingerDown(kScriptFinger, p);
                else
                    in.fingerUp(kScriptFinger, p);
            });
        } else if (op == "press") {
            Vec2 p = at(c.points[0]);
            play(1, [p, &in](Engine&, long) { in.fingerDown(kScriptFinger, p); });
        } else if (op == "move") {
            Vec2 p = at(c.points[0]);
            play(1, [p, &in](Engine&, long) {
                in.fingerMove(kScriptFinger, p);
                in.hover(p);
            });
        } else if (op == "release") {
            play(1, [&in](Engine& e, long) {
                Vec3 m = e.input().mousePosition();
                in.fingerUp(kScriptFinger, {m.x, m.y});
            });
        } else if (op == "drag") {
            Vec2 a = at(c.points[0]), b = at(c.points[1]);
            const long steps = long(c.numbers[0]);
            play(steps + 2, [a, b, steps, &in](Engine&, long k) {
                if (k == 0)
                    in.fingerDown(kScriptFinger, a);
                else if (k <= steps)
                    in.fingerMove(kScriptFinger, a + (b - a) * (float(k) / float(steps)));
                else
                    in.fingerUp(kScriptFinger, b);
            });
        } else if (op == "pinch" || op == "pan") {
            Vec2 m0 = at(c.points[0]);
            Vec2 m1 = op == "pan" ? at(c.points[1]) : m0;
            const long steps = long(c.numbers[op == "pan" ? 0 : 2]);
            float d0 = float(op == "pan" ? c.numbers[1] : c.numbers[0]);
            float d1 = float(op == "pan" ? c.numbers[1] : c.numbers[1]);
            auto place = [=](float t) {
                Vec2 m = m0 + (m1 - m0) * t;
                float d = d0 + (d1 - d0) * t;
                return std::pair<Vec2, Vec2>{{m.x - d * 0.5f, m.y}, {m.x + d * 0.5f, m.y}};
            };
            play(steps + 2, [=, &in](Engine&, long k) {
                if (k == 0) {
                    auto [p, q] = place(0);
                    in.fingerDown(kFingerA, p);
                    in.fingerDown(kFingerB, q);
                } else if (k <= steps) {
                    auto [p, q] = place(float(k) / float(steps));
                    in.fingerMove(kFingerA, p);
                    in.fingerMove(kFingerB, q);
                } else {
                    auto [p, q] = place(1);
                    in.fingerUp(kFingerA, p);
                    in.fingerUp(kFingerB, q);
                }
            });
        } else if (op == "key") {
            const Key key = *scriptKey(c.text);
            play(1, [key, &in](Engine&, long) { in.keyDown(key); });
        } else if (op == "tap2") {
            // Two fingers 120 pixels apart, down in one frame and up in the next.
            const Vec2 m = at(c.points[0]);
            const Vec2 p{m.x - 60, m.y}, q{m.x + 60, m.y};
            play(2, [=, &in](Engine&, long k) {
                if (k == 0) {
                    in.fingerDown(kFingerA, p);
                    in.fingerDown(kFingerB, q);
                } else {
                    in.fingerUp(kFingerA, p);
                    in.fingerUp(kFingerB, q);
                }
            });
        } else if (op == "pause" || op == "resume") {
            bool pause = op == "pause";
            play(1, [pause](Engine& e, long) { e.setPaused(pause); });
        } else if (op == "screenshot") {
            engine.render();
            std::string err;
            if (!engine.backend().screenshot(c.text, &err)) fail(c, "screenshot failed: " + err);
        } else if (op == "dump") {
            dumpScene(engine, c.text);
        } else if (op == "drop") {
            engine.input().dropFile(c.text);
        } else if (op == "pick") {
            ScriptedPictureSource::answer(engine.input(), c.text);
        } else if (op == "quit") {
            finished_ = true;
            engine.quit();
            return;
        }
    }
}

void ScriptPlayer::dumpScene(Engine& engine, const std::string& path) {
    Json all = Json::array();
    int h = engine.camera().screenHeight();
    std::function<void(SceneObject&)> walk = [&](SceneObject& o) {
        Json j;
        j["name"] = o.name();
        j["path"] = o.path();
        j["activeSelf"] = o.activeSelf();
        j["activeInHierarchy"] = o.activeInHierarchy();
        Vec2 corners[4];
        o.transform().worldCorners(corners);
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (auto& cw : corners) {
            Vec3 s = engine.camera().worldToScreen({cw.x, cw.y, 0});
            x0 = std::min(x0, s.x);
            x1 = std::max(x1, s.x);
            y0 = std::min(y0, float(h) - s.y);
            y1 = std::max(y1, float(h) - s.y);
        }
        j["rect"] = {std::lround(x0), std::lround(y0), std::lround(x1 - x0), std::lround(y1 - y0)};
        if (auto* img = o.getComponent<Image>()) {
            j["sprite"] = img->sprite() ? img->sprite()->name : "";
            j["enabled"] = img->enabled();
            if (img->type() == Image::Type::Filled) j["fill"] = img->fillAmount();
        }
        if (auto* raw = o.getComponent<RawImage>()) j["texture"] = raw->texture() ? raw->texture()->name() : "";
        if (auto* t = o.getComponent<Text>()) j["text"] = t->text();
        all.push_back(j);
        for (size_t i = 0; i < o.childCount(); ++i) walk(*o.child(i));
    };
    for (size_t i = 0; i < engine.root().childCount(); ++i) walk(*engine.root().child(i));
    std::ofstream out(path, std::ios::trunc);
    out << all.dump(1) << "\n";
    if (!out) throw ScriptError("cannot write " + path);
}

}  // namespace cb
