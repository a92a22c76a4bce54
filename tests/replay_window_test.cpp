// SPDX-License-Identifier: GPL-3.0-or-later
// Replays in the main window on the manual clock: the races the window keeps,
// played back by the simulator's player and by the window itself; a replay
// dropped on the title, with the player's own set-up back afterwards; a
// replay that goes another way; a refused file; and the folder the races are
// kept in.
#include <QDate>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>
#include <algorithm>
#include <functional>

#include "core/race/replay.h"
#include "core/race/roster.h"
#include "shell/app/replay_keeper.h"
#include "shell/dialogs/registration.h"
#include "window_fixture.h"

namespace marupeko {
namespace {

class ReplayWindowTest : public WindowTest {
 public:
  bool ResultUp() { return phase() == Phase::Result && state().resultShown; }

  // Records every race the window plays from now on, beside the window's
  // own recorder (the session's observer passes each event on to both),
  // with the data folder's files as the races' own.
  void Overhear() {
    std::array<Bytes, kReplayFiles> carried;
    const char* names[] = {"sapolu.ycd", "kirande.ycd", "haikei.ymd", "map.ybd"};
    for (std::size_t i = 0; i < kReplayFiles; ++i)
      if (Result<Bytes> read = ReadFile(Path(names[i])); read.ok()) carried[i] = *std::move(read);
    heard_ = std::make_unique<ReplayRecorder>(std::move(carried));
    both_ = std::make_unique<RaceObservers>(
        std::initializer_list<RaceObserver*>{core().session.observer, heard_.get()});
    core().session.observer = both_.get();
  }
  // The last race the window played to its result.
  const Replay& LastRace() const { return heard_->LastRace(); }

  // The replays kept so far, oldest first.
  QStringList Kept() {
    replays->Wait();
    return QDir(replays->Folder()).entryList(QDir::Files, QDir::Name);
  }
  LoadedReplay LoadKept(const QString& name) {
    Result<LoadedReplay> loaded = LoadReplay(LocalPath(replays->Folder() + '/' + name));
    EXPECT_TRUE(Ok(loaded));
    return loaded.ok() ? *std::move(loaded) : LoadedReplay{};
  }

  // Plays the race that runs to its result, a person pressing at uneven
  // moments: each start and stop a while after the slot opens or the reel
  // starts, and every third landing pause cut short by a click.
  void PlayAsAPerson() {
    Phase seen = Phase::Idle;
    std::int64_t pressAt = 0;
    int presses = 0;
    while (!ResultUp()) {
      const Phase now = phase();
      if (now != seen) {
        seen = now;
        pressAt = clock.NowMs() + 23 + 41 * (presses++ % 9);
      }
      const bool press = now == Phase::SlotWaitingForPerson || now == Phase::ReelSpinning ||
                         (now == Phase::LandingPause && presses % 3 == 0);
      if (press && clock.NowMs() >= pressAt) {
        if (now == Phase::LandingPause)
          core().ClickBoard();
        else
          W<QPushButton>("Button11")->click();
        continue;
      }
      std::int64_t next = clock.NextDueMs();
      if (press && (next < 0 || pressAt < next)) next = pressAt;
      ASSERT_GE(next, 0) << "the race stopped";
      ASSERT_LT(next, 3'600'000) << "no result after an hour";
      clock.Advance(next - clock.NowMs());
    }
  }

  // Drops the file at `path` on the window, as a file manager does.
  void Drop(const QString& path) {
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(form.get(), &enter);
    ASSERT_TRUE(enter.isAccepted()) << "the title did not take the file";
    QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(form.get(), &drop);
    QCoreApplication::processEvents();
  }

