// SPDX-License-Identifier: GPL-3.0-or-later
// TForm5: the about window, a version page and a text page.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "shell/platform/widgets.h"

namespace marupeko {

class TForm5 : public QDialog {
 public:
  static constexpr int kVersionPage = 1;
  static constexpr int kTextPage = 2;

  // `parent`: the game window, which the about window belongs to.
  explicit TForm5(QWidget* parent = nullptr);
  // Shows the window, modal, with `page`; returns when it is closed.
  void ShowPage(int page);
  // The page the window shows next; any other value keeps the last one.
  void SetPage(int page) { page_ = page; }
  void FormShow();
  void Build();

  QPushButton* BitBtn1 = nullptr;
  Panel *Panel1 = nullptr, *Panel2 = nullptr, *Panel3 = nullptr;
  QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr,
         *Label5 = nullptr, *Label6 = nullptr;
  ImageBox* Image1 = nullptr;
  QPlainTextEdit* Memo1 = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;
  void moveEvent(QMoveEvent* e) override;

 private:
  void CentreOnOuterSize();
  void RecentreIfFrameChanged();

  int page_ = 0;
  QSize centredFor_;  // the outer size the window was last centred for
};

}  // namespace marupeko
