// SPDX-License-Identifier: GPL-3.0-or-later
// A race over a network in the window: the offer this machine brings (its
// own player's name, controller and character, and the host's board and
// tiles), the wait shown over the window, the agreed race set up and
// started, and every failure told once on the way back to the title.
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRandomGenerator>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "core/race/replay.h"
#include "shell/app/game_keys.h"
#include "shell/app/main_window.h"
#include "shell/app/replay_desk.h"
#include "shell/board/board_screen.h"
#include "shell/net/net_play.h"
#include "shell/platform/language.h"

namespace marupeko {
namespace {

// With MARUPEKO_NET_PROBE naming a file, the benchmark's record of a race
// over a network: each input pressed here, by this side's person (local) or
// as the other side's (remote), at its game time and the wall clock's
// (microseconds of the system's monotonic clock, the same for every process
// on the machine), and the bytes the lockstep sent once the race had its
// result.
class NetProbe : public RaceObserver {
 public:
  NetProbe(const QString& path, NetRace& net)
      : file_(std::fopen(qPrintable(path), "a")), net_(net) {}
  ~NetProbe() override {
    if (file_) std::fclose(file_);
  }
  void InputTaken(RaceInput, std::int64_t gameMs) override {
    if (!file_) return;
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count();
    std::fprintf(file_, "input %s %lld %lld\n", net_.OwnedHere() ? "local" : "remote",
                 static_cast<long long>(gameMs), static_cast<long long>(us));
  }
  void ResultShown(int, std::int64_t) override {
    if (!file_) return;
    std::fprintf(file_, "bytes %zu\n", net_.BytesSent());
    std::fflush(file_);
  }

