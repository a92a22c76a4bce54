// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/net/net_play.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>
#include <cstdio>

#include "core/data/words.h"
#include "shell/platform/language.h"
#include "shell/platform/widgets.h"

namespace marupeko {
namespace {

// A host that answers nothing at all (a machine that drops the packets) is
// given up on after this long.
constexpr int kConnectTimeoutMs = 10000;
// How often the timer ticks while a race runs. Tick checks for a second having passed against 1000
// minus this, so the once-a-second work runs on the tick nearest the second instead of one tick
// late: with ticks every 10 ms, a tick 990 ms after the last one already counts.
constexpr int kPollMs = 10;

// Only the time of day, hours to seconds, goes into the waiting texts; the date is left out.
QString Clock(const QDateTime& at) {
  return at.toString("HH:mm:ss");
}

}  // namespace

bool ReadNetAddress(const QString& typed, std::uint16_t defaultPort, QString& address,
                    std::uint16_t& port) {
  // The port is set to the default before any parsing, so a bare address leaves it at the default.
  QString text = typed.trimmed();
  port = defaultPort;
  // "[::1]:7637" and "host:7637"; a bare IPv6 address has more than one colon.
  if (text.startsWith('[')) {
    const qsizetype close = text.indexOf(']');
    if (close < 0) return false;
    const QString rest = text.mid(close + 1);
    address = text.mid(1, close - 1);
    if (rest.isEmpty()) return !address.isEmpty();
    if (!rest.startsWith(':')) return false;
    text = rest.mid(1);
  } else if (text.count(':') == 1) {
    const qsizetype colon = text.indexOf(':');
    address = text.left(colon);
    text = text.mid(colon + 1);
  } else {
    // No colon, or two or more: the whole text is the address with the default port. This is how a
    // bare IPv6 address such as "fe80::1" is taken.
    address = text;
    return !address.isEmpty();
  }
  bool whole = false;
  // toInt fails on an empty or partly numeric port: "host:" or "host:76a" is refused, and so is
  // "host:0" by the range check.
  const int n = text.toInt(&whole, 10);
  if (!whole || n < 1 || n > 65535 || address.isEmpty()) return false;
  port = std::uint16_t(n);
  return true;
}

// Four space-separated fields: a fixed tag, the protocol number, the TCP port to join and the
// player's name. The name comes last so that it may hold spaces.
QByteArray Announcement(std::uint16_t port, const std::string& name) {
  return QByteArray("marupeko-net ") + QByteArray::number(kNetProtocol) + ' ' +
         QByteArray::number(port) + ' ' + QByteArray::fromStdString(name);
}

// A datagram is taken only when it has at least four fields, the tag, and a protocol number equal
// to this build's. Games speaking another protocol are never listed.
std::optional<HeardGame> ReadAnnouncement(const QByteArray& datagram, const QString& from) {
  const QList<QByteArray> parts = datagram.split(' ');
  if (parts.size() < 4 || parts[0] != "marupeko-net" ||
      parts[1] != QByteArray::number(kNetProtocol))
    return std::nullopt;
  bool whole = false;
  const int port = parts[2].toInt(&whole);
  if (!whole || port < 1 || port > 65535) return std::nullopt;
  HeardGame game;
  game.port = std::uint16_t(port);
  game.address = from;
  // The name is the rest, spaces and all, cut to what a name can be.
  game.name = QString::fromUtf8(
      datagram.mid(parts[0].size() + parts[1].size() + parts[2].size() + 3).left(64));
  return game;
}

GamesHeard::GamesHeard(QObject* parent, std::uint16_t port)
    : QObject(parent), socket_(new QUdpSocket(this)) {
  // ShareAddress and ReuseAddressHint let more than one listener on this machine bind the same
  // announcement port.
  socket_->bind(QHostAddress::AnyIPv4, port,
                QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint);
  connect(socket_, &QUdpSocket::readyRead, this, [this] {
    while (socket_->hasPendingDatagrams()) {
      // At most 512 bytes of each datagram are read; a longer one is cut to that length before
      // parsing.
      QByteArray datagram(int(std::min<qint64>(socket_->pendingDatagramSize(), 512)), '\0');
      QHostAddress from;
      socket_->readDatagram(datagram.data(), datagram.size(), &from);
      bool v4 = false;
      // When the sender's address converts to IPv4, the dotted form is used, so the address shown
      // and later joined is the plain IPv4 one.
      const QHostAddress plain(from.toIPv4Address(&v4));
      const std::optional<HeardGame> game =
          ReadAnnouncement(datagram, v4 ? plain.toString() : from.toString());
      // With no `heard` callback set, announcements are read and then dropped.
      if (game && heard) heard(*game);
    }
  });
}

NetPlay::NetPlay(QObject* parent, Scheduler& gameClock) : QObject(parent), clock_(gameClock) {
  setObjectName("NetPlay");
  poll_ = new QTimer(this);
  // A precise timer keeps the 10 ms lockstep poll from drifting. The timer is only started by
  // SetStage.
  poll_->setTimerType(Qt::PreciseTimer);
  poll_->setInterval(kPollMs);
  connect(poll_, &QTimer::timeout, this, [this] { Tick(); });
}

NetPlay::~NetPlay() {
  // The callbacks are cleared first, so the goodbye and close that Leave performs reach nothing of
  // an owner that is being torn down.
  ready = nullptr;
  failed = nullptr;
  changed = nullptr;
  Leave();
}

void NetPlay::SetStage(Stage stage) {
  stage_ = stage;
  // since_ restarts with each stage: the "since" in Waiting and the connect timeout in Tick both
  // count from entering the current stage.
  since_ = QDateTime::currentDateTime();
  // Only a race needs the lockstep looked after often: a wait is told once
  // a second, and costs no more than the idle title.
  poll_->setInterval(stage == Stage::Racing ? kPollMs : 1000);
  // Over and Idle stop the timer. Every other stage starts it if it is not running yet.
  if (stage == Stage::Over || stage == Stage::Idle)
    poll_->stop();
  else if (!poll_->isActive())
    poll_->start();
  if (changed) changed();
}

bool NetPlay::Host(std::uint16_t port, NetOffer offer, std::string& why) {
  role_ = Role::Host;
  port_ = port;
  name_ = offer.name;
  // The handshake is built before listening, so it exists before any guest can be adopted.
  handshake_ = std::make_unique<Handshake>(std::move(offer));
  server_ = new QTcpServer(this);
  // Without listenOn the server listens on QHostAddress::Any, both IPv4 and IPv6. If listen fails,
  // the server is deleted and the stage stays as it was.
  const QHostAddress on =
      listenOn.isEmpty() ? QHostAddress(QHostAddress::Any) : QHostAddress(listenOn);
  if (!server_->listen(on, port)) {
    why = Say("net", "ポート %1 で待てません。\n（%2）")
              .arg(port)
              .arg(server_->errorString())
              .toStdString();
    delete server_;
    server_ = nullptr;
    return false;
  }
  connect(server_, &QTcpServer::newConnection, this, [this] {
    while (QTcpSocket* in = server_->nextPendingConnection()) {
      // One guest at a time: another while linked is turned away.
      if (socket_ || (stage_ != Stage::Listening && stage_ != Stage::Down)) {
        in->abort();
        in->deleteLater();
        continue;
      }
      Adopt(in);
    }
  });
  // Announcing needs both an address and a port. Multicast loopback lets a listener on this same
  // machine hear the host.
  if (!announceTo.isEmpty() && announcePort) {
    announcer_ = new QUdpSocket(this);
    announcer_->setSocketOption(QAbstractSocket::MulticastLoopbackOption, 1);
  }
  SetStage(Stage::Listening);
  // The first announcement goes out at once, not at the first once-a-second tick.
  Announce();
  return true;
}

void NetPlay::Join(const QString& address, std::uint16_t port, NetOffer offer) {
  role_ = Role::Guest;
  address_ = address;
  port_ = port;
  handshake_ = std::make_unique<Handshake>(std::move(offer));
  // The stage is set to Connecting before the socket is made, so the socket's error handler sees
  // Connecting.
  SetStage(Stage::Connecting);
  Connect();
}

void NetPlay::Connect() {
  // Each try makes a new socket and stores it at once. Each handler compares its own socket with
  // socket_, so signals from an abandoned try are ignored.
  auto* socket = new QTcpSocket(this);
  socket_ = socket;
  connect(socket, &QTcpSocket::connected, this, [this, socket] {
    if (socket == socket_) Adopt(socket);
  });
  connect(socket, &QTcpSocket::errorOccurred, this, [this, socket](QAbstractSocket::SocketError) {
    // Once adopted, the socket's errors are the link's (Lost).
    if (socket != socket_ || (stage_ != Stage::Connecting && stage_ != Stage::Down)) return;
    socket_ = nullptr;
    socket->deleteLater();
    if (stage_ == Stage::Connecting)
      Fail(Say("net", "%1（ポート %2）には誰もいません。\n（%3）")
               .arg(address_)
               .arg(port_)
               .arg(socket->errorString())
               .toStdString());
    // While the link is down the next try comes from the tick.
  });
  socket->connectToHost(address_, port_);
}

void NetPlay::Adopt(QTcpSocket* socket) {
  socket_ = socket;
  // LowDelayOption turns off Nagle's delay, so small lockstep frames are sent at once.
  socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
  // A fresh reader, so bytes left over from a dropped link cannot break the framing of the new
  // one.
  reader_ = FrameReader();
  connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
    if (socket == socket_) Read();
  });
  connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
    if (socket == socket_) Lost();
  });
  connect(socket, &QTcpSocket::errorOccurred, this, [this, socket](QAbstractSocket::SocketError) {
    if (socket == socket_) Lost();
  });
  // A link coming back during a drop resumes the race. A first link starts the handshake instead.
  if (stage_ == Stage::Down) {
    SetStage(Stage::Racing);
    race_->LinkUp();
  } else {
    SetStage(Stage::Agreeing);
    Flush(handshake_->Start());
  }
  // Picks up any bytes that arrived before the readyRead handler was connected.
  Read();
}

