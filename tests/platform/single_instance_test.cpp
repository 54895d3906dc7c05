/*
 * Runs both ends of a show request in one process, a listener and the caller that asks it. The
 * test turns the default GLib main context by hand, blocking until the callback has counted both
 * requests.
 */
#include <gtest/gtest.h>

#include <string>

#include <glib.h>
#include <unistd.h>

#include "platform/single_instance.h"
#include "test_support.h"

namespace {

TEST(SingleInstance, AShowRequestReachesTheRunningCopyThroughTheMainLoop) {
  // The process id keeps test runs that overlap from competing for one channel name.
  const std::string base = "vostrel-instance-test-" + std::to_string(::getpid());
  testsupport::ScopedEnv pipe("VOSTREL_STATUS_PIPE", base.c_str());
  EXPECT_EQ(platform::InstanceChannelName(), base + "-" + std::to_string(::geteuid()) + "-instance");
  EXPECT_FALSE(platform::AskRunningInstanceToShow()) << "nobody listens yet";

  int shown = 0;
  platform::InstanceListener listener([&] { ++shown; });
  ASSERT_TRUE(listener.IsOpen());
  EXPECT_FALSE(platform::InstanceListener([] {}).IsOpen()) << "the name is taken";

  ASSERT_TRUE(platform::AskRunningInstanceToShow());
  ASSERT_TRUE(platform::AskRunningInstanceToShow());
  while (shown < 2) g_main_context_iteration(nullptr, TRUE);
  EXPECT_EQ(shown, 2);
}

}  // namespace
