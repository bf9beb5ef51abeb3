// A test that always fails, left out of every run (GoogleTest skips a
// DISABLED_ name) until a stage's proof selects it by name, to show that the
// stage, and so the test command, fails when one of its tests fails. Each
// program names its own, so that a proof can pick one program's.
#include <gtest/gtest.h>

TEST(DISABLED_Planted, PLANTED_FAILURE) { FAIL() << "planted: a stage that runs this test must fail"; }
