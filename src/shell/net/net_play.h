// SPDX-License-Identifier: GPL-3.0-or-later
// A race over a network, on Qt's sockets: the host waits on a TCP port, the
// guest connects to it; both agree on the race (Handshake), then play it in
// lockstep (NetRace). A link that drops during the race is waited for: the
// host keeps its port open, the guest connects again each second, and the
// race resumes where it stood. Everything the player should be told comes
// out as one text through `failed`; what this side waits for, and since
// when, through Waiting().
#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/net/frames.h"
#include "core/net/handshake.h"
#include "core/net/net_race.h"

class QTcpServer;
class QTcpSocket;
class QUdpSocket;

namespace marupeko {

inline constexpr std::uint16_t kDefaultNetPort = 7637;

// "address" or "address:port" as a player types it; the port is `port`
// when none is given. False when it names no port in 1 to 65535.
bool ReadNetAddress(const QString& typed, std::uint16_t defaultPort, QString& address,
                    std::uint16_t& port);

// A game heard announcing itself: its player's name and where to join it.
struct HeardGame {
  QString name;
  QString address;
  std::uint16_t port = 0;
};

// What a host announces, once a second while it waits: read back by Heard.
QByteArray Announcement(std::uint16_t port, const std::string& name);
std::optional<HeardGame> ReadAnnouncement(const QByteArray& datagram, const QString& from);

// Listens for the games announced on `port` (UDP) while it lives.
class GamesHeard : public QObject {
 public:
  GamesHeard(QObject* parent, std::uint16_t port);
  std::function<void(const HeardGame&)> heard;

 private:
  QUdpSocket* socket_;
};

class NetPlay : public QObject {
 public:
  NetPlay(QObject* parent, Scheduler& gameClock);
  ~NetPlay() override;

  // Waits on `port` (every address, or `listenOn` when set) for one guest.
  // False, the why in the player's words, when the port cannot be had.
  bool Host(std::uint16_t port, NetOffer offer, std::string& why);
  // Connects to the host at `address`:`port`.
  void Join(const QString& address, std::uint16_t port, NetOffer offer);
  // The race agreed (given by `ready`) is set up on `game` and not started:
  // the lockstep, to be put among the session's observers.
  NetRace& Begin(Game& game);
  // Says goodbye and closes everything; nothing is called back after.
  void Leave();

  NetRace* Race() { return race_.get(); }
  Role GetRole() const { return role_; }
  // What this side waits for and since when, in the player's words; empty
  // while it waits for nothing.
  QString Waiting() const;
  // The link has been down longer than the drop wait: the race may be ended.
  bool MayGiveUp() const;
  // Bytes sent since the race's data were agreed.
  std::size_t RaceBytes() const { return race_ ? race_->BytesSent() : 0; }

  // The handshake agreed on `race`: set it up and call Begin.
  std::function<void(const LoadedReplay& race)> ready;
  // Nothing more can happen: why, in the player's words.
  std::function<void(const std::string& why)> failed;
  // What Waiting() says may have changed (also once a second while waiting).
  std::function<void()> changed;

  // The race has its result here: the other side leaving, or its link
  // dropping, is nothing to tell.
  void RaceOver() { raceOver_ = true; }

  QString listenOn;  // empty: every address
  // Where a waiting host announces itself (UDP): an address (empty: never)
  // and a port.
  QString announceTo;
  std::uint16_t announcePort = 0;
  std::int64_t dropWaitMs = 3 * 60 * 1000;  // how long a dropped link is waited for

 private:
  enum class Stage { Idle, Listening, Connecting, Agreeing, Racing, Down, Over };

  void Adopt(QTcpSocket* socket);
  void Connect();
  void Read();
  void Take(const NetMessage& message);
  void Flush(const Bytes& bytes);
  void Lost();
  void Fail(const std::string& why);
  void Tick();
  void Announce();
  void SetStage(Stage stage);

  Scheduler& clock_;
  Stage stage_ = Stage::Idle;
  Role role_ = Role::Host;
  QTcpServer* server_ = nullptr;
  QUdpSocket* announcer_ = nullptr;
  std::string name_;
  QTcpSocket* socket_ = nullptr;
  QString address_;
  std::uint16_t port_ = 0;
  FrameReader reader_;
  std::unique_ptr<Handshake> handshake_;
  std::unique_ptr<NetRace> race_;
  QDateTime since_;
  // When the link dropped, ms since the epoch, until the other side is heard
  // again; 0 while it is up.
  qint64 downSince_ = 0;
  QTimer* poll_ = nullptr;
  qint64 lastSecond_ = 0;  // when the wait was last told, ms since the epoch
  bool reading_ = false;
  bool raceOver_ = false;
};

}  // namespace marupeko
