#include "os/UserFolders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace cb {

namespace {

namespace fs = std::filesystem;

bool isAbsolute(const char* v) { return v && v[0] == '/'; }

// `path` made absolute against `base` and written without "." / ".." steps or a trailing slash.
std::string normalised(const std::string& path, const std::string& base) {
    fs::path p(path);
    if (p.is_relative()) p = fs::path(base) / p;
    std::string s = p.lexically_normal().string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

// A double-quoted value: the characters up to the closing quote with \" \\ \$ \` unescaped.
// nullopt for an unclosed quote, another escape, or a $ or ` that a shell would expand.
std::optional<std::string> unquote(const std::string& text, size_t& pos) {
    if (pos >= text.size() || text[pos] != '"') return std::nullopt;
    std::string out;
    for (++pos; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (c == '"') {
            ++pos;
            return out;
        }
        if (c == '\\') {
            if (pos + 1 >= text.size()) return std::nullopt;
            const char e = text[++pos];
            if (e != '"' && e != '\\' && e != '$' && e != '`') return std::nullopt;
            // A marker the $HOME check below never confuses with a real "$HOME".
            out += e == '$' ? '\x01' : e;
            continue;
        }
        if (c == '`') return std::nullopt;
        out += c;
    }
    return std::nullopt;
}

}  // namespace

EnvLookup processEnvironment() {
    return [](const char* name) -> const char* { return std::getenv(name); };
}

std::string homeFolder(const EnvLookup& env) {
    if (const char* h = env("HOME"); isAbsolute(h)) return normalised(h, "/");
    if (const passwd* pw = ::getpwuid(::getuid()); pw && isAbsolute(pw->pw_dir)) return normalised(pw->pw_dir, "/");
    return "/";
}

std::string xdgDataHome(const EnvLookup& env, const std::string& home) {
    if (const char* v = env("XDG_DATA_HOME"); isAbsolute(v)) return normalised(v, "/");
    return normalised(".local/share", home);
}

std::string xdgConfigHome(const EnvLookup& env, const std::string& home) {
    if (const char* v = env("XDG_CONFIG_HOME"); isAbsolute(v)) return normalised(v, "/");
    return normalised(".config", home);
}

std::optional<std::string> userDirFromText(const std::string& text, const std::string& key, const std::string& home) {
    std::optional<std::string> found;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        size_t pos = line.find_first_not_of(" \t");
        if (pos == std::string::npos || line[pos] == '#') continue;
        if (line.compare(pos, key.size(), key) != 0 || pos + key.size() >= line.size() || line[pos + key.size()] != '=')
            continue;
        pos += key.size() + 1;
        std::optional<std::string> value = unquote(line, pos);
        if (!value) continue;
        const size_t rest = line.find_first_not_of(" \t", pos);
        if (rest != std::string::npos && line[rest] != '#') continue;  // more after the value
        std::string path;
        if (value->rfind("$HOME", 0) == 0 && (value->size() == 5 || (*value)[5] == '/')) {
            path = home + value->substr(5);
        } else if (!value->empty() && (*value)[0] == '/') {
            path = *value;
        } else {
            continue;  // relative, or it starts with something a shell would expand
        }
        if (path.find('$') != std::string::npos) continue;  // another variable
        for (char& c : path)
            if (c == '\x01') c = '$';
        path = normalised(path, "/");
        if (path == normalised(home, "/")) {
            found.reset();  // switched off
            continue;
        }
        found = path;
    }
    return found;
}

std::string picturesFolder(const EnvLookup& env, const std::string& home) {
    const std::string file = xdgConfigHome(env, home) + "/user-dirs.dirs";
    struct stat st {};
    // Only a regular file of a sane size is read (a FIFO there must not block the start).
    if (::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size < (1 << 20)) {
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        if (auto dir = userDirFromText(text.str(), "XDG_PICTURES_DIR", home)) return *dir;
    }
    return normalised("Pictures", home);
}

UserFolders chooseUserFolders(const std::optional<std::string>& dataArg, const std::optional<std::string>& exportArg,
                              const EnvLookup& env, const std::string& workingDir) {
    auto given = [&](const std::optional<std::string>& arg, const char* var) -> std::optional<std::string> {
        if (arg && !arg->empty()) return normalised(*arg, workingDir);
        if (const char* v = env(var); v && *v) return normalised(v, workingDir);
        return std::nullopt;
    };
    UserFolders f;
    const std::string home = homeFolder(env);
    if (auto d = given(dataArg, "COLORBOOK_DATA")) {
        f.data = *d;
        f.dataChosen = true;
    } else {
        f.data = xdgDataHome(env, home) + "/colorbook";
    }
    if (auto e = given(exportArg, "COLORBOOK_EXPORT_DIR")) {
        f.exports = *e;
        f.exportsChosen = true;
    } else {
        f.exports = picturesFolder(env, home) + "/Colorbook";
    }
    return f;
}

std::string makeFolders(const std::string& folder) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? "" : folder + " is not a folder";
    std::string sofar;
    fs::path p(folder);
    for (const auto& part : p) {
        if (part == "/") {
            sofar = "/";
            continue;
        }
        sofar = sofar.empty() || sofar == "/" ? sofar + part.string() : sofar + "/" + part.string();
        if (::mkdir(sofar.c_str(), 0700) == 0) continue;
        const int err = errno;
        if (err == EEXIST && ::stat(sofar.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
        return "cannot create the folder " + sofar + ": " +
               (err == EEXIST ? std::string("something that is not a folder is in the way") : std::strerror(err));
    }
    return "";
}

std::string displayPath(const std::string& path, const std::string& home) {
    if (home.size() > 1 && path.rfind(home, 0) == 0 && (path.size() == home.size() || path[home.size()] == '/'))
        return "~" + path.substr(home.size());
    return path;
}

}  // namespace cb
