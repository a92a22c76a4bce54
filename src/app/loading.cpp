// Start-up loading: every data file is read once, on the first idle moment,
// behind the loading panel. The core reads and checks; the window takes the
// pictures and tells the player what could not be used.
#include "app/main_window.h"
#include "data/race_data.h"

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

// Moves an archive's pictures into their lists: masked ones with white made
// transparent, plain ones into `plain` when there is one.
void FillLists(ArchiveReadResult& archive, ImageList& masked, ImageList* plain) {
  for (ArchiveImage& img : archive.images) {
    if (img.kind == kMaskedImage) {
      ApplyWhiteMask(img.pixels);
      masked.Add(WrapPixels(std::move(img.pixels), img.width, img.height,
                            QImage::Format_ARGB32_Premultiplied));
    } else if (img.kind == kPlainImage && plain) {
      plain->Add(WrapPixels(std::move(img.pixels), img.width, img.height, QImage::Format_RGB32));
    }
  }
}

// The title picture: common bitmaps as the game's own reader decoded them,
// any other kind of bitmap by Qt's. A null image when there is none
// to show.
QImage TitlePicture(RaceData& data) {
  if (data.title.status == BmpStatus::Ok)
    return WrapPixels(std::move(data.title.pixels), data.title.width, data.title.height,
                      QImage::Format_RGB32);
  if (data.title.status == BmpStatus::Unsupported)
    return QImage::fromData(data.titleFile.data(), int(data.titleFile.size()), "BMP");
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

void TForm1::SetProgress(int position) {
  ProgressBar1->SetPosition(position);
}

void TForm1::ShowLoading(bool show) {
  Panel6->setVisible(show);
}

void TForm1::TakeCharacterPictures(int index, ArchiveReadResult& archive) {
  PlayerWidgets& w = players_[std::size_t(index)];
  w.sprites.Clear();
  w.portraits.Clear();
  FillLists(archive, w.sprites, &w.portraits);
}

void TForm1::FirstIdle() {
  idleCall_ = 0;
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

void TForm1::LoadAllData() {
  loadingStarted_ = loadingRunning_ = true;
  // A refused file is reported at once, with the loading panel still up.
  RaceData loaded = LoadRaceData(
      game_->State().startDir, [this](int entry, int count) { StepProgress(entry, count); },
      [this](const RefusedFile& r) { ReportRefused(r.file, r.problem, r.headerRefused); });
  for (int i = 0; i < 2; ++i)
    if (loaded.characters[std::size_t(i)].ok())
      TakeCharacterPictures(i, loaded.characters[std::size_t(i)].archive);
  if (loaded.tiles.ok()) FillLists(loaded.tiles.archive, ImageList5, nullptr);
  game_->TakeRaceData(loaded);

  Panel6->hide();
  std::vector<std::string> unavailable = loaded.unavailable;  // reported once at the end
  const QImage title = TitlePicture(loaded);
  if (title.isNull()) {
    // A kind of bitmap that Qt's reader could not read either.
    if (loaded.title.status == BmpStatus::Unsupported) unavailable.push_back(kTitleFile);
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
