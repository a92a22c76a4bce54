// SPDX-License-Identifier: GPL-3.0-or-later
// What a player types to join, and what a host announces, read back: the
// address and port taken, or the text refused.
#include <gtest/gtest.h>

#include "shell/net/net_play.h"

namespace marupeko {
namespace {

TEST(NetAddress, TypedAddressesAndPorts) {
  struct Case {
    const char* typed;
    bool ok;
    const char* address;
    std::uint16_t port;
  };
  // A bare address takes the default port passed in (7637), spaces around the text are trimmed,
  // and brackets keep an IPv6 address's colons from reading as a port; ports 0 and 65536 are
  // refused, so only 1 to 65535 pass.
  const Case cases[] = {
      {"127.0.0.20", true, "127.0.0.20", 7637},
      {" 127.0.0.20:7700 ", true, "127.0.0.20", 7700},
      {"game.local:1", true, "game.local", 1},
      {"[::1]:65535", true, "::1", 65535},
      {"[::1]", true, "::1", 7637},
      {"0:0:0:0:0:0:0:1", true, "0:0:0:0:0:0:0:1", 7637},
      {"host:0", false, "", 0},
      {"host:65536", false, "", 0},
      {"host:77x", false, "", 0},
      {":7637", false, "", 0},
      {"", false, "", 0},
      {"[::1]7637", false, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    QString address;
    std::uint16_t port = 0;
    ASSERT_EQ(ReadNetAddress(QString::fromUtf8(c.typed), 7637, address, port), c.ok);
    // For refused text the outputs are not checked, since nothing here says what they hold.
    if (!c.ok) continue;
    EXPECT_EQ(address, QString::fromUtf8(c.address));
    EXPECT_EQ(port, c.port);
  }
}

TEST(NetAddress, AnnouncementsReadBackAndStrangersIgnored) {
  // The address heard comes from the second argument, the sender, while name and port come from
  // the announced bytes.
  const std::optional<HeardGame> heard =
      ReadAnnouncement(Announcement(7700, "サポル 2"), "127.0.0.20");
  ASSERT_TRUE(heard);
  EXPECT_EQ(heard->name, QString::fromUtf8("サポル 2"));
  EXPECT_EQ(heard->address, "127.0.0.20");
  EXPECT_EQ(heard->port, 7700);
  // Refused: empty text, missing fields, another first word, a second field of 999, and ports 0 or
  // 70000.
  for (const char* stranger :
       {"", "marupeko-net", "marupeko-net 1 7700", "other 1 7700 name",
        "marupeko-net 999 7700 name", "marupeko-net 1 0 name", "marupeko-net 1 70000 name"}) {
    SCOPED_TRACE(stranger);
    EXPECT_FALSE(ReadAnnouncement(QByteArray(stranger), "127.0.0.9"));
  }
}

}  // namespace
}  // namespace marupeko