  // A key pressed and let go in the window, as the window system sends it.
  void Tap(int key) {
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
      QKeyEvent e(type, key, Qt::NoModifier);
      QCoreApplication::sendEvent(form->windowHandle(), &e);
    }
  }
  // The player's settings file as it stands.
  static QByteArray SettingsBytes() {
    QFile f(QString::fromStdString(SettingsStore::ForUser().File()));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  // The stops and landings of two races, as they were played.
  static void ExpectSameRace(const Replay& a, const Replay& b) {
    EXPECT_EQ(a.stops, b.stops);
    EXPECT_EQ(a.outcome, b.outcome);
    EXPECT_FALSE(a.outcome.landings.empty());
  }

 private:
  std::unique_ptr<ReplayRecorder> heard_;
  std::unique_ptr<RaceObservers> both_;
};

TEST_F(ReplayWindowTest, AComputersRaceIsKeptAndPlaysTheSameInTheSimulatorAndTheWindow) {
  replays = std::make_unique<ReplayKeeper>(ReplayKeeper::DefaultFolder());
  Start();
  Overhear();
  ASSERT_TRUE(SetControl(core(), 0, Control::Computer) && SetControl(core(), 1, Control::Computer));
  // A race left, and one restarted, before their results are not kept.
  form->K2Click();
  clock.Advance(20'000);
  form->K3Click();
  form->K2Click();
  clock.Advance(20'000);
  form->K2Click();  // "やり直す"
  ASSERT_TRUE(RunUntil([this] { return ResultUp(); }));
  const Replay recorded = LastRace();
  const QStringList kept = Kept();
  ASSERT_EQ(kept.size(), 1) << kept.join(' ').toStdString();
  EXPECT_TRUE(kept[0].startsWith(QDate::currentDate().toString("yyyy-MM-dd_")));
  EXPECT_TRUE(kept[0].endsWith("_サポル_キランデ.mprp")) << kept[0].toStdString();
  LoadedReplay loaded = LoadKept(kept[0]);

  // The simulator's player, on the core alone.
  ReplayRun run(loaded);
  const Result<ReplayVerdict> verdict = run.Play();
  ASSERT_TRUE(Ok(verdict));
  EXPECT_TRUE(verdict->matches) << verdict->difference;
  ExpectSameRace(verdict->played, recorded);

  // The window, watching it from a folder with no data files at all: nothing
  // is missing, the race goes as it went, and it is not kept again.
  CloseWindow();
  for (const char* f : {"map.ybd", "haikei.ymd", "sapolu.ycd", "kirande.ycd", "title.bmp",
                        "effect01.wav", "effect02.wav"})
    Remove(f);
  messages.shown.clear();
  Build();
  Overhear();
  form->WatchOnly(std::move(loaded));
  form->show();
  QCoreApplication::processEvents();
  clock.RunPosted();
  EXPECT_TRUE(core().RaceRunning());
  ASSERT_TRUE(RunUntil([this] { return ResultUp(); }));
  ExpectSameRace(LastRace(), recorded);
  QCoreApplication::processEvents();
  EXPECT_TRUE(messages.shown.empty()) << messages.shown.front();
  EXPECT_EQ(Kept().size(), 1);
}

TEST_F(ReplayWindowTest, ADroppedReplayPlaysAPersonsPressesAndLeavesThePlayersOwnSetUp) {
  replays = std::make_unique<ReplayKeeper>(ReplayKeeper::DefaultFolder());
  Start();
  Overhear();
  // Player 1 a person, player 2 the computer.
  ASSERT_TRUE(SetControl(core(), 0, Control::Person) && SetControl(core(), 1, Control::Computer));
  form->K2Click();
  PlayAsAPerson();
  const Replay recorded = LastRace();
  ASSERT_TRUE(std::any_of(recorded.stops.begin(), recorded.stops.end(),
                          [](const ReelStop& s) { return s.byPerson; }));
  ASSERT_TRUE(std::any_of(recorded.inputs.begin(), recorded.inputs.end(),
                          [](const TimedInput& i) { return i.kind == RaceInput::Board; }));
  form->K3Click();
  const QStringList kept = Kept();
  ASSERT_EQ(kept.size(), 1);
  const QString path = replays->Folder() + '/' + kept[0];
  {
    LoadedReplay loaded = LoadKept(kept[0]);
    ReplayRun run(loaded);
    const Result<ReplayVerdict> verdict = run.Play();
    ASSERT_TRUE(Ok(verdict));
    EXPECT_TRUE(verdict->matches) << verdict->difference;
  }

  // The player's own set-up: player 1 plays キランデ's file under a new
  // name, player 2 is a person renamed; fast play is on.
  files.answers = {Path("kirande.ycd").toStdString()};
  RegistrationPanel* registration = Part<RegistrationPanel>("Panel11");
  registration->K6Click();
  registration->Button1Click();
  registration->BitBtn1Click();
  ASSERT_TRUE(Rename(core(), 0, "ほし") && Rename(core(), 1, "ぴよ"));
  ASSERT_TRUE(SetControl(core(), 0, Control::Computer) && SetControl(core(), 1, Control::Person));
  keys->SetFastPlay(true);
  const bool ownMute = keys->Muted();
  const QByteArray ownSettings = SettingsBytes();
  ASSERT_FALSE(ownSettings.isEmpty());
  const RaceState own = state();
  const QImage ownSprite = *board->Player(0).sprites.At(0);
  const QImage ownTile = *board->Tiles().At(0);
  messages.shown.clear();

  Drop(path);
  ASSERT_TRUE(desk->Watching());
  EXPECT_TRUE(W("ReplayMark")->isVisible());
  EXPECT_FALSE(keys->FastPlay()) << "a replay starts at its recorded pace";
  EXPECT_EQ(state().players[0].name, "サポル");
  // The watcher's own presses do nothing: the replay's are the only ones.
  ASSERT_TRUE(RunUntil([this] { return phase() == Phase::SlotWaitingForPerson; }));
  W<QPushButton>("Button11")->click();
  EXPECT_EQ(phase(), Phase::SlotWaitingForPerson);
  // F and M work while watching, for the watching alone.
  Tap(Qt::Key_F);
  Tap(Qt::Key_M);
  EXPECT_TRUE(keys->FastPlay());
  EXPECT_NE(keys->Muted(), ownMute);
  ASSERT_TRUE(RunUntil([this] { return ResultUp(); }));
  ExpectSameRace(LastRace(), recorded);
  QCoreApplication::processEvents();
  EXPECT_TRUE(messages.shown.empty()) << messages.shown.front();
  form->K2Click();  // "やり直す": from its start again
  ASSERT_TRUE(RunUntil([this] { return ResultUp(); }));
  ExpectSameRace(LastRace(), recorded);
  EXPECT_EQ(Kept().size(), 1) << "a watched race was kept";

  form->K3Click();  // "タイトルへ戻る"
  EXPECT_FALSE(desk->Watching());
  EXPECT_FALSE(W("ReplayMark")->isVisible());
  EXPECT_TRUE(keys->FastPlay());
  EXPECT_EQ(keys->Muted(), ownMute);
  EXPECT_EQ(SettingsBytes(), ownSettings) << "watching wrote the player's settings";
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(state().players[i].name, own.players[i].name);
    EXPECT_EQ(state().players[i].control, own.players[i].control);
    EXPECT_EQ(state().templates[i].name, own.templates[i].name);
    EXPECT_EQ(state().templates[i].spinInterval, own.templates[i].spinInterval);
    EXPECT_EQ(state().imageNames[i], own.imageNames[i]);
    EXPECT_EQ(state().speech[i], own.speech[i]);
  }
  EXPECT_EQ(state().squareCount, own.squareCount);
  EXPECT_EQ(*board->Player(0).sprites.At(0), ownSprite);
  EXPECT_EQ(*board->Tiles().At(0), ownTile);
  // The next race is the player's own.
  form->K2Click();
  EXPECT_EQ(board->Player(0).Label(1)->text().toStdString(), "ほし");
  form->K3Click();
  // And the next start finds fast play and mute as the player left them.
  CloseWindow();
  Start();
  EXPECT_TRUE(keys->FastPlay());
  EXPECT_EQ(keys->Muted(), ownMute);
}

TEST_F(ReplayWindowTest, AReplayThatGoesAnotherWaySaysAtWhichTurn) {
  Start();
  Overhear();
  ASSERT_TRUE(SetControl(core(), 0, Control::Computer) && SetControl(core(), 1, Control::Computer));
  form->K2Click();
  ASSERT_TRUE(RunUntil([this] { return ResultUp(); }));
  Replay changed = LastRace();
  form->K3Click();
  ASSERT_GT(changed.outcome.landings.size(), 4u);
  ReplayLanding& landing = changed.outcome.landings[4];
  landing.square += 1;
  const Result<Bytes> bytes = WriteReplay(changed);
  ASSERT_TRUE(Ok(bytes));
  Write("changed.mprp", ToQt(*bytes));
  messages.shown.clear();
  testing::internal::CaptureStderr();
  Drop(Path("changed.mprp"));
  ASSERT_TRUE(RunUntil([this] { return ResultUp(); }));
  QCoreApplication::processEvents();
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_EQ(messages.shown.size(), 1u);
  const std::string turn = std::to_string(landing.turn) + "ターン目";
  EXPECT_NE(messages.shown[0].find(turn), std::string::npos) << messages.shown[0];
  EXPECT_NE(err.find("went another way at turn " + std::to_string(landing.turn)), std::string::npos)
      << err;
}

Replay SomeReplay();

TEST_F(ReplayWindowTest, ARefusedFileDroppedOnTheTitleIsNamedAndChangesNothing) {
  Start();
  const RaceState own = state();
  Write("cut.mprp", QByteArray("MPRP\x01\x00\x00\x00", 8));
  // Replays that read but that no watcher would see end, or that the reel
  // could not start: refused before anything is shown, as the simulator
  // refuses them. A person who never stops the reel, and one whose press
  // comes as late as a race can run; a reel state out of range.
  Replay person = SomeReplay();
  person.players[0].control = Control::Person;
  Replay spins = person;
  spins.inputs = {{RaceInput::SlotButton, 3000}, {RaceInput::SlotButton, 3000}};
  spins.stops = {{1, 1, true, std::int32_t(kRaceLimitMs), 1}};
  Replay late = person;
  late.inputs = {{RaceInput::SlotButton, kRaceLimitMs}};
  Replay reel = SomeReplay();
  reel.chance.reelNext = 99;
  for (const auto& [file, replay] :
       {std::pair{"spins.mprp", spins}, std::pair{"late.mprp", late}, std::pair{"reel.mprp", reel}})
    ASSERT_TRUE(Ok(WriteFile(Path(file), *WriteReplay(replay))));
  const struct {
    const char* file;
    const char* says;
  } cases[] = {
      {"cut.mprp", "the header is cut short"},
      {"spins.mprp", "still running after a million seconds"},
      {"late.mprp", "still running after a million seconds"},
      {"reel.mprp", "the reel's state at the race's start [99,0,0,0,1]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    messages.shown.clear();
    testing::internal::CaptureStderr();
    Drop(Path(c.file));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(desk->Watching());
    EXPECT_FALSE(core().RaceRunning());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].rfind(std::string(c.file) + "\n", 0), 0u) << messages.shown[0];
    EXPECT_NE(messages.shown[0].find("リプレイとして再生できません"), std::string::npos);
    EXPECT_NE(messages.shown[0].find(c.says), std::string::npos) << messages.shown[0];
    EXPECT_NE(err.find(std::string(c.file) + ": "), std::string::npos) << err;
    EXPECT_NE(err.find(c.says), std::string::npos) << err;
  }
  EXPECT_EQ(state().players[0].name, own.players[0].name);
  // Only at the title: not during a race.
  form->K2Click();
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(Path("cut.mprp"))});
  QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(form.get(), &enter);
  EXPECT_FALSE(enter.isAccepted());
  form->K3Click();
}

