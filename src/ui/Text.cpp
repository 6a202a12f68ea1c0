#include "ui/Text.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/Backend.h"
#include "render/Camera.h"
#include "os/Log.h"
#include "render/Resources.h"
#include "engine/SceneObject.h"
#include "base/AppState.h"

namespace cb {

std::string withPlainLineBreaks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') {
            out += text[i];
            continue;
        }
        out += '\n';
        if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    }
    return out;
}

void Text::emitDraws(const DrawContext& context, std::vector<DrawCommand>& out) const {
    if (text_.empty()) return;
    DrawCommand cmd = rectCommand();
    if (cmd.color.a <= 0) return;
    std::string file;
    try {
        file = Resources::fontFile(font_);
    } catch (const ResourceError& e) {
        struct Reported {
            std::set<std::string> fonts;
        };
        if (ownedState<Reported>().fonts.insert(font_).second) Log::error(e.what());
        return;
    }
    const Transform& tr = object().transform();
    const Vec2 ppu = context.camera.pixelsPerUnit();
    const Vec3 ls = tr.lossyScale();
    const float sy = std::fabs(ls.y) * ppu.y, sx = std::fabs(ls.x) * ppu.x;
    if (sy <= 0 || sx <= 0) return;
    const int px = std::max(1, int(std::lround(fontSize_ * sy)));
    const Rect r = tr.localRect();
    const int wrap = wrap_ ? std::max(1, int(r.w * sx)) : 0;
    const int col = int(alignment_) % 3;  // 0 left, 1 centre, 2 right
    const int row = int(alignment_) / 3;  // 0 upper, 1 middle, 2 lower
    if (measured_.pixelSize != px || measured_.wrap != wrap || measured_.column != col || measured_.text != text_ ||
        measured_.file != file)
        measured_ = {file, text_, px, wrap, col, context.backend.measureText(file, px, text_, wrap, col)};
    const float w = measured_.size.x / sx, h = measured_.size.y / sy;  // local units
    const float x0 = col == 0 ? r.x : col == 1 ? r.x + (r.w - w) * 0.5f : r.x + r.w - w;
    const float y0 = row == 0 ? r.y + r.h - h : row == 1 ? r.y + (r.h - h) * 0.5f : r.y;
    const Affine m = tr.worldMatrix();
    const Vec2 local[4] = {{x0, y0}, {x0 + w, y0}, {x0 + w, y0 + h}, {x0, y0 + h}};
    for (int i = 0; i < 4; ++i) cmd.corners[i] = m.apply(local[i]);
    cmd.kind = DrawCommand::Kind::Text;
    cmd.text = this;
    cmd.textPixelSize = px;
    cmd.textWrap = wrap;
    cmd.textLook = (std::hash<std::string>()(text_) * 131 + std::hash<std::string>()(font_)) * 7 + size_t(alignment_);
    out.push_back(cmd);
}

}  // namespace cb
