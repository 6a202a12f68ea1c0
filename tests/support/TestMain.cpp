// The tests' entry: every test runs with an owner of the process's state of its own
// (base/AppState.h), made before its fixture and ended after it, so what one test leaves in
// the records, managers, services and settings is gone before the next starts (in any order:
// --gtest_shuffle, --gtest_repeat).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "base/AppState.h"

namespace {

class FreshStatePerTest : public testing::EmptyTestEventListener {
public:
    void OnTestStart(const testing::TestInfo&) override { state_ = std::make_unique<cb::AppState>(); }
    void OnTestEnd(const testing::TestInfo&) override { state_.reset(); }

private:
    std::unique_ptr<cb::AppState> state_;
};

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleMock(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new FreshStatePerTest);
    return RUN_ALL_TESTS();
}
