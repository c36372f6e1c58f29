// The names a stopped run gives its stop request: the signal's own, the real-time ones counted from
// SIGRTMIN, a number for the rest.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "engine/platform/platform.h"

namespace tolmar {
namespace {

TEST(StopRequestName, NamesTheSignalsThatAreNotedAndNumbersTheRest) {
  struct Case {
    int number;
    std::string name;
  };
  const Case cases[] = {
      {SIGINT, "SIGINT"},          {SIGTERM, "SIGTERM"},       {SIGHUP, "SIGHUP"},
      {SIGXCPU, "SIGXCPU"},        {SIGRTMIN, "SIGRTMIN+0"},   {SIGRTMIN + 3, "SIGRTMIN+3"},
      {SIGSEGV, "signal " + std::to_string(SIGSEGV)},          {200, "signal 200"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(StopRequestName(c.number), c.name);
  }
}

}  // namespace
}  // namespace tolmar
