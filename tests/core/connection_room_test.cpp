// The room of a listener: who is closed to make room for a newcomer, and when
// a listener has to stop accepting.

#include "core/connection_room.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vellox::core {
namespace {

using Place = ConnectionRoom::Place;

// A room of two whose closers write down whom they closed.
class ConnectionRoomTest : public ::testing::Test {
 protected:
  Place admit(const std::string& name) {
    return room_.admit([this, name] { closed_.push_back(name); });
  }

  ConnectionRoom room_{2};
  std::vector<std::string> closed_;
};

TEST_F(ConnectionRoomTest, ANewcomerClosesTheOldestWaitingConnectionNeverAServedOne) {
  Place a = admit("a");
  Place b = admit("b");
  ASSERT_TRUE(a.serve());
  EXPECT_TRUE(room_.has_room()) << "b is waiting and can make room";
  Place c = admit("c");
  EXPECT_EQ(closed_, std::vector<std::string>{"b"});
  EXPECT_FALSE(b.serve()) << "chosen to make room: its request comes too late";
  Place d = admit("d");
  EXPECT_EQ(closed_, (std::vector<std::string>{"b", "c"}));
  ASSERT_TRUE(d.serve());
  EXPECT_FALSE(room_.has_room()) << "everyone held is being served";
  a.leave();
  EXPECT_TRUE(room_.has_room());
}

TEST_F(ConnectionRoomTest, AKeptAliveConnectionWaitsAgainAsTheNewest) {
  Place a = admit("a");
  Place b = admit("b");
  ASSERT_TRUE(a.serve());
  a.wait_again();
  Place c = admit("c");
  EXPECT_EQ(closed_, std::vector<std::string>{"b"});
  Place d = admit("d");
  EXPECT_EQ(closed_, (std::vector<std::string>{"b", "a"}));
}

TEST_F(ConnectionRoomTest, ConnectionsStillClosingBoundTheRoom) {
  std::vector<Place> held;
  for (const char* name : {"a", "b", "c", "d"}) held.push_back(admit(name));
  // a and b are closing, c and d wait: no more until one of the closing ones is gone.
  EXPECT_EQ(closed_, (std::vector<std::string>{"a", "b"}));
  EXPECT_FALSE(room_.has_room());
  held[0].leave();
  EXPECT_TRUE(room_.has_room());
  held.clear();
  Place e = admit("e");
  Place f = admit("f");
  EXPECT_EQ(closed_.size(), 2u) << "a room left by everyone closes nobody";
}

TEST_F(ConnectionRoomTest, AMovedPlaceLeavesOnceFromItsNewOwner) {
  Place a = admit("a");
  ASSERT_TRUE(a.serve());
  std::optional<Place> moved(std::move(a));
  a.leave();
  Place b = admit("b");
  Place c = admit("c");
  EXPECT_EQ(closed_, std::vector<std::string>{"b"}) << "a is still served";
  moved.reset();
  Place d = admit("d");
  EXPECT_EQ(closed_, std::vector<std::string>{"b"}) << "a has left";
}

}  // namespace
}  // namespace vellox::core
