// Unlocking a sketch through an advert in the whole app: in process over a recording network (two
// rewards in one frame), and as a person would, by a script against the app binary over the
// simulated networks (watch to the end, restart; no fill).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "support/AppFolders.h"
#include "AdsFixture.h"
#include "FakeAdNetworks.h"
#include "ads/RewardVideoCtr.h"
#include "ui/Button.h"
#include "scene/AppScene.h"
#include "screens/Page_Select_Ctr.h"
#include "store/G_SaveCtr.h"

namespace fs = std::filesystem;

namespace adtest {
namespace {

// Creates a uniquely named folder under the system temp path. mkdtemp replaces the six X's in
// place, so the template has to be a writable string, and that same string is returned as the
// folder's path. The caller must remove the folder.
fs::path makeTempDir(const char* stem) {
    std::string tmpl = (fs::temp_directory_path() / (std::string(stem) + ".XXXXXX")).string();
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    return tmpl;
}

// Copies the lock list between two resets: the first keeps changes left by an earlier test out of
// the copy, the second keeps this read from carrying over into the test that follows.
std::vector<bool> defaultLocks() {
    G_Data::ResetForTest();
    std::vector<bool> v = G_Data::Instance().bLockSketch;
    G_Data::ResetForTest();
    return v;
}

std::vector<bool> readLocks(const fs::path& file) {
    return G_SaveCtr::BinaryDeserialize<std::vector<bool>>(file.string());
}

// Runs the scene inside the test process, with fake networks whose adverts the test can fire
// itself, and with the store's files sent to a temporary folder.
class UnlockInAppTest : public AdsFixture {
protected:
    void SetUp() override {
        AdsFixture::SetUp();
        dir_ = makeTempDir("cbunlock");
        // The store keeps its files in the platform's data folder on the phone.
        cb::Application::setPlatform(cb::RuntimePlatform::Android);
        // The folder is set before the store is reset, so a store that starts up after the reset
        // finds the temporary path already in place.
        cb::Application::setPersistentDataPath(dir_.string());
        G_SaveCtr::ResetForTest();
        // Kept as a member because the test later raises reward events on the adverts this network
        // has recorded.
        net = std::make_shared<FakeAdNetwork>();
        cb::AdNetwork::setInstance(net);
        cb::VideoAdNetwork::setInstance(std::make_shared<FakeVideoAdNetwork>());
    }
    void TearDown() override {
        AdsFixture::TearDown();
        G_SaveCtr::ResetForTest();
        cb::Application::resetForTest();
        // With an error code passed in, remove_all reports failure through it and does not throw,
        // so a failed cleanup cannot fail the test.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    fs::path dir_;
    std::shared_ptr<FakeAdNetwork> net;
};

TEST_F(UnlockInAppTest, TwoRewardsBeforeTheNextFrameUnlockOneSketch) {
    const std::vector<bool> before = defaultLocks();
    scene::buildAppScene(*engine, 0, {});
    frames(2);
    engine->find("StartButton")->getComponent<cb::Button>()->click();
    Page_Select_Ctr* select = engine->find("Select")->getComponent<Page_Select_Ctr>();
    // Gives the page at most 300 frames to become live; the assertion after the loop turns a
    // timeout into a failure instead of clicking on a page that isn't ready.
    for (int i = 0; i < 300 && !select->isLive(); ++i) frames(1);
    ASSERT_TRUE(select->isLive());
    select->OnClick_PageNext();
    frames(2);
    select->OnClick_SketchOpenAD(2);  // page 2, slot 2: sketch index 8
    frames(2);
    ASSERT_FALSE(net->rewarded.empty());
    EXPECT_GE(net->rewardedShows(), 1);  // the lock icon asked the controller for a video

    // The newest advert recorded. The assertion above that the list isn't empty is what makes
    // back() valid here.
    auto& ad = *net->rewarded.back();
    // Both rewards are raised with no frame between them, so the single frame that follows has to
    // deal with the pair.
    ad.onUserEarnedReward.raise(cb::Reward{});
    ad.onUserEarnedReward.raise(cb::Reward{});
    frames(1);
    EXPECT_FALSE(G_Data::Instance().bAdSuccess);
    // Comparing the whole list, not just entry 8, also catches a second reward unlocking some
    // other sketch.
    std::vector<bool> expected = before;
    expected[8] = false;
    EXPECT_EQ(G_Data::Instance().bLockSketch, expected);
    EXPECT_EQ(readLocks(dir_ / "Sketch_Lock.df"), expected);
    EXPECT_FALSE(engine->find("Lock2")->activeSelf());
    // The neighbouring lock is the control: it shows that the icons were not simply all hidden.
    EXPECT_TRUE(engine->find("Lock1")->activeSelf());
}

// --- the app binary, driven by scripts -------------------------------------------------------

class UnlockScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = makeTempDir("cbunlockrun");
        cb::Resources::setRoot(CB_TEST_ASSET_DIR);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
        G_Data::ResetForTest();
    }
    // Runs the app in the temporary folder; returns its exit status and keeps its error output.
    int run(const std::string& script, const std::string& ads) {
        std::ofstream(dir_ / "s.txt") << script;
        std::string cmd =
            "cd '" + dir_.string() +
            "' && env -u CB_ADS_FILL_RATE -u CB_ADS_LOAD_MS -u CB_ADS_VIDEO_MS -u CB_ADS_REWARDED_UNIT '" +
            std::string(CB_TEST_BINARY) + "' " CB_TEST_FOLDER_ARGS " --offscreen --script s.txt --lang en --assets '" +
            CB_TEST_ASSET_DIR + "' --ads " + ads + " > out.txt 2> err.txt";
        int status = std::system(cmd.c_str());
        std::ifstream e(dir_ / "err.txt");
        std::stringstream ss;
        ss << e.rdbuf();
        err_ = ss.str();
        return status;
    }
    // An object of a scene dump, by name.
    nlohmann::json object(const std::string& dump, const std::string& name) {
        nlohmann::json all = nlohmann::json::parse(std::ifstream(dir_ / dump));
        for (auto& o : all)
            if (o.value("name", "") == name) return o;
        return nullptr;
    }

