// SPDX-License-Identifier: GPL-3.0-or-later
// TForm1: the game's main window. It keeps the menus, the title, the
// start-up loading and the setup panels, and what is kept for the next
// start; the race screen (BoardScreen, with the core on it), the replays
// (ReplayDesk) and the game's keys (GameKeys) are objects of their own that
// the window builds and connects. The handlers keep the game's names.
#pragma once

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QTimer>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/data/race_data.h"
#include "core/data/replay_file.h"
#include "core/platform/random.h"
#include "core/platform/scheduler.h"
#include "core/platform/services.h"
#include "shell/app/settings.h"
#include "shell/dialogs/panel_host.h"
#include "shell/platform/widgets.h"

namespace marupeko {

class TForm5;
class BoardScreen;
class GameKeys;
class ReplayDesk;
class PlayerSetupPanel;
class RegistrationPanel;
class ReplayKeeper;
class NetPlay;
class NetRace;
class RaceObserver;
struct LoadedReplay;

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

class TForm1 : public QMainWindow, public PanelHost {
 public:
  explicit TForm1(const Services& services);
  ~TForm1() override;

  void SetAboutWindow(TForm5* about) { aboutWindow_ = about; }
  // Plays `replay` instead of loading the working folder's data: called
  // before the window is shown. "タイトルへ戻る" closes the window.
  void WatchOnly(LoadedReplay replay);
  // Speaks `language` from now on, and keeps it for the next start.
  void UseLanguage(Language language);
  bool LoadingDone() const { return loadingStarted_ && !loadingRunning_; }
  // A race over a network asked for on the command line (--host, --join):
  // begun once the title is up.
  struct NetStart {
    bool host = true;
    QString address;         // joining: the host's address
    std::uint16_t port = 0;  // 0: the port the settings give
  };
  void RaceOverNetworkAtStart(NetStart start) { netAtStart_ = std::move(start); }
  void RaceOverNetwork(const NetStart& start);

  // --- the menus' commands ---
  void K2Click();  // "ゲームスタート", and "やり直す"
  void K3Click();  // "タイトルへ戻る"
  // The setup panels (src/shell/dialogs), opened from the title.
  void K6Click();
  void K7Click();
  void K8Click();

  // --- what the setup panels ask of the window (PanelHost) ---
  // The window's outer size: frame, caption and menu bar included.
  QSize OuterSize() const override;
  void EnableMenus(bool enable) override;
  void ShowLoading(bool show) override;
  void StepProgress(int entry, int count) override;
  void SetProgress(int position) override;
  void TakeCharacterPictures(int index, ArchiveReadResult& archive) override;
  std::string StartFolder() const override { return startDir_; }
  // What is kept for the next start (settings.h).
  void Renamed(int player) override;
  void ControllersChosen() override;
  void CharacterRegistered(int player, const std::string& path) override;
  void KeepCharacterFile(int index, const std::string& path) override;

 protected:
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dropEvent(QDropEvent* e) override;
  // A key or a click that does nothing on the title shows how to begin.
  void keyPressEvent(QKeyEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void moveEvent(QMoveEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildMenu();
  // A short line over the window for a few seconds: how to begin on the
  // title, or what F or M just switched. Never shown unasked.
  void ShowNote(const QString& text, int ms);
  void Close1Click();
  void K10Click();
  void K11Click();
  // The window centred on the screen, the loading panel and the title on
  // the window, all by the window's outer size.
  void CentreOnOuterSize();
  void PlaceTitle();
  void RecentreIfFrameChanged();
  // Start-up loading, on the first idle moment once the window is up.
  void FormCreate();
  void FirstIdle();
  void LoadAllData();
  void ReportRefused(const RefusedFile& refused);
  // A race the game was closed in the middle of: continued if the player
  // says so, else its journal dropped.
  void OfferToContinue();
  // After the data are loaded: each kept character file registered again,
  // then the kept names and controllers. Returns the lines of the start-up
  // message naming each kept file that was not there (skipped this time)
  // or could not be used (now forgotten).
  KeptRestored RestoreKept(RaceData& loaded);
  // Writes what is kept, when it changed.
  void Keep();
  // The title is up, with no panel open: a replay can be dropped on it.
  bool AtTitle() const;
  // A replay read from `path` and watched, or the player told why not.
  void WatchReplayFile(const QString& path);
  // Watching ends; fast play and mute as the player keeps them.
  void StopWatching();
  // P: the game clock stands, a mark over the board, until P again. A
  // person's spinning reel is never paused: the pause waits for its stop.
  bool SwitchPause();
  void Pause();
  void Resume();
  // The other machine's player paused the race or let it go on.
  void PausedThere(bool paused);

  // --- a race over a network (net_window.cpp) ---
  // The lockstep while a race over a network runs; none otherwise.
  NetRace* NetRacing() const;
  void NetReady(const LoadedReplay& race);
  void NetFailed(const std::string& why);
  // Back to the title from a race over a network, the player's own set-up
  // back.
  void EndNetwork();
  void ShowNetWait();
  // N on the title: host, or join by a typed address.
  void ShowNetworkPanel();
  // Escape: a wait for the other machine given up.
  bool NetEscape();

  Services services_;
  // The folder the game started in: the data files are read from it.
  std::string startDir_;
  TForm5* aboutWindow_ = nullptr;

  // Components, bottom to top.
  QWidget* client = nullptr;
  ImageBox* Image4 = nullptr;     // the title picture
  BoardScreen* board_ = nullptr;  // the status panels, board, log and slot, with the core
  Panel* Panel6 = nullptr;        // loading
  QLabel *Label21 = nullptr, *Label22 = nullptr;
  QLabel* note_ = nullptr;        // TitleHint
  QLabel* replayMark_ = nullptr;  // ReplayMark: over the log while a replay plays
  QLabel* pauseMark_ = nullptr;   // PauseMark: over the board while paused
  bool paused_ = false;
  bool pauseAsked_ = false;  // P during a person's spinning reel
  int pauseBy_ = -2;         // over a network: -1 this machine's player, 1 the other's; -2 alone
  QTimer* noteTimer_ = nullptr;
  ProgressBar* ProgressBar1 = nullptr;
  RegistrationPanel* Panel11 = nullptr;  // character registration
  PlayerSetupPanel* Panel12 = nullptr;   // player setup
  QAction *K1 = nullptr, *K2 = nullptr, *K3 = nullptr, *K4 = nullptr, *K5 = nullptr, *K6 = nullptr,
          *K7 = nullptr, *K8 = nullptr, *K9 = nullptr, *K10 = nullptr, *K11 = nullptr,
          *Close1 = nullptr;
  // Before the widgets go: both hold the core, which goes with them.
  std::unique_ptr<ReplayDesk> desk_;
  std::unique_ptr<GameKeys> keys_;

  QSize centredFor_;  // the outer size the window was last centred for
  bool loadingStarted_ = false;
  bool loadingRunning_ = false;
  static constexpr std::int64_t kFrameMs = 16;
  std::int64_t lastBarPaintMs_ = 0;  // when the loading bar was last drawn at once
  KeptSettings kept_;                // what the player has set, kept for the next start
  KeptSettings stored_;              // what the settings file holds as far as this run knows
  std::unique_ptr<NetPlay> net_;
  std::unique_ptr<RaceObserver> netProbe_;  // MARUPEKO_NET_PROBE: the benchmark's record
  QLabel* netWait_ = nullptr;               // NetWait: what this side waits for, and since when
  std::optional<NetStart> netAtStart_;
  bool idleInstalled_ = false;
  Scheduler::Token idleCall_ = 0;
};

}  // namespace marupeko
