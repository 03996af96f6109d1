// What the tests against other programs share: a temporary directory of the test's own
// for the files they exchange.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace tono::modem {

class PeerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/tono-peer-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
  }
  void TearDown() override {
    if (!dir_.empty()) std::system(("rm -rf " + dir_).c_str());
  }
  std::string dir_;
};

}  // namespace tono::modem
