// Start-up loading: every data file is read once, on the first idle moment,
// behind the loading panel.
#include <QFileInfo>
#include "data/bmp.h"
#include "data/file_io.h"

#include "app/main_window.h"
#include "data/character_file.h"

namespace marupeko {
namespace {

// Wraps decoded pixels as a QImage without copying them.
QImage WrapPixels(std::vector<std::uint32_t>&& pixels, int width, int height,
                  QImage::Format format) {
  auto* owned = new std::vector<std::uint32_t>(std::move(pixels));
  return QImage(
      reinterpret_cast<uchar*>(owned->data()), width, height, width * 4, format,
      [](void* info) { delete static_cast<std::vector<std::uint32_t>*>(info); }, owned);
}

// Adds an archive's images to their lists and its names to the name list.
void FillLists(ArchiveReadResult& archive, ImageList& masked, ImageList* plain,
               std::vector<std::string>& names) {
  for (ArchiveImage& img : archive.images) {
    names.push_back(img.name);
    if (img.kind == kMaskedImage) {
      ApplyWhiteMask(img.pixels);
      masked.Add(WrapPixels(std::move(img.pixels), img.width, img.height,
                            QImage::Format_ARGB32_Premultiplied));
    } else if (img.kind == kPlainImage && plain) {
      plain->Add(WrapPixels(std::move(img.pixels), img.width, img.height, QImage::Format_RGB32));
    }
  }
}

// The title picture: common bitmaps by the game's own reader, any other kind
// of bitmap by the toolkit's. A null image when there is none to show.
QImage ReadTitle(const std::string& path) {
  FileReadResult file = ReadWholeFile(path);
  if (file.status != FileReadStatus::Ok) return {};
  BmpImage bmp = ReadBmp(file.bytes);
  if (bmp.status == BmpStatus::Ok)
    return WrapPixels(std::move(bmp.pixels), bmp.width, bmp.height, QImage::Format_RGB32);
  if (bmp.status == BmpStatus::Unsupported)
    return QImage::fromData(file.bytes.data(), int(file.bytes.size()), "BMP");
  return {};
}

}  // namespace

void TForm1::StepProgress(int entry, int count) {
  if (entry == 0) {
    ProgressBar1->SetRange(0, count);
    ProgressBar1->SetPosition(0);
  }
  ProgressBar1->SetPosition(entry + 1);
}

void TForm1::FirstIdle() {
  if (loadingStarted_) return;  // runs once, even from a nested message loop
  LoadAllData();
}

void TForm1::ReportRefused(const std::string& fileName, const std::string& problem,
                           bool headerRefused) {
  std::string text = RefusalMessage(fileName);
  // A wrong header is the refusal the game has always shown; for every other
  // reason the player is told what is wrong as well.
  if (!headerRefused && !problem.empty()) text += "\n(" + problem + ")";
  services_.messages->ShowMessage(text);
}

bool TForm1::LoadCharacterFile(int i, const char* fileName) {
  const std::string path = startDir + "/" + fileName;
  CharacterLoad load =
      LoadCharacter(path, [this](int entry, int count) { StepProgress(entry, count); });
  if (load.status == LoadStatus::Missing) return false;
  std::copy(load.archive.header.raw.begin(), load.archive.header.raw.end(), fileHeader.begin());
  if (load.status == LoadStatus::Refused) {
    ReportRefused(fileName, load.problem, load.archive.status == ArchiveStatus::HeaderRefused);
    return false;
  }
  FillLists(load.archive, i == 0 ? ImageList1 : ImageList3, i == 0 ? &ImageList2 : &ImageList4,
            imageNames[i]);
  imageCount[i] = std::int32_t(load.archive.images.size());
  // The character's name comes from the header, the rest from its sheet.
  players[i].name = templates[i].name = load.archive.header.name;
  const CharacterSheet& sheet = load.sheet;
  templates[i].stamina = sheet.stamina;
  templates[i].stepSound = sheet.stepSound;
  templates[i].arrowRow = sheet.arrowRow;
  templates[i].spinInterval = sheet.spinInterval;
  templates[i].spinStep = sheet.spinStep;
  for (std::size_t k = 0; k < sheet.lines.size(); ++k) speech[std::size_t(i)][k] = sheet.lines[k];
  return true;
}

void TForm1::LoadAllData() {
  loadingStarted_ = loadingRunning_ = true;
  std::vector<std::string> unavailable;  // optional files, reported once at the end
  auto path = [this](const char* name) { return startDir + "/" + name; };

  BoardLoad board = LoadBoard(path("map.ybd"));
  if (board.status == LoadStatus::Refused) ReportRefused("map.ybd", board.problem, false);
  mapLoaded = board.ok();
  if (mapLoaded) {
    squareCount = board.board.squareCount;
    for (Square& s : board.board.squares) squares[std::size_t(s.index)] = std::move(s);
  }

  const char* sounds[] = {"effect01.wav", "effect02.wav"};
  for (int i = 0; i < 2; ++i) {
    soundReady[i] = services_.sound->Open(i, path(sounds[i]));
    if (!soundReady[i]) unavailable.push_back(sounds[i]);
  }

  sheetLoaded[0] = LoadCharacterFile(0, "sapolu.ycd");
  sheetLoaded[1] = LoadCharacterFile(1, "kirande.ycd");

  ArchiveLoad tiles = LoadArchive(path("haikei.ymd"), ArchiveLayout::Tiles(),
                                  [this](int entry, int count) { StepProgress(entry, count); });
  if (tiles.status != LoadStatus::Missing)
    std::copy(tiles.archive.header.raw.begin(), tiles.archive.header.raw.end(), fileHeader.begin());
  if (tiles.status == LoadStatus::Refused)
    ReportRefused("haikei.ymd", tiles.problem,
                  tiles.archive.status == ArchiveStatus::HeaderRefused);
  tilesLoaded = tiles.ok();
  if (tilesLoaded) {
    FillLists(tiles.archive, ImageList5, nullptr, tileNames);
    tileImageCount = std::int32_t(tiles.archive.images.size());
  }

  roles[0].fill(0);
  roles[1].fill(0);
  tileRoles.fill(0);
  WriteLoopMarkers(roles[0]);
  WriteLoopMarkers(roles[1]);
  BindSpriteRoles(imageNames[0], roles[0], imageCount[0]);
  BindSpriteRoles(imageNames[1], roles[1], imageCount[1]);
  BindTileRoles(tileNames, tileRoles, tileImageCount);

  Panel6->hide();
  const QImage title = ReadTitle(path("title.bmp"));
  if (title.isNull()) {
    unavailable.push_back("title.bmp");
  } else {
    Image4->SetPicture(title);
    const QSize outer = OuterSize();
    Image4->move((outer.width() - title.width()) / 2, (outer.height() - title.height()) / 3);
  }
  Image4->show();  // without a picture it shows nothing
  loadingRunning_ = false;

  if (!unavailable.empty()) {
    std::string text = "次のファイルが見つからないか、読めませんでした。";
    for (const auto& f : unavailable) text += "\n" + f;
    text += "\n\nゲームはこのまま遊べます。";
    services_.messages->ShowMessage(text);
  }
}

}  // namespace marupeko
