#include <QLabel>
#include <functional>

#include "window_fixture.h"

namespace marupeko {
namespace {

struct MenuState {
  bool k2, k3, k4, k5, k8, close;
  friend bool operator==(const MenuState&, const MenuState&) = default;
};
MenuState Menus(const TForm1& f) {
  return {f.K2->isEnabled(), f.K3->isEnabled(), f.K4->isEnabled(),
          f.K5->isEnabled(), f.K8->isEnabled(), f.Close1->isEnabled()};
}
constexpr MenuState kTitleMenus{true, false, true, false, true, true};
constexpr MenuState kRaceMenus{false, true, false, true, false, false};

bool RacePanelsVisible(const TForm1& f) {
  return f.Panel1->isVisible() && f.Panel2->isVisible() && f.Panel3->isVisible() &&
         f.Memo1->isVisible();
}

TEST_F(WindowTest, BeforeLoadingOnlyTheLoadingPanelShows) {
  QDir::setCurrent(QString(GAME_DATA_DIR));
  TForm1 f(Services{&clock, &messages, &sound, &random});
  f.show();  // the loading waits for the first idle moment
  EXPECT_TRUE(f.Panel6->isVisible());
  for (QWidget* w :
       {(QWidget*)f.Panel1, (QWidget*)f.Panel2, (QWidget*)f.Panel3, (QWidget*)f.Memo1,
        (QWidget*)f.Image4, (QWidget*)f.Panel7, (QWidget*)f.Panel11, (QWidget*)f.Panel12})
    EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(f.client->size(), QSize(kClientWidth, kClientHeight));
  const QSize outer = f.OuterSize();
  EXPECT_EQ(f.Panel6->pos(), QPoint((outer.width() - 273) / 2, (outer.height() - 129) / 3));
  EXPECT_EQ(Menus(f), kTitleMenus);
  EXPECT_EQ(f.view, (ViewWindow{0, 8, 0}));
  EXPECT_EQ(f.players[1].slotTop, 220);
  EXPECT_EQ(f.players[0].control, Control::Person);
  EXPECT_FALSE(f.mapLoaded || f.tilesLoaded || f.sheetLoaded[0] || f.sheetLoaded[1]);
}

TEST_F(WindowTest, CompleteDataSetReachesTheTitle) {
  Start();
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_TRUE(form->mapLoaded && form->tilesLoaded && form->sheetLoaded[0] && form->sheetLoaded[1]);
  EXPECT_TRUE(form->soundReady[0] && form->soundReady[1]);
  EXPECT_FALSE(form->Panel6->isVisible());
  ASSERT_TRUE(form->Image4->isVisible());
  const QSize outer = form->OuterSize();
  EXPECT_EQ(form->Image4->geometry(),
            QRect((outer.width() - 440) / 2, (outer.height() - 250) / 3, 440, 250));
  EXPECT_EQ(form->ProgressBar1->Position(), form->ProgressBar1->Maximum());
  EXPECT_EQ(form->ProgressBar1->Maximum(), 11);  // the tile archive was read last
  EXPECT_EQ(form->ImageList1.Count(), 10);
  EXPECT_EQ(form->ImageList4.Count(), 5);
  EXPECT_EQ(form->ImageList5.Count(), 11);
  EXPECT_EQ(form->squareCount, 109);
  EXPECT_EQ(form->players[0].name, "サポル");
  EXPECT_EQ(form->templates[1].name, "キランデ");
  EXPECT_EQ(form->speech[1][1], "ふふん、そのまんまるボディで走れるの？");
  EXPECT_EQ(form->roles[0][SpriteRole::Ordinary], 4);
  EXPECT_EQ(form->tileRoles[SquareKind::Goal1], 8);
  EXPECT_EQ(Menus(*form), kTitleMenus);
  // The idle handler is gone: another idle moment loads nothing again.
  form->FirstIdle();
  EXPECT_EQ(form->ImageList1.Count(), 10);
}

TEST_F(WindowTest, MissingOrRefusedFiles) {
  struct Case {
    const char* what;
    std::function<void(WindowTest&)> change;
    std::string notLoaded;              // the file whose flag stays false
    std::vector<std::string> messages;  // each must be found in the messages shown, in order
  };
  auto truncate = [](const char* file, int keep) {
    return [file, keep](WindowTest& t) { t.Write(file, t.Read(file).left(keep)); };
  };
  auto remove = [](const char* file) { return [file](WindowTest& t) { t.Remove(file); }; };
  auto garbage = [](const char* file) {
    return [file](WindowTest& t) { t.Write(file, QByteArray(3000, 'x')); };
  };
  const std::string refused = "はこのゲームには使えないデータです｡";
  const std::vector<Case> cases = {
      {"effect02.wav missing",
       remove("effect02.wav"),
       "effect02.wav",
       {"見つからないか、読めませんでした。\neffect02.wav"}},
      {"effect01.wav not a WAV", garbage("effect01.wav"), "effect01.wav", {"effect01.wav"}},
      {"sapolu.ycd missing: no message", remove("sapolu.ycd"), "sapolu.ycd", {}},
      {"kirande.ycd with a refused header",
       [](WindowTest& t) {
         QByteArray b = t.Read("kirande.ycd");
         b[8] = 2;
         t.Write("kirande.ycd", b);
       },
       "kirande.ycd",
       {"kirande.ycd" + refused}},
      {"kirande.ycd cut short",
       truncate("kirande.ycd", 5000),
       "kirande.ycd",
       {"kirande.ycd" + refused + "\n("}},
      {"haikei.ymd cut short",
       truncate("haikei.ymd", 100),
       "haikei.ymd",
       {"haikei.ymd" + refused + "\n("}},
      {"map.ybd missing: no message", remove("map.ybd"), "map.ybd", {}},
      {"map.ybd that a race cannot finish on",
       truncate("map.ybd", 4 + 238 * 20),
       "map.ybd",
       {"map.ybd" + refused + "\n("}},
      {"title.bmp missing", remove("title.bmp"), "title.bmp", {"title.bmp"}},
      {"title.bmp not a picture", garbage("title.bmp"), "title.bmp", {"title.bmp"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FreshFolder();
    c.change(*this);
    Start();
    auto loaded = [&](const char* file) { return c.notLoaded != file; };
    EXPECT_EQ(form->mapLoaded, loaded("map.ybd"));
    EXPECT_EQ(form->tilesLoaded, loaded("haikei.ymd"));
    EXPECT_EQ(form->sheetLoaded[0], loaded("sapolu.ycd"));
    EXPECT_EQ(form->sheetLoaded[1], loaded("kirande.ycd"));
    EXPECT_EQ(form->soundReady[0], loaded("effect01.wav"));
    EXPECT_EQ(form->soundReady[1], loaded("effect02.wav"));
    EXPECT_EQ(!form->Image4->Canvas().isNull(), loaded("title.bmp"));
    ASSERT_EQ(messages.shown.size(), c.messages.size());
    for (std::size_t i = 0; i < c.messages.size(); ++i)
      EXPECT_NE(messages.shown[i].find(c.messages[i]), std::string::npos) << messages.shown[i];
    // Whatever failed, the title screen is up.
    EXPECT_FALSE(form->Panel6->isVisible());
    EXPECT_TRUE(form->Image4->isVisible());
    if (!loaded("kirande.ycd")) {
      EXPECT_EQ(form->imageCount[1], 0);
      EXPECT_EQ(form->ImageList3.Count(), 0);
      EXPECT_EQ(form->roles[1][5], -1);
      EXPECT_EQ(form->players[1].name, "");
    }
    if (!loaded("map.ybd")) {
      EXPECT_EQ(form->squareCount, 0);
    }
    if (c.notLoaded.ends_with(".ycd") || c.notLoaded.ends_with(".ybd") ||
        c.notLoaded.ends_with(".ymd")) {
      // The race cannot start: the title stays and the menu is unchanged.
      form->K2Click();
      EXPECT_TRUE(form->Image4->isVisible());
      EXPECT_FALSE(RacePanelsVisible(*form));
      EXPECT_EQ(Menus(*form), kTitleMenus);
    }
  }
}

TEST_F(WindowTest, StartShowsTheRaceScreenSetUp) {
  Start();
  form->K2Click();
  EXPECT_FALSE(form->Image4->isVisible());
  EXPECT_TRUE(RacePanelsVisible(*form));
  EXPECT_FALSE(form->Panel7->isVisible());
  EXPECT_EQ(Menus(*form), kRaceMenus);
  for (int i = 0; i < 2; ++i) {
    const PlayerRecord& p = form->players[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(p.square, 1);
    EXPECT_EQ(p.x, 95);
    EXPECT_EQ(p.y, i == 0 ? 30 : 60);
    EXPECT_EQ(p.frame, SpriteRole::Walk);
    EXPECT_TRUE(p.visible);
    EXPECT_EQ(p.backDst, (Rect{95, p.y, 145, p.y + 60}));
    // The portrait shows the "ordinary" image.
    const QImage& shown = (i == 0 ? form->Image2 : form->Image3)->Canvas();
    const QImage* ordinary =
        (i == 0 ? form->ImageList2 : form->ImageList4).At(form->roles[i][SpriteRole::Ordinary]);
    ASSERT_TRUE(ordinary);
    EXPECT_EQ(shown.convertToFormat(QImage::Format_RGB32),
              ordinary->convertToFormat(QImage::Format_RGB32));
  }
  EXPECT_EQ(form->view, (ViewWindow{0, 7, 0}));
  EXPECT_EQ(form->Label(0, 1)->text(), "サポル");
  EXPECT_EQ(form->Label(0, 3)->text(), "78");
  EXPECT_EQ(form->Label(0, 6)->text(), "10");  // (100 / 40) x 5
  EXPECT_EQ(form->Label(1, 6)->text(), "30");  // (100 / 30) x 10
  EXPECT_EQ(form->Label(0, 8)->text(), "2");   // arrow row 1, shown as 2
  EXPECT_EQ(form->Label(1, 8)->text(), "1");
  EXPECT_EQ(form->Label(0, 10)->text(), "100");
  EXPECT_TRUE(form->logLines.isEmpty());
  EXPECT_EQ(form->Timer1.Interval(), 300);
  // Tile 1 of the strip (square 1, "start1") is shown at the left of the board view.
  const QImage* start1 = form->ImageList5.At(form->tileRoles[SquareKind::Start1]);
  ASSERT_TRUE(start1);
  EXPECT_EQ(form->boardStrip.pixel(80 + 5, 5), start1->pixel(5, 5));
  const QImage view = form->PaintBox5->grab().toImage();
  EXPECT_EQ(view.pixel(5, 5), start1->pixel(5, 5));
}

TEST_F(WindowTest, OpeningPlaysItsStepsThenTheCameraHandsOverToPlayerOne) {
  Start();
  form->K2Click();
  clock.Advance(299);
  EXPECT_EQ(form->scriptPos, 0);
  clock.Advance(1);
  EXPECT_EQ(form->scriptPos, 1);  // the first step 300 ms after the start
  EXPECT_EQ(form->players[0].quarter, 1);
  clock.Advance(200 + 200 + 1800 + 200 + 200 + 1800 + 200 + 200 + 1000 + 200 + 200 + 1000 + 1000 -
                1);
  EXPECT_EQ(form->scriptPos, 13);
  clock.Advance(1);
  EXPECT_EQ(form->scriptPos, 14);
  EXPECT_EQ(form->currentPlayer, 1);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(form->players[i].square, 2);
    EXPECT_EQ(form->players[i].quarter, 0);
  }
  const QStringList expected = {FromUtf8(form->speech[0][4]), FromUtf8(form->speech[1][3]),
                                FromUtf8(form->speech[0][2]), FromUtf8(form->speech[1][1]),
                                FromUtf8(form->speech[0][0])};
  EXPECT_EQ(form->logLines, expected);
  // Two footsteps each, after the second and fourth quarter step.
  EXPECT_EQ(sound.played, (std::vector<int>{0, 1, 0, 1}));
  EXPECT_FALSE(form->Timer1.Running());
  // UM_TURN went out; the camera is already on player 1 and arrives on its first tick.
  clock.Advance(10);
  EXPECT_EQ(form->viewTarget, 0);
  EXPECT_EQ(form->Timer2.Interval(), 0);
}

TEST_F(WindowTest, RestartAndReturnToTitleAtAnyMoment) {
  Start();
  form->K2Click();
  clock.Advance(300 + 200 + 1800 + 100);  // in the middle of the opening
  ASSERT_FALSE(form->logLines.isEmpty());
  form->K2Click();  // "やり直す"
  EXPECT_EQ(form->scriptPos, 0);
  EXPECT_TRUE(form->logLines.isEmpty());
  EXPECT_EQ(form->players[0].square, 1);
  EXPECT_EQ(form->players[0].quarter, 0);
  clock.Advance(299);
  EXPECT_EQ(form->scriptPos, 0);
  clock.Advance(1);
  EXPECT_EQ(form->scriptPos, 1);

  form->K3Click();  // "タイトルへ戻る"
  EXPECT_TRUE(form->Image4->isVisible());
  EXPECT_FALSE(RacePanelsVisible(*form));
  EXPECT_FALSE(form->Panel7->isVisible());
  EXPECT_EQ(Menus(*form), kTitleMenus);
  clock.Advance(10000);
  EXPECT_EQ(form->scriptPos, 1);  // every race timer stopped
  form->K2Click();
  EXPECT_EQ(form->scriptPos, 0);
  EXPECT_EQ(form->reelSrc, (Rect{0, 30, 30, 120}));
}

TEST_F(WindowTest, TitleAfterASetupPanelEnablesEveryCommand) {
  Start();
  form->EnableMenus(false);  // a setup panel opens
  EXPECT_EQ(Menus(*form), (MenuState{false, false, false, false, false, false}));
  form->EnableMenus(true);  // and closes again at the title
  EXPECT_EQ(Menus(*form), (MenuState{true, true, true, true, true, true}));
  form->K2Click();  // "やり直す" starts a race as "ゲームスタート" does
  EXPECT_TRUE(RacePanelsVisible(*form));
  EXPECT_EQ(Menus(*form), kRaceMenus);
  form->K3Click();
  EXPECT_EQ(Menus(*form), kTitleMenus);
  // The version menu is never switched off.
  EXPECT_TRUE(form->K9->isEnabled() && form->K10->isEnabled() && form->K11->isEnabled());
}

TEST_F(WindowTest, AMessagePostedBeforeARestartIsDropped) {
  Start();
  form->K2Click();
  clock.Advance(8499);
  ASSERT_EQ(form->scriptPos, 13);
  form->ScriptTick();  // the opening's last step posts UM_TURN ...
  form->K2Click();     // ... and the race is restarted before it arrives
  clock.RunPosted();
  EXPECT_EQ(form->Timer2.Interval(), 0);  // no camera pan in the new opening
  EXPECT_EQ(form->scriptPos, 0);
}

TEST_F(WindowTest, AboutWindowShowsOnePageAtATime) {
  Start();
  aboutPage = 2;
  about.FormShow();
  EXPECT_FALSE(about.Panel1->isVisibleTo(&about));
  EXPECT_TRUE(about.Panel3->isVisibleTo(&about));
  EXPECT_EQ(about.Memo1->toPlainText().split('\n').size(), 16);
  aboutPage = 1;
  about.FormShow();
  EXPECT_TRUE(about.Panel1->isVisibleTo(&about));
  EXPECT_FALSE(about.Panel3->isVisibleTo(&about));
  EXPECT_EQ(about.Image1->Canvas().size(), QSize(64, 64));
  EXPECT_EQ(about.size(), QSize(376, 277));
  aboutPage = 7;  // any other value changes nothing
  about.FormShow();
  EXPECT_TRUE(about.Panel1->isVisibleTo(&about));
}

}  // namespace
}  // namespace marupeko

#include "platform/qt_services.h"

namespace marupeko {
namespace {

TEST(Footsteps, TheSoundModuleTakesPlayableFilesOnly) {
  QtSound sound(QStringLiteral(SOUND_MODULE_DIR));
  EXPECT_TRUE(sound.Open(0, std::string(GAME_DATA_DIR) + "/effect01.wav"));
  EXPECT_FALSE(sound.Open(1, std::string(GAME_DATA_DIR) + "/map.ybd"));
  EXPECT_FALSE(sound.Open(1, std::string(GAME_DATA_DIR) + "/no-such.wav"));
  sound.Play(0);  // loads the module; silent without an audio device
  sound.Play(1);  // nothing was opened for it
  EXPECT_TRUE(sound.ModuleLoaded());
}

}  // namespace
}  // namespace marupeko
