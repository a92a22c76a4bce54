// TForm1: the game's main window and the home of all game state. Handlers are
// defined in the file of the subsystem they belong to; this header is the
// table of contents.
#pragma once

#include <QAction>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <array>
#include <string>
#include <vector>

#include "data/board_map.h"
#include "data/roles.h"
#include "platform/image_list.h"
#include "platform/messages.h"
#include "platform/random.h"
#include "platform/scheduler.h"
#include "platform/services.h"
#include "platform/widgets.h"
#include "race/player_record.h"
#include "view/view_window.h"

namespace marupeko {

class TForm5;

// What the window needs from the platform; main() gives the real ones, tests
// a manual clock and recording services.
struct Services {
  Scheduler* scheduler = nullptr;
  MessageBoxService* messages = nullptr;
  SoundService* sound = nullptr;
  GameRandom* random = nullptr;
};

struct ScriptStep {
  std::int32_t action = 0;
  std::int32_t delayMs = 0;
  std::int32_t argument = 0;
};

// The client area's size; OuterSize adds the frame, caption and menu bar to it.
inline constexpr int kClientWidth = 490;
inline constexpr int kClientHeight = 383;

class TForm1 : public QMainWindow {
 public:
  explicit TForm1(const Services& services);
  ~TForm1() override;

  // The window is not deleted here; while it is null, K10Click and K11Click only set aboutPage.
  void SetAboutWindow(TForm5* about) { aboutWindow_ = about; }

  // --- app: construction, loading, menus (src/app) ---
  void FormCreate();
  void FirstIdle();
  void LoadAllData();
  void ShowPanels(bool show);
  void EnableMenus(bool enable);
  void K2Click();
  void K3Click();
  void Close1Click();
  void K10Click();
  void K11Click();
  // The window's outer size: frame, caption and menu bar included.
  QSize OuterSize() const;

  // --- messages (src/race/turn.cpp) ---
  void Dispatch(int message, std::int64_t wParam, std::int64_t lParam);
  void PostMessage(int message, std::int64_t wParam, std::int64_t lParam);
  // Runs the message through Dispatch at once, so its handling is finished before the call
  // returns.
  void SendMessage(int message, std::int64_t wParam, std::int64_t lParam) {
    Dispatch(message, wParam, lParam);
  }
  void OnTurn(std::int64_t wParam);

  // --- race state (src/race/race_state.cpp) ---
  void SetupRace();
  void RefreshStatusLabels();
  void PlayFootstep(int playerNumber);
  void PushLogLine();
  void SetTopLogLine(const QString& text);

  // --- board view (src/view) ---
  void DrawTiles();
  bool PlaceSprite(PlayerRecord& player);
  void SaveBackground(int playerIndex);
  void RestoreBackground(int playerIndex);
  void DrawSprite(int playerNumber);
  void ShiftView(int n);
  void ScrollView(int n);
  void RedrawView();
  void PaintBox5Paint(QPainter& p);
  void CameraTick();
  void FillOpeningScript();
  void ScriptTick();

  // --- slot reel (src/slot) ---
  void InitReel();
  void PaintBox6Paint(QPainter& p);

  // ===== RaceState =====
  bool sheetLoaded[2] = {false, false};
  bool tilesLoaded = false;
  bool mapLoaded = false;
  bool soundReady[2] = {false, false};
  // Seven strings for each of the two players.
  std::array<std::array<std::string, 7>, 2> speech;
  std::int32_t scriptPos = 0;
  std::int32_t currentPlayer = 0;
  std::int32_t stepsLeft = 0;
  std::int32_t stepDir = 0;
  // Fifty fixed slots; because it is value-initialised, each slot that is not filled stays all
  // zero.
  std::array<ScriptStep, 50> openingScript{};
  ViewWindow view;  // viewFirst, viewLast, viewQuarter
  std::int32_t viewTarget = 0;
  // Indexed 0 and 1, like every other two-element member here.
  PlayerRecord players[2];
  PlayerRecord templates[2];
  QImage boardStrip;
  QImage backBuffer[2];
  std::int32_t imageCount[2] = {0, 0};
  std::int32_t tileImageCount = 0;
  std::int32_t squareCount = 0;
  RoleTable roles[2]{};
  TileRoleTable tileRoles{};
  std::int32_t registerTarget = 0;
  std::string startDir;
  std::vector<Square> squares;  // room for kMaxSquares
  std::array<std::uint8_t, 46> fileHeader{};
  std::vector<std::string> imageNames[2];
  std::vector<std::string> tileNames;
  // SlotReel
  std::int32_t reelNext = 0;
  std::int32_t reel[3] = {0, 0, 0};
  // Starts at 30; K2Click also sets reelSrc to start at y = 30.
  std::int32_t reelOffset = 30;
  std::int32_t stopRequested = 0;
  // K2Click resets reelSrc to {0, 30, 30, 120} on each race start, before PaintBox6 repaints.
  Rect reelDst, reelSrc;
  QImage reelBitmap;
  PlayerRecord* activePlayer = nullptr;
  // K3Click hides Memo1 along with the panels, but it leaves these lines in place.
  QStringList logLines;  // MessageLog: line 0 is the newest