// A replay of the default data, for the keeper to write.
Replay SomeReplay() {
  Replay replay;
  replay.gameVersion = "1.0";
  const char* files[] = {"sapolu.ycd", "kirande.ycd", "haikei.ymd", "map.ybd"};
  for (std::size_t i = 0; i < kReplayFiles; ++i)
    replay.files[i] = *ReadFile(QString(GAME_DATA_DIR) + '/' + files[i]);
  replay.players = {ReplaySide{"サポル", 1}, ReplaySide{"キランデ", 1}};
  replay.chance.engine = GameRandom(7).SaveState();
  replay.chance.reelOffset = 1;
  replay.outcome.winner = 0;
  return replay;
}

TEST(ReplayKeeper, KeepsTheNewestFiftyOfItsOwnAndTouchesNothingElse) {
  QTemporaryDir dir;
  const QString folder = dir.filePath("state/marupeko/replays");
  ASSERT_TRUE(QDir().mkpath(folder));
  // 52 of the game's own, written in no order of their dates.
  const QDateTime first(QDate(2024, 1, 1), QTime(9, 0));
  for (int i = 0; i < 52; ++i) {
    const QDateTime when = first.addSecs(60 * ((i * 17) % 52));
    QFile f(folder + '/' + ReplayKeeper::FileName(when, "a", "b"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  const QStringList others = {"notes.txt", "my race.mprp", "2024-01-01_08-00-00.mprp",
                              "2023-01-01_08-00-00_a_b.mprp.bak", "1999-01-01_00-00-00_x"};
  for (const QString& name : others) {
    QFile f(folder + '/' + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  {
    ReplayKeeper keeper(folder);
    keeper.Keep(SomeReplay(), QDateTime(QDate(2024, 6, 1), QTime(12, 0)));
    // Two races that end in one second are both kept.
    keeper.Keep(SomeReplay(), QDateTime(QDate(2024, 6, 1), QTime(12, 0)));
  }
  QStringList ours;
  for (const QString& name : QDir(folder).entryList(QDir::Files, QDir::Name))
    if (ReplayKeeper::IsOurs(name)) ours.push_back(name);
  ASSERT_EQ(ours.size(), ReplayKeeper::kKept);
  // The four oldest went; the two new ones came.
  EXPECT_EQ(ours.front(), ReplayKeeper::FileName(first.addSecs(4 * 60), "a", "b"));
  EXPECT_TRUE(ours.contains("2024-06-01_12-00-00_サポル_キランデ.mprp"));
  EXPECT_TRUE(ours.contains("2024-06-01_12-00-00-2_サポル_キランデ.mprp"));
  EXPECT_TRUE(Ok(LoadReplay(LocalPath(folder + "/2024-06-01_12-00-00_サポル_キランデ.mprp"))));
  for (const QString& name : others)
    EXPECT_TRUE(QFile::exists(folder + '/' + name)) << name.toStdString();
  EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), ReplayKeeper::kKept + others.size());
}

// A clock set wrong once: fifty replays named in the future. The race just
// kept stays, and takes the place of the oldest of them.
TEST(ReplayKeeper, TheReplayJustWrittenStaysWhateverTheOthersAreNamed) {
  QTemporaryDir dir;
  const QString folder = dir.filePath("replays");
  ASSERT_TRUE(QDir().mkpath(folder));
  const QDateTime future(QDate(2099, 1, 1), QTime(9, 0));
  for (int i = 0; i < ReplayKeeper::kKept; ++i) {
    QFile f(folder + '/' + ReplayKeeper::FileName(future.addSecs(60 * i), "a", "b"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  {
    ReplayKeeper keeper(folder);
    keeper.Keep(SomeReplay(), QDateTime(QDate(2024, 6, 1), QTime(12, 0)));
  }
  const QStringList kept = QDir(folder).entryList(QDir::Files, QDir::Name);
  EXPECT_EQ(kept.size(), ReplayKeeper::kKept);
  EXPECT_TRUE(kept.contains("2024-06-01_12-00-00_サポル_キランデ.mprp"));
  EXPECT_FALSE(kept.contains(ReplayKeeper::FileName(future, "a", "b")));
}

TEST(ReplayKeeper, NamesAreSafeForAFileName) {
  const QDateTime when(QDate(2024, 2, 3), QTime(4, 5, 6));
  std::string longName;
  for (int i = 0; i < 100; ++i) longName += "あ";
  const struct {
    std::string name;
    QString part;
  } cases[] = {
      {"サポル", "サポル"},
      {"a/b\\c:d*e?f\"g<h>i|j", "a-b-c-d-e-f-g-h-i-j"},
      {"..", "-."},
      {".hidden", "-hidden"},
      {"", "-"},
      {"名 前\t\n\x7f", "名-前---"},
      {longName, QString(14, QChar(0x3042))},  // cut as a side's name is
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReplayKeeper::FileName(when, c.name, "b"),
              "2024-02-03_04-05-06_" + c.part + "_b.mprp")
        << c.name;
    EXPECT_TRUE(ReplayKeeper::IsOurs(ReplayKeeper::FileName(when, c.name, "b")));
  }
}

TEST(ReplayKeeper, AFailureToWriteIsOneLineOnStandardError) {
  QTemporaryDir dir;
  QFile blocker(dir.filePath("state"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));  // a file where the folder would go
  testing::internal::CaptureStderr();
  {
    ReplayKeeper keeper(dir.filePath("state/marupeko/replays"));
    keeper.Keep(SomeReplay(), QDateTime::currentDateTime());
  }
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_EQ(err.rfind("marupeko: the race's replay was not kept: ", 0), 0u) << err;
}

TEST(ReplayKeeper, TheStateFolderComesFromTheEnvironment) {
  const QByteArray before = qgetenv("XDG_STATE_HOME");
  qputenv("XDG_STATE_HOME", "/somewhere/state");
  EXPECT_EQ(ReplayKeeper::DefaultFolder(), "/somewhere/state/marupeko/replays");
  qputenv("XDG_STATE_HOME", "relative/state");  // not absolute: ignored
  EXPECT_EQ(ReplayKeeper::DefaultFolder(), QDir::homePath() + "/.local/state/marupeko/replays");
  qunsetenv("XDG_STATE_HOME");
  EXPECT_EQ(ReplayKeeper::DefaultFolder(), QDir::homePath() + "/.local/state/marupeko/replays");
  qputenv("XDG_STATE_HOME", before);
}

// A race the window was closed in: its journal, continued at the next start.
class JournalWindowTest : public ReplayWindowTest {
 public:
  // Player 1 a person, player 2 the computer, on a window started afresh
  // with the same chance each time.
  void StartTwoSided() {
    // The last window's writes are done, as a game that quits waits for them.
    if (replays) replays->Wait();
    random.Seed(kSeed);
    Start();
    if (core().RaceRunning()) return;  // continued: the journal's set-up
    ASSERT_TRUE(SetControl(core(), 0, Control::Person) && SetControl(core(), 1, Control::Computer));
  }
  // The person acts on what the race shows alone, at the step it shows it:
  // the same moments in a race continued as in one never closed. Stops
  // when `until` holds before the person acts.
  bool PlayUntil(const std::function<bool()>& until) {
    const std::int64_t limit = clock.NowMs() + 3'600'000;
    while (!until()) {
      const Phase now = phase();
      if (now == Phase::SlotWaitingForPerson ||
          (now == Phase::ReelSpinning && core().reel.SpinMoves() >= 4)) {
        W<QPushButton>("Button11")->click();
        continue;
      }
      if (now == Phase::LandingPause && !clickedPause_) {
        clickedPause_ = true;
        core().ClickBoard();
        continue;
      }
      if (now != Phase::LandingPause) clickedPause_ = false;
      if (clock.Idle() || clock.NowMs() > limit) return false;
      clock.Advance(clock.NextDueMs() - clock.NowMs());
    }
    return true;
  }
  // The one race kept since the last call, its file removed.
  Replay TakeKept() {
    const QStringList kept = Kept();
    EXPECT_EQ(kept.size(), 1);
    if (kept.size() != 1) return {};
    Replay race = LoadKept(kept[0]).replay;
    QFile::remove(replays->Folder() + '/' + kept[0]);
    return race;
  }
  static std::vector<std::pair<int, std::int64_t>> Inputs(const Replay& race) {
    std::vector<std::pair<int, std::int64_t>> inputs;
    for (const TimedInput& i : race.inputs) inputs.emplace_back(int(i.kind), i.gameMs);
    return inputs;
  }
  bool JournalThere() {
    replays->Wait();
    return QFileInfo::exists(replays->JournalPath());
  }

 private:
  bool clickedPause_ = false;
};

TEST_F(JournalWindowTest, ARaceClosedAtAnyMomentAndContinuedEndsAsOneNeverClosed) {
  replays = std::make_unique<ReplayKeeper>(ReplayKeeper::DefaultFolder());
  StartTwoSided();
  form->K2Click();
  ASSERT_TRUE(JournalThere());
  ASSERT_TRUE(PlayUntil([this] { return ResultUp(); }));
  const Replay whole = TakeKept();
  EXPECT_FALSE(JournalThere()) << "a race played to its result left its journal";
  ASSERT_TRUE(std::any_of(whole.inputs.begin(), whole.inputs.end(),
                          [](const TimedInput& i) { return i.kind == RaceInput::Board; }));
  CloseWindow();

  struct Moment {
    const char* name;
    Phase phase;
    int seen;  // closed the nth time the race shows it
  };
  const Moment moments[] = {
      {"mid-walk", Phase::Walking, 3},
      {"a person's spinning reel", Phase::ReelSpinning, 2},
      {"a landing pause", Phase::LandingPause, 4},
      {"the result's delay", Phase::ResultDelay, 1},
  };
  for (const Moment& m : moments) {
    SCOPED_TRACE(m.name);
    StartTwoSided();
    form->K2Click();
    int seen = 0;
    Phase last = Phase::Idle;
    ASSERT_TRUE(PlayUntil([&] {
      const Phase now = phase();
      if (now != last && now == m.phase) ++seen;
      last = now;
      return seen == m.seen;
    }));
    CloseWindow();  // as the window manager closes it: no result, no leaving
    ASSERT_TRUE(JournalThere());

    messages.shown.clear();
    StartTwoSided();  // the box after loading: "続きから"
    ASSERT_EQ(messages.shown.size(), 1u);
    ASSERT_TRUE(core().RaceRunning());
    ASSERT_TRUE(PlayUntil([this] { return ResultUp(); }));
    const Replay continued = TakeKept();
    EXPECT_EQ(continued.chance, whole.chance);
    EXPECT_EQ(Inputs(continued), Inputs(whole));
    ExpectSameRace(continued, whole);
    EXPECT_FALSE(JournalThere());
    CloseWindow();
  }
}

TEST_F(JournalWindowTest, AJournalDroppedOrUnreadableIsGoneAtTheNextStart) {
  replays = std::make_unique<ReplayKeeper>(ReplayKeeper::DefaultFolder());
  StartTwoSided();
  form->K2Click();
  ASSERT_TRUE(PlayUntil([this] { return phase() == Phase::Walking; }));
  CloseWindow();
  messages.answer = false;  // "捨てる"
  StartTwoSided();
  EXPECT_EQ(messages.shown.size(), 1u);
  EXPECT_FALSE(core().RaceRunning());
  EXPECT_FALSE(JournalThere());
  CloseWindow();

  // Cut inside its head: named once, dropped, and the title is as always.
  ASSERT_TRUE(Ok(WriteFile(replays->JournalPath(), AsBytes(QByteArray("MPRJ\x10\0\0\0MPRP", 12)))));
  messages.shown.clear();
  StartTwoSided();
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_NE(messages.shown[0].find("記録"), std::string::npos) << messages.shown[0];
  EXPECT_FALSE(core().RaceRunning());
  EXPECT_FALSE(JournalThere());
  CloseWindow();
  messages.shown.clear();
  StartTwoSided();
  EXPECT_TRUE(messages.shown.empty());
}

// P: nothing of the race moves while paused, a person's spinning reel is
// never paused, and the race goes on as one never paused.
TEST_F(JournalWindowTest, APausedRaceStandsAndGoesOnAsOneNeverPaused) {
  replays = std::make_unique<ReplayKeeper>(ReplayKeeper::DefaultFolder());
  StartTwoSided();
  form->K2Click();
  ASSERT_TRUE(PlayUntil([this] { return ResultUp(); }));
  const Replay whole = TakeKept();
  CloseWindow();

  StartTwoSided();
  form->K2Click();
  QWidget* mark = W("PauseMark");
  int walks = 0;
  Phase last = Phase::Idle;
  ASSERT_TRUE(PlayUntil([&] {
    if (phase() != last && phase() == Phase::Walking) ++walks;
    last = phase();
    return walks == 2;
  }));
  Tap(Qt::Key_P);
  ASSERT_TRUE(mark->isVisible());
  const std::int64_t at = clock.NowMs();
  const RaceState before = state();
  const std::size_t steps = sound.played.size();
  clock.Advance(60'000);
  EXPECT_EQ(clock.NowMs(), at);
  EXPECT_EQ(phase(), Phase::Walking);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(state().players[i].x, before.players[i].x);
    EXPECT_EQ(state().players[i].quarter, before.players[i].quarter);
  }
  EXPECT_EQ(sound.played.size(), steps) << "a footstep while paused";
  Tap(Qt::Key_P);
  EXPECT_FALSE(mark->isVisible());

  // P with a person's reel spinning: the pause comes with the stop.
  ASSERT_TRUE(PlayUntil([this] { return phase() == Phase::ReelSpinning; }));
  Tap(Qt::Key_P);
  EXPECT_FALSE(mark->isVisible());
  ASSERT_TRUE(PlayUntil([mark] { return mark->isVisible(); }));
  EXPECT_NE(phase(), Phase::ReelSpinning);
  const std::int64_t stoppedAt = clock.NowMs();
  clock.Advance(10'000);
  EXPECT_EQ(clock.NowMs(), stoppedAt);
  Tap(Qt::Key_P);
  ASSERT_TRUE(PlayUntil([this] { return ResultUp(); }));
  const Replay paused = TakeKept();
  EXPECT_EQ(Inputs(paused), Inputs(whole));
  ExpectSameRace(paused, whole);
}

}  // namespace
}  // namespace marupeko
