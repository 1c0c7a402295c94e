// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include "rado/jexception.h"

namespace {

// A SocketException thrown by value is caught as const Exception& and keeps its message, so it
// derives from Exception.
TEST(ExceptionTest, SocketExceptionIsCaughtAsException) {
  try {
    throw SocketException(messageCannotResolveHost);
  } catch (const Exception& e) {
    EXPECT_STREQ(e.getMessage(), "cannot resolve host name");
  }
}

// A copy returns the very same message pointer, not only equal text.
TEST(ExceptionTest, CopiesKeepTheMessage) {
  Exception original(messageNoPacketAddress);
  Exception copy = original;
  EXPECT_EQ(copy.getMessage(), original.getMessage());
  EXPECT_STREQ(copy.getMessage(), "datagram packet address does not exists");
}

}  // namespace