void NetPlay::Flush(const Bytes& bytes) {
  // With no socket, as during a drop, the bytes are discarded.
  if (socket_ && !bytes.empty())
    socket_->write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
}

void NetPlay::Read() {
  // A nested call returns at once. The outer loop keeps reading while bytes are available, so it
  // also takes whatever arrived during the nested loop.
  if (reading_) return;  // a message's handler that runs a loop of its own
  reading_ = true;
  while (socket_ && socket_->bytesAvailable() > 0) {
    const QByteArray in = socket_->readAll();
    // Feed fails on a malformed stream: during a race the race is told through a Refused goodbye,
    // and before it the play fails.
    if (!reader_.Feed(
            ByteView(reinterpret_cast<const std::uint8_t*>(in.data()), std::size_t(in.size())))) {
      reading_ = false;
      if (race_)
        race_->Receive(Goodbye{Goodbye::Refused, 0, reader_.Problem()});
      else
        Fail(TextWith(Word::NetBadPeer, "why", reader_.Problem()));
      return;
    }
    while (std::optional<NetMessage> message = reader_.Next()) {
      Take(*message);
      // Once a message has ended the play, the rest of the buffered messages are ignored.
      if (stage_ == Stage::Over || stage_ == Stage::Idle) {
        reading_ = false;
        return;
      }
    }
  }
  reading_ = false;
}