    // Ends with a newline so that further commands can be appended directly.
    static constexpr const char* kToPage2 =
        "frames 30\n"
        "tap @StartButton\n"
        "wait-ms 2500\n"
        "tap @PageNext\n"
        "frames 30\n";

    fs::path dir_;
    std::string err_;
};

TEST_F(UnlockScriptTest, WatchingTheVideoToItsEndUnlocksTheSketchForGood) {
    const std::vector<bool> before = defaultLocks();
    // Without this, a sketch that is unlocked by default would pass the checks below with no
    // advert at all.
    ASSERT_TRUE(before[8]);
    std::string script = std::string(kToPage2) +
                         "dump before.json\n"
                         "tap @Lock2\n"
                         "frames 10\n"
                         "dump video.json\n"
                         "wait-ms 5500\n"
                         "tap @SimAdClose\n"
                         "frames 30\n"
                         "dump after.json\n"
                         "quit\n";
    ASSERT_EQ(run(script, "fill"), 0) << err_;
    // The fallback given to value() is always the failing answer, false under EXPECT_TRUE and true
    // under EXPECT_FALSE, so a missing field cannot pass unnoticed.
    EXPECT_TRUE(object("before.json", "Lock2").value("activeSelf", false));
    EXPECT_TRUE(object("video.json", "SimAdOverlay").value("activeInHierarchy", false));
    EXPECT_TRUE(object("after.json", "SimAdOverlay").is_null());
    EXPECT_FALSE(object("after.json", "Lock2").value("activeSelf", true));
    EXPECT_TRUE(object("after.json", "Lock1").value("activeSelf", false));

    const fs::path lockFile = dir_ / "SaveData" / "Sketch_Lock.df";
    ASSERT_TRUE(fs::exists(lockFile)) << err_;
    std::vector<bool> expected = before;
    expected[8] = false;
    EXPECT_EQ(readLocks(lockFile), expected);

    // A new start reads the unlock back.
    ASSERT_EQ(run(std::string(kToPage2) + "dump restart.json\nquit\n", "fill"), 0) << err_;
    EXPECT_FALSE(object("restart.json", "Lock2").value("activeSelf", true));
    EXPECT_TRUE(object("restart.json", "Lock1").value("activeSelf", false));
}

// The reward comes at the video's end, while the advert still covers the screen: the lock goes
// then, and "Unlocked!" rises from the slot once the person has closed the advert.
TEST_F(UnlockScriptTest, UnlockedRisesFromTheSlotOnceTheAdvertIsClosed) {
    std::string script = std::string(kToPage2) +
                         "tap @Lock2\n"
                         "wait-ms 5500\n"
                         "dump earned.json\n"
                         "wait-ms 1500\n"
                         "dump waited.json\n"
                         "tap @SimAdClose\n"
                         "frames 10\n"
                         "dump closed.json\n"
                         "wait-ms 1500\n"
                         "dump later.json\n"
                         "quit\n";
    ASSERT_EQ(run(script, "fill"), 0) << err_;
    // The second dump is taken 1500 ms after the first with no tap between, so it shows that time
    // alone doesn't bring up the label.
    for (const char* dump : {"earned.json", "waited.json"}) {
        SCOPED_TRACE(dump);
        EXPECT_TRUE(object(dump, "SimAdOverlay").value("activeInHierarchy", false));
        EXPECT_FALSE(object(dump, "Lock2").value("activeSelf", true)) << "the unlock waited for the close";
        EXPECT_TRUE(object(dump, "UnlockLabel").is_null()) << "the label rose under the advert";
    }
    EXPECT_TRUE(object("closed.json", "SimAdOverlay").is_null());
    const nlohmann::json label = object("closed.json", "UnlockLabel");
    ASSERT_FALSE(label.is_null());
    EXPECT_TRUE(label.value("activeInHierarchy", false));
    // The path ties the label to the tapped slot; the name alone would match a label under any
    // slot.
    EXPECT_NE(label.value("path", "").find("/Slot2/UnlockLabel"), std::string::npos) << label.dump();
    EXPECT_EQ(label.value("text", ""), "Unlocked!");
    // The label is temporary: 1500 ms after the previous dump it has left the scene.
    EXPECT_TRUE(object("later.json", "UnlockLabel").is_null());
}

TEST_F(UnlockScriptTest, WithoutFillTheUserIsToldAndTheLockStays) {
    std::string script = std::string(kToPage2) +
                         "tap @Lock2\n"
                         "frames 10\n"
                         "dump msg.json\n"
                         "wait-ms 6000\n"
                         "dump later.json\n"
                         "quit\n";
    ASSERT_EQ(run(script, "nofill"), 0) << err_;
    nlohmann::json balloon = object("msg.json", "Balloon");
    EXPECT_TRUE(balloon.value("activeSelf", false));
    std::string text;
    // Matches by path prefix, since rfind with position 0 can only match at the start. This finds
    // the text on an object below the balloon without knowing its name; if several carry text, the
    // last one wins.
    for (auto& o : nlohmann::json::parse(std::ifstream(dir_ / "msg.json")))
        if (o.value("path", "").rfind("Canvas/Balloon/", 0) == 0 && o.contains("text")) text = o["text"];
    EXPECT_EQ(text, "There are no advertisements to send.\r\nPlease try again in a few minutes.");
    EXPECT_TRUE(object("msg.json", "SimAdOverlay").is_null());
    EXPECT_TRUE(object("later.json", "Lock2").value("activeSelf", false));
    EXPECT_NE(err_.find("AD FAIL"), std::string::npos) << err_;
    const fs::path lockFile = dir_ / "SaveData" / "Sketch_Lock.df";
    // With nothing unlocked the file may never have been written, so its absence is accepted; if
    // it exists, sketch 8 must still be locked.
    if (fs::exists(lockFile)) {
        EXPECT_TRUE(readLocks(lockFile)[8]);
    }
}

}  // namespace
}  // namespace adtest
