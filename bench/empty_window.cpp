// The yardstick for the start-up benchmark: an empty Qt window of the game's
// size with a menu bar, reporting when it has first been painted.
#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QTimer>
#include <cstdio>
#include <ctime>

namespace {
double MonotonicSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

class FirstPaint : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !done_) {
      done_ = true;
      QTimer::singleShot(0, [] {
        std::printf("title-drawn %.6f\n", MonotonicSeconds());
        std::fflush(stdout);
        QApplication::quit();
      });
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  bool done_ = false;
};
}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.menuBar()->addMenu("File");
  auto* client = new QWidget(&window);
  client->setFixedSize(490, 383);
  window.setCentralWidget(client);
  FirstPaint probe;
  client->installEventFilter(&probe);
  window.show();
  return app.exec();
}