  // ===== Components =====
  QWidget* client = nullptr;
  ImageBox* Image4 = nullptr;
  Panel *Panel1 = nullptr, *Panel2 = nullptr, *Panel3 = nullptr, *Panel4 = nullptr,
        *Panel5 = nullptr;
  Panel *Panel6 = nullptr, *Panel7 = nullptr, *Panel8 = nullptr, *Panel9 = nullptr,
        *Panel10 = nullptr;
  Panel *Panel11 = nullptr, *Panel12 = nullptr;
  // Row 0 holds the first player's ten labels and row 1 the second's; read them through Label(),
  // which counts from 1.
  QLabel* statusLabel[2][10] = {};  // Label1..Label10, Label11..Label20
  ImageBox *Image2 = nullptr, *Image3 = nullptr, *Image1 = nullptr;
  PaintBox *PaintBox5 = nullptr, *PaintBox6 = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  QLabel *Label21 = nullptr, *Label22 = nullptr, *Label23 = nullptr, *Label24 = nullptr;
  ProgressBar* ProgressBar1 = nullptr;
  QPushButton* Button11 = nullptr;
  // Eleven labels, indexed 0 to 10.
  QLabel* registrationLabel[11] = {};  // Label25..Label35
  QPushButton *BitBtn1 = nullptr, *Button1 = nullptr;
  QGroupBox *GroupBox1 = nullptr, *GroupBox2 = nullptr;
  QRadioButton *RadioButton1 = nullptr, *RadioButton2 = nullptr, *RadioButton3 = nullptr,
               *RadioButton4 = nullptr;
  QPushButton *Button2 = nullptr, *Button3 = nullptr, *Button4 = nullptr;
  QLineEdit* nameEdit[2] = {};
  QAction *K1 = nullptr, *K2 = nullptr, *K3 = nullptr, *K4 = nullptr, *K5 = nullptr, *K6 = nullptr,
          *K7 = nullptr, *K8 = nullptr, *K9 = nullptr, *K10 = nullptr, *K11 = nullptr,
          *Close1 = nullptr;
  QMenu *fileMenu = nullptr, *versionMenu = nullptr, *characterMenu = nullptr;
  // DrawTiles hands ImageList5 to the strip.
  ImageList ImageList1{50, 60}, ImageList2{100, 135}, ImageList3{50, 60}, ImageList4{100, 135},
      ImageList5{80, 150}, ImageList6{28, 30};
  // StopRaceTimers sets all five intervals to 0 on each race start and on each return to the
  // title.
  GameTimer Timer1, Timer2, SlotTimer, WaitNext, Timer3;

  // n runs from 1 to 10, so Label(0, 1) is statusLabel[0][0]; n = 0 or n = 11 indexes outside the
  // row.
  QLabel* Label(int playerIndex, int n) const { return statusLabel[playerIndex][n - 1]; }
  // False before loading has begun and false while it runs; true only once a started load has
  // finished.
  bool LoadingDone() const { return loadingStarted_ && !loadingRunning_; }

 protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildMenu();
  void BuildStatusPanel(int index);
  void BuildSlotPanel();
  void BuildRegistrationPanel();
  void BuildSetupPanel();
  // Bumps raceGeneration_, zeroes every timer and drops PaintBox5's click handler.
  void StopRaceTimers();
  void CentreOnOuterSize();
  // Loads one character; reports a refused file. True when it read.
  bool LoadCharacterFile(int index, const char* fileName);
  void StepProgress(int entry, int count);
  void ReportRefused(const std::string& fileName, const std::string& problem, bool headerRefused);

  // Held by value, so only the four pointers are copied; whatever they point to is not owned by
  // the window.
  Services services_;
  TForm5* aboutWindow_ = nullptr;
  bool loadingStarted_ = false;
  bool loadingRunning_ = false;
  bool idleInstalled_ = false;
  std::uint64_t raceGeneration_ = 0;  // counts race starts and returns to the title
};

// Converts the game's UTF-8 strings for Qt widgets; the race screen uses it for every label and
// log line.
QString FromUtf8(const std::string& s);

}  // namespace marupeko
