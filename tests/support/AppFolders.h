#pragma once
// A colorbook binary run by a test keeps its store and its exports in the folder it runs in, as
// SaveData/ and SaveSketch/, never in the account's own data and pictures folders (which every
// test run would share).
#include <string>
#include <vector>

#define CB_TEST_FOLDER_ARGS "--data ./SaveData --export-dir ./SaveSketch"

namespace cbtest {
inline const std::vector<std::string> kFolderArgs = {"--data", "./SaveData", "--export-dir", "./SaveSketch"};
}  // namespace cbtest
