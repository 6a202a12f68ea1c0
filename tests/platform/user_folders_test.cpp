// Where the desktop app keeps things: the XDG rules, user-dirs.dirs read without a shell, the
// command line and the environment over them, and the app itself using the folders it chose.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "platform/EngineTestSupport.h"
#include "os/UserFolders.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

struct FakeEnv {
    std::map<std::string, std::string> vars;
    cb::EnvLookup lookup() const {
        return [this](const char* name) -> const char* {
            auto it = vars.find(name);
            return it == vars.end() ? nullptr : it->second.c_str();
        };
    }
};

TEST(UserFolders, TheDesktopsRulesWithAndWithoutXdgVariables) {
    cbtest::TempDir home("cbhome");
    const std::string h = home.str();
    struct Case {
        const char* what;
        std::map<std::string, std::string> vars;
        std::string data, exports;
    } cases[] = {
        {"nothing set", {{"HOME", h}}, h + "/.local/share/colorbook", h + "/Pictures/Colorbook"},
        {"XDG_DATA_HOME set",
         {{"HOME", h}, {"XDG_DATA_HOME", "/srv/data/"}},
         "/srv/data/colorbook",
         h + "/Pictures/Colorbook"},
        {"a relative XDG_DATA_HOME is ignored",
         {{"HOME", h}, {"XDG_DATA_HOME", "data"}},
         h + "/.local/share/colorbook",
         h + "/Pictures/Colorbook"},
        {"an empty XDG_DATA_HOME is unset",
         {{"HOME", h}, {"XDG_DATA_HOME", ""}},
         h + "/.local/share/colorbook",
         h + "/Pictures/Colorbook"},
        {"COLORBOOK_DATA and COLORBOOK_EXPORT_DIR",
         {{"HOME", h}, {"COLORBOOK_DATA", "/kids/store"}, {"COLORBOOK_EXPORT_DIR", "out/pictures/"}},
         "/kids/store",
         "/home/ana/cwd/out/pictures"},
    };
    for (const Case& c : cases) {
        FakeEnv env{c.vars};
        const cb::UserFolders f = cb::chooseUserFolders(std::nullopt, std::nullopt, env.lookup(), "/home/ana/cwd");
        EXPECT_EQ(f.data, c.data) << c.what;
        EXPECT_EQ(f.exports, c.exports) << c.what;
        EXPECT_EQ(f.dataChosen, c.vars.count("COLORBOOK_DATA") > 0) << c.what;
    }
}

TEST(UserFolders, TheCommandLineWinsAndRelativeFoldersAreTheWorkingDirectorys) {
    FakeEnv env{{{"HOME", "/home/ana"}, {"COLORBOOK_DATA", "/from/env"}, {"COLORBOOK_EXPORT_DIR", "/env/out"}}};
    const cb::UserFolders f = cb::chooseUserFolders("./SaveData", "../SaveSketch", env.lookup(), "/home/ana/book");
    EXPECT_EQ(f.data, "/home/ana/book/SaveData");
    EXPECT_EQ(f.exports, "/home/ana/SaveSketch");
    EXPECT_TRUE(f.dataChosen);
    EXPECT_TRUE(f.exportsChosen);
}

TEST(UserFolders, PicturesFolderFromUserDirsWithoutAShell) {
    const std::string home = "/home/ana";
    struct Case {
        const char* what;
        std::string text;
        std::optional<std::string> want;
    } cases[] = {
        {"as xdg-user-dirs writes it",
         "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
         "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
         "/home/ana/Bilder"},
        {"an absolute path with spaces", "XDG_PICTURES_DIR=\"/media/ana/My Pictures/\"", "/media/ana/My Pictures"},
        {"escaped quote and dollar", R"(XDG_PICTURES_DIR="$HOME/a \"b\" \$c")", "/home/ana/a \"b\" $c"},
        {"the last valid line wins", "XDG_PICTURES_DIR=\"$HOME/one\"\nXDG_PICTURES_DIR=\"$HOME/two\"\n",
         "/home/ana/two"},
        {"a command is never run", "XDG_PICTURES_DIR=\"$(touch /tmp/cb-pwned)\"", std::nullopt},
        {"backticks", "XDG_PICTURES_DIR=\"`id`\"", std::nullopt},
        {"another variable", "XDG_PICTURES_DIR=\"$XDG_DATA_HOME/pics\"", std::nullopt},
        {"$HOME run into a word", "XDG_PICTURES_DIR=\"$HOMEX/pics\"", std::nullopt},
        {"a relative path", "XDG_PICTURES_DIR=\"Pictures\"", std::nullopt},
        {"unquoted", "XDG_PICTURES_DIR=$HOME/Pictures", std::nullopt},
        {"unclosed quote", "XDG_PICTURES_DIR=\"$HOME/Pictures", std::nullopt},
        {"more after the value", "XDG_PICTURES_DIR=\"$HOME/a\"; rm -rf ~", std::nullopt},
        {"a longer key", "XDG_PICTURES_DIRS=\"$HOME/a\"", std::nullopt},
        {"set to home: switched off", "XDG_PICTURES_DIR=\"$HOME/x\"\nXDG_PICTURES_DIR=\"$HOME/\"", std::nullopt},
        {"a bad line keeps the good one", "XDG_PICTURES_DIR=\"$HOME/good\"\nXDG_PICTURES_DIR=\"$(x)\"",
         "/home/ana/good"},
    };
    for (const Case& c : cases) EXPECT_EQ(cb::userDirFromText(c.text, "XDG_PICTURES_DIR", home), c.want) << c.what;
    EXPECT_FALSE(fs::exists("/tmp/cb-pwned"));
}

