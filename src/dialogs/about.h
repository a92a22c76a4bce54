// TForm5: the about window, a version page and a text page.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "platform/widgets.h"

namespace marupeko {

// 1: the version page; 2: the text page. Written by the two menu commands.
extern int aboutPage;

class TForm5 : public QDialog {
 public:
  TForm5();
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
};

}  // namespace marupeko
