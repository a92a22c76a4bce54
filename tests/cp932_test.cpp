// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "core/data/cp932.h"

namespace marupeko {
namespace {

TEST(Cp932, RoundTripsTheGamesTexts) {
  for (std::string s :
       {"データ読み込み中", "はこのゲームには使えないデータです｡", "腹減った～～(x x)",
        "やったー＼(^O^)／、ゴーール", "全角ＡＢＣ　ゴシック", "plain ascii", ""}) {
    SCOPED_TRACE(s);
    const auto encoded = Utf8ToCp932(s);
    ASSERT_TRUE(encoded);
    EXPECT_EQ(Cp932ToUtf8(AsBytes(*encoded)), s);
  }
  // The half-width full stop is one byte, so the refusal text is 35 bytes.
  EXPECT_EQ(Utf8ToCp932("はこのゲームには使えないデータです｡")->size(), 35u);
}

TEST(Cp932, BadBytesBecomeReplacementCharacters) {
  const std::uint8_t bytes[] = {'a', 0x81, 'b', 0xFF,
                                0x82};  // 0x81 'b' is not a pair; 0x82 ends early
  const std::string got = Cp932ToUtf8(ByteView(bytes));
  EXPECT_EQ(got.substr(0, 1), "a");
  EXPECT_NE(got.find("\xEF\xBF\xBD"), std::string::npos);
  EXPECT_EQ(got.substr(got.size() - 3), "\xEF\xBF\xBD");
  EXPECT_FALSE(Utf8ToCp932("\xF0\x9F\x98\x80"));  // an emoji has no code
  EXPECT_FALSE(Utf8ToCp932("\xC3"));              // broken UTF-8
}

}  // namespace
}  // namespace marupeko
