// SPDX-License-Identifier: GPL-3.0-or-later
// TForm1: the game's main window, the shell around the game's core. It owns
// the widgets, builds the core with the platform's services, draws what the
// core says and turns menu commands and clicks into calls on the core. This
// header is the table of contents: the handlers keep the game's names.
#pragma once

#include <QAction>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/data/race_data.h"
#include "core/platform/random.h"
#include "core/platform/scheduler.h"
#include "core/platform/services.h"
#include "core/race/game.h"
#include "core/race/race_screen.h"
#include "core/race/replay.h"
#include "shell/app/settings.h"
#include "shell/board/strip_painter.h"
#include "shell/dialogs/panel_host.h"
#include "shell/platform/widgets.h"
#include "shell/qt_data/image_list.h"

namespace marupeko {

class TForm5;
class KeysWindow;
class SlotPanel;
class PlayerSetupPanel;
class RegistrationPanel;
class ReplayKeeper;

// What the window needs from the platform; main() gives the real ones, tests
// a manual clock and recording services.
struct Services {
  Scheduler& scheduler;
  MessageBoxService& messages;
  SoundService& sound;
  GameRandom& random;
  FileChooser& files;
  // The game clock's rate for fast play; none on a clock without a wall
  // clock behind it (fast play is then only shown).
  PacedScheduler* pace = nullptr;
  // Where the player's set-up is kept between runs; off (the default) reads
  // and writes nothing, as under --fresh.
  SettingsStore settings = SettingsStore::Off();
  // Where the races played to their result are kept; none: nothing is kept
  // (--fresh).
  ReplayKeeper* replays = nullptr;
};

// Hears the race for the window, after the replay recorder.
class WindowRaceObserver : public RaceObserver {
 public:
  std::function<void(Phase)> phaseChanged;
  std::function<void()> resultShown;
  void SlotOpened(int) override {}
  void Landed() override {}
  void ResultShown(int) override {
    if (resultShown) resultShown();
  }
  void PhaseChanged(Phase phase) override {
    if (phaseChanged) phaseChanged(phase);
  }
};

// Footsteps that the player can switch off: plays through `sound` unless
// muted.
class SwitchableSound : public SoundService {
 public:
  explicit SwitchableSound(SoundService& sound) : sound_(sound) {}
  bool Open(int slot, const std::string& path) override { return sound_.Open(slot, path); }
  void Play(int slot) override {
    if (!muted) sound_.Play(slot);
  }
  bool muted = false;

 private:
  SoundService& sound_;
};

inline constexpr int kClientWidth = 490;
inline constexpr int kClientHeight = 383;

// One player's widgets and pictures. Every widget carries its design name as
// its object name (player 1's stamina is "Label3", player 2's "Label13").
struct PlayerWidgets {
  Panel* panel = nullptr;            // Panel1, Panel2: the status panel
  std::array<QLabel*, 10> labels{};  // Label1 ... Label10, Label11 ... Label20
  Panel* portraitFrame = nullptr;    // Panel4, Panel5
  ImageBox* portrait = nullptr;      // Image2, Image3
  ImageList sprites{50, 60};         // ImageList1, ImageList3
  ImageList portraits{100, 135};     // ImageList2, ImageList4

  // Label n of the panel, 1 to 10.
  QLabel* Label(int n) const { return labels[std::size_t(n - 1)]; }
};

class TForm1 : public QMainWindow, public RaceScreen, public PanelHost {
 public:
  explicit TForm1(const Services& services);
  ~TForm1() override;

  void SetAboutWindow(TForm5* about) { aboutWindow_ = about; }
  Game& Core() { return *game_; }
  const Game& Core() const { return *game_; }
  const PlayerWidgets& Player(int index) const { return players_[std::size_t(index)]; }
  const ImageList& Tiles() const { return ImageList5; }
  const QImage& BoardStrip() const { return strip_.Strip(); }
  const SlotPanel& Slot() const { return *Panel7; }
  RegistrationPanel& Registration() { return *Panel11; }

