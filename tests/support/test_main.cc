// The main of every test program: GoogleTest's, with the in-memory file
// system's misuse reported as a failure of the running test.
#include <gtest/gtest.h>

#include "support/memory_file_system.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  tleconv::testing::setMisuseReport([](const std::string& what) { ADD_FAILURE() << what; });
  return RUN_ALL_TESTS();
}