 private:
  std::FILE* file_;
  NetRace& net_;
};

}  // namespace

NetRace* TForm1::NetRacing() const {
  return net_ && desk_->Networked() ? net_->Race() : nullptr;
}

void TForm1::RaceOverNetwork(const NetStart& start) {
  if (net_ || !AtTitle()) return;
  const Role role = start.host ? Role::Host : Role::Guest;
  const Game& game = board_->Race();
  const std::size_t side = std::size_t(SideOf(role));
  NetOffer offer;
  offer.role = role;
  offer.name = game.Setup().templates[side].name;
  offer.control = game.State().players[side].control;
  for (std::size_t slot = 0; slot < kReplayFiles; ++slot)
    if (Brings(role, ReplayFileSlot(slot))) offer.files[slot] = desk_->Files()[slot];
  QRandomGenerator::system()->generate(offer.share.begin(), offer.share.end());

  net_ = std::make_unique<NetPlay>(nullptr, services_.scheduler);
  net_->listenOn = QString::fromStdString(kept_.net.listen);
  net_->announceTo = QString::fromStdString(kept_.net.broadcast);
  net_->announcePort = std::uint16_t(kept_.net.port);
  net_->dropWaitMs = std::int64_t(kept_.net.dropWaitSeconds) * 1000;
  net_->changed = [this] { ShowNetWait(); };
  net_->ready = [this](const LoadedReplay& race) { NetReady(race); };
  // Told from the event loop: the socket's handler that found it has
  // returned by then, and the box runs a loop of its own.
  net_->failed = [this](const std::string& why) {
    QMetaObject::invokeMethod(
        this, [this, why] { NetFailed(why); }, Qt::QueuedConnection);
  };
  const std::uint16_t port = start.port ? start.port : std::uint16_t(kept_.net.port);
  EnableMenus(false);
  if (start.host) {
    std::string why;
    if (!net_->Host(port, std::move(offer), why)) return NetFailed(why);
  } else {
    net_->Join(start.address, port, std::move(offer));
  }
  ShowNetWait();
}

void TForm1::ShowNetworkPanel() {
  QDialog panel(this);
  panel.setObjectName("NetPanel");
  panel.setWindowTitle(Say("net", "ネットワーク対戦"));
  auto* column = new QVBoxLayout(&panel);
  auto* hostButton = new QPushButton(Say("net", "部屋を作る"), &panel);
  hostButton->setObjectName("NetHost");
  column->addWidget(hostButton);
  // The games heard on this network: choosing one puts its address in the
  // box, and Return joins it.
  auto* heardLabel = new QLabel(Say("net", "聞こえたゲーム（↑↓で選ぶ）"), &panel);
  column->addWidget(heardLabel);
  auto* heardList = new QListWidget(&panel);
  heardList->setObjectName("NetHeard");
  heardList->setMinimumHeight(80);
  heardLabel->setBuddy(heardList);
  column->addWidget(heardList);
  auto* addressLabel = new QLabel(Say("net", "相手のアドレス（アドレス:ポート も可）"), &panel);
  column->addWidget(addressLabel);
  auto* address = new QLineEdit(&panel);
  address->setObjectName("NetAddress");
  addressLabel->setBuddy(address);
  column->addWidget(address);
  auto* heard = new GamesHeard(&panel, std::uint16_t(kept_.net.port));
  heard->heard = [heardList](const HeardGame& game) {
    const QString where = game.address + ':' + QString::number(game.port);
    for (int i = 0; i < heardList->count(); ++i)
      if (heardList->item(i)->data(Qt::UserRole).toString() == where) return;
    auto* item = new QListWidgetItem(Say("net", "%1（%2）").arg(game.name, where), heardList);
    item->setData(Qt::UserRole, where);
  };
  QObject::connect(heardList, &QListWidget::currentItemChanged, &panel,
                   [address](QListWidgetItem* item) {
                     if (item) address->setText(item->data(Qt::UserRole).toString());
                   });
  auto* joinButton = new QPushButton(Say("net", "参加する"), &panel);
  joinButton->setObjectName("NetJoin");
  joinButton->setDefault(true);
  column->addWidget(joinButton);
  auto* problem = new QLabel(&panel);
  problem->hide();
  column->addWidget(problem);
  auto* cancel = new QDialogButtonBox(QDialogButtonBox::Cancel, &panel);
  column->addWidget(cancel);
  QObject::connect(cancel, &QDialogButtonBox::rejected, &panel, &QDialog::reject);
  NetStart chosen;
  QObject::connect(hostButton, &QPushButton::clicked, &panel, [&] {
    chosen.host = true;
    panel.accept();
  });
  auto join = [&] {
    std::uint16_t port = 0;
    if (!ReadNetAddress(address->text(), std::uint16_t(kept_.net.port), chosen.address, port)) {
      problem->setText(Say("net", "アドレスか、アドレス:ポート（1〜65535）を入れてね"));
      problem->show();
      // A wrong address is mended where it was typed; with none, the list
      // keeps the keys while games are still to be heard.
      if (!address->text().trimmed().isEmpty()) address->setFocus();
      return;
    }
    chosen.host = false;
    chosen.port = port;
    panel.accept();
  };
  QObject::connect(joinButton, &QPushButton::clicked, &panel, join);
  hostButton->setFocus();
  if (panel.exec() == QDialog::Accepted) RaceOverNetwork(chosen);
}

void TForm1::ShowNetWait() {
  const QString text = net_ ? net_->Waiting() : QString();
  if (text.isEmpty()) {
    netWait_->hide();
    return;
  }
  netWait_->setText(text);
  netWait_->adjustSize();
  netWait_->move((kClientWidth - netWait_->width()) / 2, (kClientHeight - netWait_->height()) / 2);
  netWait_->show();
  netWait_->raise();
}

void TForm1::NetReady(const LoadedReplay& race) {
  NetRace& lockstep = net_->Begin(board_->Race());
  lockstep.pausedThere = [this](bool paused) { PausedThere(paused); };
  netProbe_.reset();
  if (qEnvironmentVariableIsSet("MARUPEKO_NET_PROBE"))
    netProbe_ = std::make_unique<NetProbe>(qEnvironmentVariable("MARUPEKO_NET_PROBE"), lockstep);
  if (!desk_->PlayOverNetwork(race, lockstep, netProbe_.get())) {
    net_->Leave();
    return NetFailed(SayText("net", "相手と決めたレースを始められません。"));
  }
  EnableMenus(true);
  // One pace for both, the host's: the host's fast play as it stands, told
  // to the guest, which plays at it until the host chooses again.
  if (net_->GetRole() == Role::Host) {
    lockstep.LocalPace(keys_->FastPlay() ? GameKeys::kFastRate : 1);
  } else {
    lockstep.paceThere = [this](int rate) { keys_->SetFastPlay(rate > 1); };
    keys_->SetFastPlay(false);
  }
  K2Click();
  // The menus as in a race, but no restart: the other side has no say in it.
  K5->setEnabled(false);
  ShowNetWait();
}

void TForm1::NetFailed(const std::string& why) {
  std::string line = why;  // one line for whoever reads standard error
  std::replace(line.begin(), line.end(), '\n', ' ');
  std::fprintf(stderr, "marupeko: the race over the network: %s\n", line.c_str());
  EndNetwork();
  services_.messages.ShowMessage(why);
}

void TForm1::EndNetwork() {
  if (!net_) return;
  net_->Leave();
  const bool racing = desk_->Networked();
  if (racing && board_->Race().session.CurrentPhase() != Phase::Result)
    std::fprintf(stderr,
                 "marupeko: the race over the network ended before its result; "
                 "nobody wins\n");
  if (racing) {
    board_->ShowPanels(false);
    board_->Race().LeaveRace();
    desk_->EndNetwork();
  }
  netProbe_.reset();
  // Gone once its own handlers have returned: this may run inside one.
  NetPlay* gone = net_.release();
  gone->changed = nullptr;
  gone->failed = nullptr;
  gone->ready = nullptr;
  gone->deleteLater();
  netWait_->hide();
  EnableMenus(true);
  if (racing) {
    K3Click();
    keys_->SetFastPlay(kept_.fastPlay);
  }
}

bool TForm1::NetEscape() {
  if (!net_) return false;
  // A race that runs ends only once the other side has been waited for.
  if (desk_->Networked() && !net_->MayGiveUp()) return false;
  EndNetwork();
  return true;
}

}  // namespace marupeko