void NetPlay::Take(const NetMessage& message) {
  // After Begin, every message goes to the race; before it, to the handshake. downSince_ is
  // cleared only here, so a link that reconnects and then drops before any message arrives keeps
  // its first drop time.
  if (race_) {
    // The link is back only once the other side is heard again: a
    // connection that closes at once is the same drop.
    if (downSince_) {
      downSince_ = 0;
      std::fprintf(stderr, "marupeko: the link is back; the race goes on\n");
    }
    race_->Receive(message);
    return;
  }
  handshake_->Take(message);
  Flush(handshake_->TakeOut());
  // Replies are sent before the state is checked, so a refusal the handshake produces still
  // reaches the other side. Ready moves to Racing and hands the agreed race to `ready`, whose
  // owner then calls Begin.
  if (handshake_->state() == Handshake::State::Failed) return Fail(handshake_->Problem());
  if (handshake_->state() == Handshake::State::Ready) {
    SetStage(Stage::Racing);
    if (ready) ready(handshake_->Race());
  }
}

NetRace& NetPlay::Begin(Game& game) {
  // Any earlier race is replaced. Frames go out through Flush and are dropped while the link is
  // down, and the race ending is routed into Fail.
  race_ = std::make_unique<NetRace>(game, clock_, role_, handshake_->RaceId());
  race_->send = [this](Bytes frame) { Flush(frame); };
  race_->ended = [this](const std::string& why) { Fail(why); };
  return *race_;
}

void NetPlay::Lost() {
  if (!socket_) return;
  QTcpSocket* gone = socket_;
  socket_ = nullptr;
  // The socket is deleted later because Lost may be running inside that socket's own signal.
  gone->deleteLater();
  // Once the race has its result, a drop only closes the play.
  if (raceOver_) return Leave();
  // A drop in the middle of a race is waited for: the host's server keeps accepting and the guest
  // retries from Tick. The drop time is kept only on the first drop.
  if (stage_ == Stage::Racing && race_) {
    race_->LinkDown();
    if (!downSince_) {
      std::fprintf(stderr, "marupeko: the link dropped; the other side is waited for\n");
      downSince_ = QDateTime::currentMSecsSinceEpoch();
    }
    SetStage(Stage::Down);
    return;
  }
  // A drop while Listening or Connecting changes nothing here; one during agreement, or in Racing
  // before Begin, ends the play.
  if (stage_ == Stage::Agreeing || stage_ == Stage::Racing) Fail(Text(Word::NetOtherLeft));
}

