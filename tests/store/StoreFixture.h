#pragma once
#include <gtest/gtest.h>

#include "store/StoreTestSupport.h"

// Runs each test in a fresh temporary working folder with its own asset root, so the
// non-Android store folder ./SaveData/ is the test's own.
class StoreFixture : public ::testing::Test {
protected:
    void SetUp() override {
        oldCwd_ = std::filesystem::current_path();
        oldRoot_ = cb::Resources::root();
        storetest::writeStampAsset(assets_.path());
        cb::Resources::setRoot(assets_.str());
        std::filesystem::current_path(work_.path());
        storetest::resetStoreState();
    }
    void TearDown() override {
        storetest::resetStoreState();
        std::filesystem::current_path(oldCwd_);
        cb::Resources::setRoot(oldRoot_);
    }
    std::filesystem::path saveDir() const { return work_.path() / "SaveData"; }
    std::filesystem::path fileOf(int index) const { return saveDir() / G_SaveCtr::SketchFileName(index); }
    std::filesystem::path lockFile() const { return saveDir() / G_SaveCtr::kLockFileName; }

    storetest::TempDir work_{"cbstore-work"};
    storetest::TempDir assets_{"cbstore-assets"};

private:
    std::filesystem::path oldCwd_;
    std::string oldRoot_;
};
