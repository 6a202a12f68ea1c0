#pragma once
// A material: named float and colour properties a renderer reads (an outline, say).
#include <map>
#include <memory>
#include <string>

#include "base/Math.h"

namespace cb {

class Material {
public:
    explicit Material(std::string shader = "default") : shader_(std::move(shader)) {}
    [[nodiscard]] const std::string& shader() const { return shader_; }

    void setFloat(const std::string& name, float v) {
        floats_[name] = v;
        ++changes_;
    }
    [[nodiscard]] float getFloat(const std::string& name) const {
        auto it = floats_.find(name);
        return it == floats_.end() ? 0.0f : it->second;
    }
    [[nodiscard]] bool hasFloat(const std::string& name) const { return floats_.count(name) != 0; }
    void setColor(const std::string& name, Color c) {
        colors_[name] = c;
        ++changes_;
    }
    [[nodiscard]] Color getColor(const std::string& name) const {
        auto it = colors_.find(name);
        return it == colors_.end() ? Color::clear() : it->second;
    }
    // How many property writes this material has had (tests check re-sends).
    [[nodiscard]] int changeCount() const { return changes_; }

private:
    std::string shader_;
    std::map<std::string, float> floats_;
    std::map<std::string, Color> colors_;
    int changes_ = 0;
};

using MaterialPtr = std::shared_ptr<Material>;

}  // namespace cb