  // The timers and messages are the core's: CameraTick, ScriptTick and OnTurn
  // are handlers of Camera, Opening and TurnSequence, which the session's
  // timers and messages call without the window (docs/architecture.md).

  // --- construction, loading, menus ---
  void FormCreate();
  void FirstIdle();
  void LoadAllData();
  void ShowPanels(bool show);
  void EnableMenus(bool enable) override;
  void K2Click();
  void K3Click();
  void Close1Click();
  void K10Click();
  void K11Click();
  bool LoadingDone() const { return loadingStarted_ && !loadingRunning_; }
  // The window's outer size: frame, caption and menu bar included.
  QSize OuterSize() const override;

  // --- the setup panels (src/shell/dialogs), opened from the title ---
  void K6Click();
  void K7Click();
  void K8Click();
  void ShowLoading(bool show) override;
  void StepProgress(int entry, int count) override;
  void SetProgress(int position) override;
  void TakeCharacterPictures(int index, ArchiveReadResult& archive) override;
  std::string StartFolder() const override { return startDir_; }

  // --- the board view and status panels, as the core asks (RaceScreen) ---
  void DrawTiles(const std::array<std::int32_t, kStripTiles>& images) override;
  void RestoreBackground(int player, const Rect& at) override;
  void SaveBackground(int player, const Rect& at) override;
  void DrawSprite(int player, std::int32_t image, Point at) override;
  void RedrawView(std::int32_t quarter) override;
  void ShowLabels(int player, const PlayerLabels& shown) override;
  void ShowLog(const std::vector<std::string>& lines) override;
  void ShowPortrait(int player, std::int32_t image) override;
  void ShowResult(const RaceResultView& result) override;
  void ClearResult() override;
  void PaintBox5Paint(QPainter& p);
  // The result over the board view, while one is shown.
  const std::optional<RaceResultView>& Result() const { return result_; }

  // --- the game's keys (keyboard.cpp): F, M, F1, F10, Return and Space ---
  static constexpr int kFastRate = 4;
  bool FastPlay() const { return fastPlay_; }
  void SetFastPlay(bool on);
  bool Muted() const { return sound_.muted; }
  void SetMuted(bool on);
  void ShowKeys();

  // --- replays (replays.cpp) ---
  // Plays `replay` instead of loading the working folder's data: called
  // before the window is shown. "タイトルへ戻る" closes the window.
  void WatchOnly(LoadedReplay replay);
  // Plays `replay` from the title with its own data; the player's own
  // set-up is put back when it ends. False when not at the title.
  bool WatchReplay(LoadedReplay replay);
  bool Watching() const { return watched_ != nullptr; }
  // Records every race the window plays (and the one watched).
  const ReplayRecorder& Races() const { return *recorder_; }
  // A replay read from `path` and watched, or the player told why not.
  void WatchReplayFile(const QString& path);
  // For the tests: the window stalls for `ms` in the middle of each
  // computer's spin.
  void StallComputerSpins(int ms) { stallMs_ = ms; }
  // A character file now plays for side `index`: its bytes go into the
  // replays of the races after.
  void KeepCharacterFile(int index, const std::string& path) override;
  // --- what is kept for the next start (settings.h) ---
  // False when nothing of this run is kept: started with --fresh.
  bool Remembers() const { return services_.settings.Remembers(); }
  void Renamed(int player) override;
  void ControllersChosen() override;
  void CharacterRegistered(int player, const std::string& path) override;

