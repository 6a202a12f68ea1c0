#pragma once
// Where the desktop app keeps a person's things, by the XDG Base Directory rules:
//   the store's files   $XDG_DATA_HOME/colorbook/ (default ~/.local/share/colorbook/)
//   exported pictures   the pictures folder + "/Colorbook/": XDG_PICTURES_DIR from
//                       $XDG_CONFIG_HOME/user-dirs.dirs (default ~/.config/user-dirs.dirs), else
//                       ~/Pictures
// `--data DIR` / COLORBOOK_DATA and `--export-dir DIR` / COLORBOOK_EXPORT_DIR put them directly in
// DIR instead (the command line wins over the environment).
//
// user-dirs.dirs is read as data, never run by a shell: a line is KEY="VALUE" where VALUE is
// "$HOME/...", "$HOME" or an absolute path, with \" \\ \$ and \` the only escapes; anything
// else (another variable, a command, a relative path) makes the line count as missing. A folder
// set to $HOME itself is switched off by those rules, and ~/Pictures is used.
//
// Everything takes the environment as a lookup function, so the rules are tested without
// changing the process's own environment.
#include <functional>
#include <optional>
#include <string>

namespace cb {

// getenv-like: the variable's value or null.
using EnvLookup = std::function<const char*(const char*)>;
// The process's own environment.
EnvLookup processEnvironment();

struct UserFolders {
    std::string data;            // the store's files go directly in here (absolute)
    std::string exports;         // exported pictures go directly in here (absolute)
    bool dataChosen = false;     // by --data or COLORBOOK_DATA rather than the desktop's rules
    bool exportsChosen = false;  // by --export-dir or COLORBOOK_EXPORT_DIR
};

// $HOME when set and absolute, else the account's home from the password database, else "/".
std::string homeFolder(const EnvLookup& env);
// $XDG_DATA_HOME when set and absolute (relative values are ignored, as the rules say), else
// home + "/.local/share". The same for $XDG_CONFIG_HOME and "/.config".
std::string xdgDataHome(const EnvLookup& env, const std::string& home);
std::string xdgConfigHome(const EnvLookup& env, const std::string& home);
// The value of `key` (e.g. "XDG_PICTURES_DIR") in the text of a user-dirs.dirs file, with $HOME
// put in; nullopt when the key is missing, its line is not in the safe form above, or it names
// home itself. The last valid line of the key wins, as a shell would have it.
std::optional<std::string> userDirFromText(const std::string& text, const std::string& key, const std::string& home);
// The pictures folder: XDG_PICTURES_DIR from the user-dirs.dirs file, else home + "/Pictures".
std::string picturesFolder(const EnvLookup& env, const std::string& home);

// The folders for this run. `dataArg` and `exportArg` are the command line's values (relative ones
// are taken from `workingDir`, as are the environment's).
UserFolders chooseUserFolders(const std::optional<std::string>& dataArg, const std::optional<std::string>& exportArg,
                              const EnvLookup& env, const std::string& workingDir);

// Makes `folder` and every missing parent (new ones mode 0700, a person's own data). Returns an
// empty string, or why it could not (something not a folder in the way, no permission).
std::string makeFolders(const std::string& folder);

// `path` as a person reads it: the home folder written "~" ("/home/ana/Pictures/Colorbook" ->
// "~/Pictures/Colorbook"); other paths unchanged.
std::string displayPath(const std::string& path, const std::string& home);

}  // namespace cb
