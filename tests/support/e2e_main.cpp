/*
 * Tries to enter a loopback-only namespace before any test runs and keeps the outcome for tests to
 * ask.
 */
#include <gtest/gtest.h>

#include "tests/kit/loopback_only.h"

using namespace tarnell::tests;

namespace {
bool g_loopback_only = false;
}

bool tarnell::tests::InLoopbackOnlyNamespace() { return g_loopback_only; }

int main(int argc, char** argv) {
  g_loopback_only = EnterLoopbackOnlyNamespace();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
