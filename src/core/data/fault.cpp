// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/data/fault.h"

namespace marupeko {

Fault FaultOf(FileReadStatus status) {
  switch (status) {
    case FileReadStatus::NotAFile:
      return Fault::NotAFile;
    case FileReadStatus::Unreadable:
      return Fault::Unreadable;
    case FileReadStatus::TooLarge:
      return Fault::TooLarge;
    default:
      return Fault::None;
  }
}

std::string FaultReason(Fault fault) {
  switch (fault) {
    case Fault::None:
      return {};
    case Fault::NotAFile:
      return "ふつうのファイルではありません";
    case Fault::Unreadable:
      return "ファイルを読むことができません";
    case Fault::TooLarge:
      return "ファイルが大きすぎます（" + std::to_string(kMaxDataFileBytes / (1024 * 1024)) +
             "MB まで）";
    case Fault::CutShort:
      return "ファイルが途中で切れています";
    case Fault::WrongHeader:
      return "このゲームのデータではありません";
    case Fault::TooManyImages:
      return "絵の数が多すぎます（150 枚まで）";
    case Fault::WrongImageSize:
      return "絵の大きさが合っていません";
    case Fault::ImagesTooLarge:
      return "絵が大きすぎます";
    case Fault::RegionsOverlap:
      return "ファイルの中身が重なり合っています";
    case Fault::RegionsApart:
      return "ファイルの中身がずれています";
    case Fault::Sheet:
      return "キャラクターの設定が壊れています";
    case Fault::CharacterValues:
      return "キャラクターのスロットの設定が使えない値です";
    case Fault::TooManySquares:
      return "マスの数が多すぎます（120 マスまで）";
    case Fault::SquareValue:
      return "マスの値が大きすぎます";
    case Fault::Unplayable:
      return "この盤ではレースがゴールできません";
  }
  return {};
}

}  // namespace marupeko
