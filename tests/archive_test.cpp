// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <random>

#include "core/data/archive_writer.h"
#include "core/data/character_file.h"
#include "core/data/image_archive.h"
#include "ok.h"

namespace marupeko {
namespace {

// Builds archives bit by bit, for the decoding cases that the writer never
// produces (count 0 or negative blocks, codes left mid-byte between images).
struct RawEntry {
  std::string name;
  std::int32_t w, h, kind;
};
struct RawBlock {
  std::int32_t count;
  int id;  // colour of index i is 0xFF000000 | id << 8 | i
};

std::uint32_t Colour(int id, int index) {
  return 0xFF000000u | std::uint32_t(id) << 8 | std::uint32_t(index);
}

// Lays out four i32 (the third `mustBeOne`), a 30-byte name at 16, the code start at 46 and the
// entry count at 54; then each entry from `kTableOffset`, the palette blocks, and the codes.
Bytes RawArchive(const std::vector<RawEntry>& entries, const std::vector<RawBlock>& blocks,
                 const std::string& bits, std::int32_t mustBeOne = 1) {
  ByteWriter w;
  w.I32(0);
  w.I32(0);
  w.I32(mustBeOne);
  w.I32(0);
  w.FixedField(AsBytes(std::string("raw")), 30);
  // Codes start right after the last palette block, with no gap.
  const std::size_t codeStart =
      kTableOffset + kEntryBytes * entries.size() + kPaletteBlockBytes * blocks.size();
  w.I32(std::int32_t(codeStart));
  w.I32(0);
  w.I32(std::int32_t(entries.size()));
  for (const auto& e : entries) {
    w.FixedField(AsBytes(e.name), 30);
    w.I32(e.w);
    w.I32(e.h);
    w.I32(e.kind);
  }
  for (const auto& b : blocks) {
    w.I32(b.count);
    for (int i = 0; i < 28; ++i) {
      // Stored this way, the reader's pixels carry `Colour(id, i)`, so `Decoded` can read the id
      // and index back from them.
      const std::uint32_t rgb = Colour(b.id, i) & 0xFFFFFFu;  // stored as 0x00BBGGRR
      w.I32(std::int32_t((rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16)));
    }
  }
  std::uint8_t acc = 0;
  int used = 0;
  // Bits go in most significant first; spaces only group them for the eye.
  for (char c : bits) {
    if (c == ' ') continue;
    acc = std::uint8_t(acc << 1 | (c == '1'));
    if (++used == 8) {
      w.Raw(ByteView(&acc, 1));
      acc = 0;
      used = 0;
    }
  }
  if (used) {
    // A last partial byte is padded with zero bits on its low side: the three bits `010` become
    // `0x40`.
    acc = std::uint8_t(acc << (8 - used));
    w.Raw(ByteView(&acc, 1));
  }
  return w.Take();
}

// Every decoded pixel as (block id, palette index), image after image.
std::vector<std::pair<int, int>> Decoded(const ArchiveReadResult& r) {
  // Block id from bits 8 to 23 and palette index from the low byte, the inverse of `Colour`.
  std::vector<std::pair<int, int>> out;
  for (const auto& img : r.images)
    for (auto p : img.pixels) out.emplace_back(int(p >> 8 & 0xFFFF), int(p & 0xFF));
  return out;
}

TEST(Archive, CodesOfEveryLengthDecodeAcrossBytesBlocksAndImages) {
  struct Case {
    const char* what;
    std::vector<RawEntry> entries;
    std::vector<RawBlock> blocks;
    std::string bits;
    std::vector<std::pair<int, int>> expected;
  };
  // Expected pairs are (block id, palette index). A block with count n serves n pixels, across
  // images, before the next block takes over: in the fifth case block 1 (count 2) gives the first
  // two pixels and block 2 the last two.
  const std::vector<Case> cases = {
      {"six one-bits end a code without a zero",
       {{"a", 2, 1, 0}},
       {{9, 1}},
       "10111111 000",
       {{1, 26}, {1, 0}}},
      {"every code length",
       {{"a", 7, 1, 1}},
       {{7, 1}},
       "000 0110 10110 111110 0011110 01111110 00111111",
       {{1, 0}, {1, 5}, {1, 10}, {1, 15}, {1, 16}, {1, 21}, {1, 24}}},
      {"a code ending mid-byte: the next image goes on from the next bit",
       {{"a", 1, 1, 0}, {"b", 1, 1, 0}},
       {{2, 1}},
       "010 1010",
       {{1, 1}, {1, 6}}},
      {"a kind-2 entry between two images consumes nothing",
       {{"a", 1, 1, 0}, {"skip", 50, 60, 2}, {"b", 1, 1, 0}},
       {{2, 1}},
       "010 1010",
       {{1, 1}, {1, 6}}},
      {"a block that runs out mid-image gives way before the next pixel",
       {{"a", 4, 1, 0}},
       {{2, 1}, {5, 2}},
       "000 000 010 010",
       {{1, 0}, {1, 0}, {2, 1}, {2, 1}}},
      {"a block runs on across an image boundary",
       {{"a", 1, 2, 0}, {"b", 2, 1, 1}},
       {{3, 1}, {1, 2}},
       "000 000 000 000",
       {{1, 0}, {1, 0}, {1, 0}, {2, 0}}},
      {"a block with count 0 serves no pixel",
       {{"a", 2, 1, 0}},
       {{0, 1}, {2, 2}},
       "000 10110",
       {{2, 0}, {2, 10}}},
      {"a negative count never runs out",
       {{"a", 2, 2, 0}, {"b", 1, 1, 1}},
       {{-1, 1}},
       "000 000 000 000 010",
       {{1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes file = RawArchive(c.entries, c.blocks, c.bits);
    // `AnySize`, so the tiny widths and heights are held to no cell size.
    const ArchiveReadResult r = ReadImageArchive(file, ArchiveLayout::AnySize());
    ASSERT_TRUE(Ok(r));
    EXPECT_EQ(Decoded(r), c.expected);
    // Every entry yields an image, kind-2 entries included, in table order.
    ASSERT_EQ(r.images.size(), c.entries.size());
    for (std::size_t i = 0; i < c.entries.size(); ++i)
      EXPECT_EQ(r.images[i].name, c.entries[i].name);
  }
}

TEST(Archive, KindTwoEntryKeepsTableAndListPositions) {
  const Bytes file = RawArchive({{"a", 1, 1, 0}, {"skip", 0, 0, 2}, {"b", 1, 1, 0}, {"p", 1, 1, 1}},
                                {{4, 1}}, "000 000 000 000");
  std::vector<int> stepped;
  const auto r =
      ReadImageArchive(file, ArchiveLayout::AnySize(), [&](int i, int) { stepped.push_back(i); });
  ASSERT_TRUE(Ok(r));
  // The range once the table is read, then a step per entry, the skipped one too.
  EXPECT_EQ(stepped, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(r.images[0].listPosition, 0);
  // Kind-2 entries get no list position and no pixels; masked images count 0, 1, and the kind-1
  // image counts on its own from 0.
  EXPECT_EQ(r.images[1].listPosition, -1);
  EXPECT_TRUE(r.images[1].pixels.empty());
  EXPECT_EQ(r.images[2].listPosition, 1);
  EXPECT_EQ(r.images[3].listPosition, 0);
}

ArchiveSource RandomSource(std::mt19937& rng) {
  ArchiveSource src;
  src.name = "テストキャラ";
  // Shapes are (kind, (width, height)); the kind-2 entry gets no pixels.
  const std::pair<int, std::pair<int, int>> shapes[] = {
      {0, {50, 60}}, {1, {100, 135}}, {2, {7, 3}}, {0, {50, 60}}};
  int n = 0;
  for (const auto& [kind, size] : shapes) {
    ArchiveSourceImage img;
    img.name = "img" + std::to_string(n++);
    img.kind = kind;
    img.width = size.first;
    img.height = size.second;
    if (kind <= 1) {
      // Few colours in runs, then a noisy stretch with far more than 28.
      std::uniform_int_distribution<std::uint32_t> any(0, 0xFFFFFF);
      std::vector<std::uint32_t> few = {0xFFFFFF, 0x000000, 0xFF8000, 0x123456};
      for (int i = 0; i < img.width * img.height; ++i)
        img.pixels.push_back(i % 97 < 60 ? few[std::size_t(i / 13) % few.size()] : any(rng));
    }
    src.images.push_back(img);
  }
  return src;
}

TEST(Archive, WriterRoundTripsPixelsNamesAndKinds) {
  // Fixed seed: the three rounds draw the same data on every run.
  std::mt19937 rng(20261217);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    const ArchiveSource src = RandomSource(rng);
    const Result<Bytes> w = WriteImageArchive(src);
    ASSERT_TRUE(Ok(w));
    const ArchiveReadResult r = ReadImageArchive(*w, ArchiveLayout::Character());
    ASSERT_TRUE(Ok(r));
    EXPECT_EQ(r.header.name, src.name);
    ASSERT_EQ(r.images.size(), src.images.size());
    for (std::size_t i = 0; i < src.images.size(); ++i) {
      EXPECT_EQ(r.images[i].name, src.images[i].name);
      EXPECT_EQ(r.images[i].kind, src.images[i].kind);
      std::vector<std::uint32_t> want;
      // Sources are 24-bit; the reader returns each pixel opaque, with alpha `0xFF`.
      for (auto p : src.images[i].pixels) want.push_back(p | 0xFF000000u);
      EXPECT_EQ(r.images[i].pixels, want) << "image " << i;
    }
  }
}

TEST(Archive, WriterGivesTheCommonestColourTheShortestCode) {
  ArchiveSource src;
  // 12000 pixels of one colour, one of them changed below.
  ArchiveSourceImage img{"tile", 80, 150, 0, std::vector<std::uint32_t>(80 * 150, 0x336699)};
  img.pixels[5] = 0xFF0000;  // one rare colour
  src.images.push_back(img);
  const auto w = WriteImageArchive(src);
  ASSERT_TRUE(w.ok());
  // One entry and one palette block lie before the codes.
  const std::size_t codeStart = kTableOffset + kEntryBytes + kPaletteBlockBytes;
  // 11999 three-bit codes and one more of three bits (index 1): 36000 bits.
  EXPECT_EQ(w->size() - codeStart, 36000u / 8);
}

TEST(Archive, WriterRefusesWhatTheFormatCannotHold) {
  struct Case {
    const char* what;
    ArchiveSource src;
  };
  ArchiveSource longName;
  // The name field is 30 bytes, and a name that fills it whole is refused.
  longName.name = std::string(30, 'x');
  ArchiveSource wideName;
  wideName.name = "ちょうどよいなまえのながいキャラクター";  // 38 bytes in code page 932
  ArchiveSource badPixels;
  // Three pixels for a 2 x 2 image.
  badPixels.images.push_back({"a", 2, 2, 0, {1, 2, 3}});
  ArchiveSource tooMany;
  // 151 entries of kind 2, which need no pixels, so only the count is at fault.
  tooMany.images.resize(151, {"x", 1, 1, 2, {}});
  ArchiveSource unencodable;
  unencodable.name = "😀";
  for (const Case& c : std::vector<Case>{{"name of 30 bytes", longName},
                                         {"Japanese name over 29 bytes", wideName},
                                         {"pixel count not width x height", badPixels},
                                         {"151 images", tooMany},
                                         {"not in code page 932", unencodable}}) {
    SCOPED_TRACE(c.what);
    const auto w = WriteImageArchive(c.src);
    EXPECT_FALSE(w.ok());
    EXPECT_FALSE(w.problem.empty());
  }
}

Bytes ValidTileArchive() {
  ArchiveSource src;
  src.name = "tiles";
  for (int i = 0; i < 3; ++i) {
    ArchiveSourceImage img{"t" + std::to_string(i), 80, 150, 0, {}};
    // Many distinct 24-bit colours per tile, more than one palette block holds.
    for (int p = 0; p < 80 * 150; ++p) img.pixels.push_back(std::uint32_t(p * 2654435761u) >> 8);
    src.images.push_back(img);
  }
  return *WriteImageArchive(src);
}

void PutI32(Bytes& b, std::size_t at, std::int32_t v) {
  // Little-endian, the byte order `b[46] | b[47] << 8 ...` reads back below.
  for (int i = 0; i < 4; ++i) b[at + std::size_t(i)] = std::uint8_t(std::uint32_t(v) >> (8 * i));
}

TEST(Archive, RefusesWhatCannotBeReadAsIntendedAndHandsOutNothing) {
  const Bytes good = ValidTileArchive();
  ASSERT_TRUE(ReadImageArchive(good, ArchiveLayout::Tiles()).ok());
  struct Case {
    const char* what;
    std::function<void(Bytes&)> change;
    Fault fault;
    // Tiles unless a case names another layout.
    ArchiveLayout layout = ArchiveLayout::Tiles();
  };
  // Offsets as `RawArchive` lays them out: 4 and 8 in the header, the code start at 46, the count
  // at 54, the first entry's width, height and kind at 58 + 30, 34 and 38; 116 is one palette
  // block's size, so that case starts the codes inside the last block.
  const std::vector<Case> cases = {
      {"mustBeOne 2", [](Bytes& b) { PutI32(b, 8, 2); }, Fault::WrongHeader},
      {"mustBeZero 1", [](Bytes& b) { PutI32(b, 4, 1); }, Fault::WrongHeader},
      {"151 images", [](Bytes& b) { PutI32(b, 54, 151); }, Fault::TooManyImages},
      {"negative image count", [](Bytes& b) { PutI32(b, 54, -1); }, Fault::TooManyImages},
      {"width 0", [](Bytes& b) { PutI32(b, 58 + 30, 0); }, Fault::WrongImageSize},
      {"height below 0", [](Bytes& b) { PutI32(b, 58 + 34, -150); }, Fault::WrongImageSize},
      {"not the list's cell size", [](Bytes& b) { PutI32(b, 58 + 30, 79); }, Fault::WrongImageSize},
      {"huge size",
       [](Bytes& b) {
         // 2^30 x 2^30 under `AnySize`, where no cell size stops it first: the size alone is
         // refused.
         PutI32(b, 58 + 30, 1 << 30);
         PutI32(b, 58 + 34, 1 << 30);
       },
       Fault::WrongImageSize, ArchiveLayout::AnySize()},
      {"kind 1 in a tile archive", [](Bytes& b) { PutI32(b, 58 + 38, 1); }, Fault::WrongImageSize},
      {"code start past the end", [](Bytes& b) { PutI32(b, 46, 1 << 30); }, Fault::CutShort},
      {"negative code start", [](Bytes& b) { PutI32(b, 46, -5); }, Fault::CutShort},
      {"codes among the palette blocks",
       [](Bytes& b) { PutI32(b, 46, std::int32_t(b[46] | b[47] << 8 | b[48] << 16) - 116); },
       Fault::RegionsOverlap},
      {"codes in the header", [](Bytes& b) { PutI32(b, 46, 20); }, Fault::RegionsOverlap},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes b = good;
    c.change(b);
    const auto r = ReadImageArchive(b, c.layout);
    // Only a wrong header counts as refused; every other fault is malformed.
    EXPECT_EQ(r.status, c.fault == Fault::WrongHeader ? ArchiveStatus::HeaderRefused
                                                      : ArchiveStatus::Malformed);
    EXPECT_EQ(r.fault, c.fault);
    EXPECT_FALSE(r.problem.empty());
    EXPECT_FALSE(FaultReason(r.fault).empty());
    // No images are handed out for any refusal.
    EXPECT_TRUE(r.images.empty());
  }
}

TEST(Archive, TooManyPixelsAreRefusedWithTheFigureAndTheLimit) {
  // Nine 2048 x 2048 images: refused before a byte of them is decoded.
  const Bytes file = RawArchive(std::vector<RawEntry>(9, {"big", 2048, 2048, 0}), {}, "000");
  const auto r = ReadImageArchive(file, ArchiveLayout::AnySize());
  EXPECT_EQ(r.fault, Fault::ImagesTooLarge);
  EXPECT_NE(r.problem.find("37748736"), std::string::npos) << r.problem;
  EXPECT_NE(r.problem.find("33554432"), std::string::npos) << r.problem;
}

TEST(Archive, TheBarGetsItsRangeOnceTheTableIsRead) {
  struct Case {
    const char* what;
    Bytes file;
    ArchiveLayout layout;
    std::vector<std::pair<int, int>> progress;  // (position, count) as reported
  };
  // No images reports (0, 0); a 1 x 1 image in a tile archive is refused after the range (0, 2)
  // and before any step; a refused header reports nothing; a whole read steps to 1 and 2 after the
  // range.
  const std::vector<Case> cases = {
      {"no images", RawArchive({}, {}, ""), ArchiveLayout::Character(), {{0, 0}}},
      {"refused for an image's size, before decoding",
       RawArchive({{"a", 1, 1, 0}, {"b", 2, 2, 0}}, {{5, 1}}, "000 000 000 000 000"),
       ArchiveLayout::Tiles(),
       {{0, 2}}},
      {"refused header: the bar is left alone",
       RawArchive({{"a", 1, 1, 0}}, {{1, 1}}, "000", 2),
       ArchiveLayout::AnySize(),
       {}},
      {"read whole",
       RawArchive({{"a", 1, 1, 0}, {"b", 1, 1, 0}}, {{2, 1}}, "000 000"),
       ArchiveLayout::AnySize(),
       {{0, 2}, {1, 2}, {2, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::pair<int, int>> progress;
    ReadImageArchive(c.file, c.layout, [&](int at, int n) { progress.emplace_back(at, n); });
    EXPECT_EQ(progress, c.progress);
  }
}

// Also when the pixels are only checked, not kept (a program that shows no
// picture): the same files are refused in the same words.
TEST(Archive, EveryTruncationIsRefused) {
  const Bytes good = ValidTileArchive();
  ArchiveLayout checked = ArchiveLayout::Tiles();
  checked.pixels = Pixels::Checked;
  // Every length below 600, then every 97th after that.
  for (std::size_t len = 0; len < good.size(); len += (len < 600 ? 1 : 97)) {
    const Bytes cut(good.begin(), good.begin() + std::ptrdiff_t(len));
    const auto r = ReadImageArchive(cut, ArchiveLayout::Tiles());
    ASSERT_FALSE(r.ok()) << "length " << len;
    EXPECT_TRUE(r.images.empty());
    // `Checked` reads the same bits, so it must fail in the same words and with the same fault.
    const auto c = ReadImageArchive(cut, checked);
    EXPECT_EQ(c.problem, r.problem) << "length " << len;
    EXPECT_EQ(c.fault, r.fault) << "length " << len;
  }
  // The last byte is needed too: the archive is refused without it.
  const Bytes lastByteShort(good.begin(), good.end() - 1);
  EXPECT_FALSE(ReadImageArchive(lastByteShort, ArchiveLayout::Tiles()).ok());
  EXPECT_EQ(ReadImageArchive(lastByteShort, checked).problem,
            ReadImageArchive(lastByteShort, ArchiveLayout::Tiles()).problem);

  const auto whole = ReadImageArchive(good, ArchiveLayout::Tiles());
  const auto walked = ReadImageArchive(good, checked);
  ASSERT_TRUE(walked.ok()) << walked.problem;
  // `Checked` keeps no pixels but walks the codes to the same end offsets.
  EXPECT_EQ(walked.codeEnd, whole.codeEnd);
  EXPECT_EQ(walked.paletteEnd, whole.paletteEnd);
  ASSERT_EQ(walked.images.size(), whole.images.size());
  for (std::size_t i = 0; i < whole.images.size(); ++i) {
    EXPECT_EQ(walked.images[i].name, whole.images[i].name);
    EXPECT_EQ(walked.images[i].width, whole.images[i].width);
    EXPECT_TRUE(walked.images[i].pixels.empty());
  }
}

// A file of no bytes at all: nothing is read from it, not even a first byte.
TEST(Archive, AZeroByteFileIsRefusedAsCutShort) {
  for (const ArchiveLayout& layout :
       {ArchiveLayout::Tiles(), ArchiveLayout::Character(), ArchiveLayout::AnySize()})
    EXPECT_EQ(ReadImageArchive(ByteView{}, layout).fault, Fault::CutShort);
  EXPECT_EQ(ParseCharacter(ByteView{}).fault, Fault::CutShort);
}

TEST(Archive, HeaderIsKeptForARefusedFileAndTheMessageNamesIt) {
  // `mustBeOne` = 2: a header refusal, after which the header fields are still filled in.
  Bytes b = RawArchive({}, {}, "", /*mustBeOne=*/2);
  const auto r = ReadImageArchive(b, ArchiveLayout::Character());
  EXPECT_EQ(r.status, ArchiveStatus::HeaderRefused);
  EXPECT_EQ(r.header.mustBeOne, 2);
  EXPECT_EQ(r.header.name, "raw");
  // The message begins with the file name as given.
  EXPECT_EQ(RefusalMessage("kirande.ycd"), "kirande.ycdはこのゲームには使えないデータです｡");
}

TEST(Archive, AnEmptyArchiveReadsAndNamesWithoutANulFillTheirField) {
  // The archive alone: these files have no sheet (its offset, 0, would lay
  // it over the header).
  ArchiveLayout layout = ArchiveLayout::Character();
  layout.sheet = false;
  Bytes b = RawArchive({}, {}, "");
  auto r = ReadImageArchive(b, layout);
  ASSERT_TRUE(r.ok());
  EXPECT_TRUE(r.images.empty());

  // One kind-2 entry: a name but no pixels, so no palette or codes are needed.
  b = RawArchive({{"a", 1, 1, 2}}, {}, "");
  // Bytes 16 to 45 are the archive's name field and 58 to 87 the first entry's; filled without a
  // NUL, each name comes out as its full 30 bytes.
  std::fill(b.begin() + 16, b.begin() + 46, std::uint8_t('N'));
  std::fill(b.begin() + 58, b.begin() + 88, std::uint8_t('e'));
  r = ReadImageArchive(b, layout);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.header.name, std::string(30, 'N'));
  EXPECT_FALSE(r.header.nameTerminated);
  EXPECT_EQ(r.images[0].name, std::string(30, 'e'));
}

TEST(Archive, WhiteMaskMakesOnlyPureWhiteTransparent) {
  // Pure white, white one short in blue, and opaque black: only the first changes, to 0.
  std::vector<std::uint32_t> px = {0xFFFFFFFF, 0xFFFFFFFE, 0xFF000000};
  ApplyWhiteMask(px);
  EXPECT_EQ(px, (std::vector<std::uint32_t>{0, 0xFFFFFFFE, 0xFF000000}));
}

}  // namespace
}  // namespace marupeko