TEST(UserFolders, TheUserDirsFileIsFoundInTheConfigFolder) {
    cbtest::TempDir home("cbhome");
    const std::string h = home.str();
    fs::create_directories(home.path() / ".config");
    fs::create_directories(home.path() / "conf");
    std::ofstream(home.path() / ".config/user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Fotos\"\n";
    std::ofstream(home.path() / "conf/user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Elsewhere\"\n";
    FakeEnv plain{{{"HOME", h}}};
    EXPECT_EQ(cb::chooseUserFolders(std::nullopt, std::nullopt, plain.lookup(), "/").exports, h + "/Fotos/Colorbook");
    FakeEnv config{{{"HOME", h}, {"XDG_CONFIG_HOME", h + "/conf"}}};
    EXPECT_EQ(cb::picturesFolder(config.lookup(), h), h + "/Elsewhere");
    // A FIFO where the file should be is not read (the start would hang on it).
    fs::remove(home.path() / "conf/user-dirs.dirs");
    ASSERT_EQ(::mkfifo((home.path() / "conf/user-dirs.dirs").c_str(), 0600), 0);
    EXPECT_EQ(cb::picturesFolder(config.lookup(), h), h + "/Pictures");
}

TEST(UserFolders, MakeFoldersMakesPrivateParentsAndSaysWhatIsInTheWay) {
    cbtest::TempDir root("cbmk");
    const fs::path deep = root.path() / "a/b/colorbook";
    EXPECT_EQ(cb::makeFolders(deep.string()), "");
    EXPECT_TRUE(fs::is_directory(deep));
    EXPECT_EQ(fs::status(root.path() / "a").permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(cb::makeFolders(deep.string()), "") << "an existing folder is fine";
    std::ofstream(root.path() / "file") << "x";
    const std::string why = cb::makeFolders((root.path() / "file/colorbook").string());
    EXPECT_NE(why.find("is in the way"), std::string::npos) << why;
    EXPECT_NE(cb::makeFolders((root.path() / "file").string()).find("not a folder"), std::string::npos);
}

TEST(UserFolders, DisplayPathWritesHomeAsTilde) {
    EXPECT_EQ(cb::displayPath("/home/ana/Pictures/Colorbook", "/home/ana"), "~/Pictures/Colorbook");
    EXPECT_EQ(cb::displayPath("/home/anabel/Pictures", "/home/ana"), "/home/anabel/Pictures");
    EXPECT_EQ(cb::displayPath("/srv/x", "/"), "/srv/x");
}

// The app itself: with no folder given it keeps its store in the XDG data folder and exports into
// the pictures folder that user-dirs.dirs names, made when missing, and says so in the message;
// nothing appears in the working directory. --data puts the store where it says.
TEST(UserFolders, TheAppKeepsItsThingsInTheDesktopsFolders) {
    cbtest::TempDir tmp("cbxdg");
    const fs::path home = tmp.path() / "home", work = tmp.path() / "work";
    fs::create_directories(home / ".config");
    fs::create_directories(work);
    std::ofstream(home / ".config/user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
    std::ofstream(work / "script.txt") << "frames 30\ntap @StartButton\nwait-ms 1500\ntap @Slot0\nframes 10\n"
                                          "tap @DetailSave\nframes 4\ndump saved.json\nquit\n";
    const std::string env = "env -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u COLORBOOK_DATA -u COLORBOOK_EXPORT_DIR HOME='" +
                            home.string() + "'";
    const std::string cmd = "cd '" + work.string() + "' && " + env +
                            " '" CB_TEST_BINARY "' --offscreen --ads off --lang en --assets '" CB_TEST_ASSET_DIR
                            "' --script script.txt >log.txt 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cbtest::readText(work / "log.txt");
    EXPECT_TRUE(fs::exists(home / ".local/share/colorbook/Colorbook.lock"));
    std::vector<std::string> exported;
    for (const auto& e : fs::directory_iterator(home / "Bilder/Colorbook")) exported.push_back(e.path().filename());
    ASSERT_EQ(exported.size(), 1u);
    EXPECT_TRUE(exported[0].starts_with("MySketch_")) << exported[0];
    EXPECT_NE(cbtest::readText(work / "saved.json").find("Saved in the folder ~/Bilder/Colorbook as"),
              std::string::npos);
    EXPECT_FALSE(fs::exists(work / "SaveData"));
    EXPECT_FALSE(fs::exists(work / "SaveSketch"));

    const std::string chosen = "cd '" + work.string() + "' && " + env +
                               " '" CB_TEST_BINARY
                               "' --offscreen --ads off --frames 2 --data kids/store --assets '" CB_TEST_ASSET_DIR
                               "' >log.txt 2>&1";
    ASSERT_EQ(std::system(chosen.c_str()), 0) << cbtest::readText(work / "log.txt");
    EXPECT_TRUE(fs::exists(work / "kids/store/Colorbook.lock"));

    // A data folder that cannot be one is refused before anything starts.
    std::ofstream(work / "afile") << "x";
    const std::string refused = "cd '" + work.string() + "' && " + env +
                                " '" CB_TEST_BINARY
                                "' --offscreen --ads off --frames 2 --data afile/store --assets '" CB_TEST_ASSET_DIR
                                "' >log.txt 2>&1";
    const int status = std::system(refused.c_str());
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(cbtest::readText(work / "log.txt").find("the colourings could not be kept there"), std::string::npos)
        << cbtest::readText(work / "log.txt");
}

}  // namespace