void NetPlay::Fail(const std::string& why) {
  // Fail runs once: after Over it does nothing. `failed` is skipped when it is unset or the race
  // already has its result.
  if (stage_ == Stage::Over) return;
  Leave();
  if (failed && !raceOver_) failed(why);
}

void NetPlay::Leave() {
  // Leave runs only once, through the Over check. The goodbye is sent only while agreeing or
  // racing, and only when neither side already stopped with a reason.
  if (stage_ == Stage::Over) return;
  // A side that stopped has said why already.
  const bool said = (race_ && race_->Stopped()) ||
                    (handshake_ && handshake_->state() == Handshake::State::Failed);
  if (socket_) {
    if (!said && (stage_ == Stage::Agreeing || stage_ == Stage::Racing))
      Flush(EncodeFrame(Goodbye{Goodbye::Left, 0, Text(Word::NetOtherLeft)}));
    // Closing may tell of the close at once: the socket is no longer ours
    // by then.
    QTcpSocket* closing = socket_;
    socket_ = nullptr;
    closing->flush();
    closing->disconnectFromHost();
    closing->deleteLater();
  }
  if (announcer_) {
    announcer_->deleteLater();
    announcer_ = nullptr;
  }
  if (server_) {
    server_->close();
    server_->deleteLater();
    server_ = nullptr;
  }
  // The stage is set directly rather than through SetStage, so `changed` is not called on leaving.
  stage_ = Stage::Over;
  poll_->stop();
  // The race stays, standing still, until the window has left it: it may be
  // the caller.
  if (race_) race_->LinkDown();
}

void NetPlay::Announce() {
  // Only a host still waiting for its first guest announces itself; during a drop it stays silent.
  if (announcer_ && stage_ == Stage::Listening)
    announcer_->writeDatagram(Announcement(port_, name_), QHostAddress(announceTo), announcePort);
}

void NetPlay::Tick() {
  // The race is polled on every tick; everything below runs at most about once a second.
  if (race_ && stage_ == Stage::Racing) race_->Poll();
  // A wait is told again each second, its length with it.
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  if (now - lastSecond_ < 1000 - kPollMs) return;
  lastSecond_ = now;
  // The timeout measures from entering Connecting: a host that drops packets and gives no socket
  // error is given up on after 10 s.
  if (stage_ == Stage::Connecting &&
      since_.msecsTo(QDateTime::currentDateTime()) > kConnectTimeoutMs)
    return Fail(
        Say("net", "%1（ポート %2）には誰もいません。").arg(address_).arg(port_).toStdString());
  // Only the guest reconnects; the host's server simply accepts.
  if (stage_ == Stage::Down && role_ == Role::Guest && !socket_) Connect();
  Announce();
  // While waiting, `changed` is called each second so the seconds shown in Waiting advance.
  if (stage_ != Stage::Racing && changed) changed();
}

bool NetPlay::MayGiveUp() const {
  // downSince_ is 0 while the link is up, so this is false then. With the default wait, a drop at
  // time t may be given up on from t + 180000 ms.
  return downSince_ && QDateTime::currentMSecsSinceEpoch() - downSince_ >= dropWaitMs;
}

QString NetPlay::Waiting() const {
  const QString at = Clock(since_);
  switch (stage_) {
    case Stage::Listening:
      return Say("net", "ポート %1 で参加する人を待っています（%2 から）\nEsc でやめる")
          .arg(port_)
          .arg(at);
    case Stage::Connecting:
      return Say("net", "%1（ポート %2）につないでいます（%3 から）\nEsc でやめる")
          .arg(address_)
          .arg(port_)
          .arg(at);
    case Stage::Agreeing:
      return Say("net", "相手とレースのデータを確かめています（%1 から）").arg(at);
    case Stage::Down: {
      // Whole seconds, rounded down: a drop 2999 ms ago shows as 2 seconds.
      const qint64 s = (QDateTime::currentMSecsSinceEpoch() - downSince_) / 1000;
      const QString who = handshake_ ? FromUtf8(handshake_->Other().name) : QString();
      QString text = Say("net", "%1 を待っています（%2 から、%3 秒）")
                         .arg(who)
                         .arg(Clock(QDateTime::fromMSecsSinceEpoch(downSince_)))
                         .arg(s);
      if (MayGiveUp()) text += Say("net", "\nEsc でレースを終える（勝ち負けなし）");
      return text;
    }
    // Racing, Idle and Over wait for nothing and give an empty text.
    default:
      return QString();
  }
}

}  // namespace marupeko