 protected:
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dropEvent(QDropEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void moveEvent(QMoveEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildMenu();
  void BuildStatusPanel(int index);
  // The window centred on the screen, the loading panel and the title on
  // the window, all by the window's outer size.
  void CentreOnOuterSize();
  void PlaceTitle();
  void RecentreIfFrameChanged();
  void ReportRefused(const RefusedFile& refused);
  // After the data are loaded: each kept character file registered again,
  // then the kept names and controllers. Returns the lines of the start-up
  // message naming each kept file that was not there (skipped this time)
  // or could not be used (now forgotten).
  KeptRestored RestoreKept(RaceData& loaded);
  // Writes what is kept, when it changed.
  void Keep();
  // A key as the window system gave it to one of the game's windows (before
  // any widget); `ours`: to this window. True when the game took it.
  bool GameKey(const QKeyEvent& key, bool ours);
  // The keys are watched from construction on; the fast-play mark and the
  // menu bar's keyboard look are made here.
  void WatchKeys();
  // The title is up, with no panel open: a replay can be dropped on it.
  bool AtTitle() const;
  // Replays: the recorder and the window's own observer are set up; the
  // files of the data set just loaded go into the replays.
  void RecordRaces();
  void KeepLoadedFiles(const RaceData& loaded);
  void TakeWatchedData();
  void StartWatching();
  // The watched race goes back to its start; false when it cannot.
  bool RewindWatched();
  void StopWatching();
  void PhaseChanged(Phase phase);
  void RaceFinished();
  void WatchedRaceWentAnotherWay(const ReplayVerdict& verdict);

  Services services_;
  SwitchableSound sound_{services_.sound};
  // The folder the game started in: the data files are read from it.
  std::string startDir_;
  TForm5* aboutWindow_ = nullptr;
  KeysWindow* keysWindow_ = nullptr;

  // Components, bottom to top.
  QWidget* client = nullptr;
  ImageBox* Image4 = nullptr;  // the title picture
  std::array<PlayerWidgets, 2> players_;
  Panel* Panel3 = nullptr;
  PaintBox* PaintBox5 = nullptr;  // the board view
  QPlainTextEdit* Memo1 = nullptr;
  Panel* Panel6 = nullptr;  // loading
  QLabel *Label21 = nullptr, *Label22 = nullptr;
  ProgressBar* ProgressBar1 = nullptr;
  SlotPanel* Panel7 = nullptr;
  QLabel* fastMark_ = nullptr;           // "×4" over the board view while fast play is on
  RegistrationPanel* Panel11 = nullptr;  // character registration
  PlayerSetupPanel* Panel12 = nullptr;   // player setup
  QAction *K1 = nullptr, *K2 = nullptr, *K3 = nullptr, *K4 = nullptr, *K5 = nullptr, *K6 = nullptr,
          *K7 = nullptr, *K8 = nullptr, *K9 = nullptr, *K10 = nullptr, *K11 = nullptr,
          *Close1 = nullptr;
  ImageList ImageList5{80, 150};  // tiles

  StripPainter strip_;
  std::int32_t shownQuarter_ = 0;  // of the strip, as the core last showed it
  std::optional<RaceResultView> result_;
  std::unique_ptr<Game> game_;
  WindowRaceObserver raceObserver_;
  std::unique_ptr<ReplayRecorder> recorder_;
  std::unique_ptr<RaceObservers> observers_;  // the recorder, then the window
  // A replay being watched.
  struct Watched {
    LoadedReplay loaded;
    std::unique_ptr<ReplayFeeder> feeder;
    bool only = false;  // the window plays this replay and nothing else
    bool told = false;  // the player has been told it went another way
    // The player's own set-up, put back when watching ends.
    RaceState own;
    ChanceState ownChance;
    std::vector<ImageList> ownPictures;
  };
  std::unique_ptr<Watched> watched_;
  int stallMs_ = 0;
  Scheduler::Token stallCall_ = 0;

  QSize centredFor_;  // the outer size the window was last centred for
  bool loadingStarted_ = false;
  bool loadingRunning_ = false;
  static constexpr std::int64_t kFrameMs = 16;
  std::int64_t lastBarPaintMs_ = 0;  // when the loading bar was last drawn at once
  bool fastPlay_ = false;
  KeptSettings kept_;       // what the player has set, kept for the next start
  KeptSettings stored_;     // what the settings file holds as far as this run knows
  std::set<int> heldKeys_;  // pressed and not yet released: their repeats do nothing
  // When each key was last released, by the window system's clock: a press
  // at that same moment is the other half of a repeat, marked or not.
  std::map<int, std::uint64_t> releasedAt_;
  bool idleInstalled_ = false;
  Scheduler::Token idleCall_ = 0;
};

}  // namespace marupeko
