// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/data/fault.h"

#include "core/data/words.h"

namespace marupeko {

// Only the three failures of a file that exists but cannot be used map to a fault. Ok and Missing
// give None, since ReadOrReport turns Missing into LoadStatus::Missing instead.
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

// Turns each fault into its text in the chosen language; None gives an empty string.
std::string FaultReason(Fault fault) {
  switch (fault) {
    case Fault::None:
      return {};
    case Fault::NotAFile:
      return Text(Word::FaultNotAFile);
    case Fault::Unreadable:
      return Text(Word::FaultUnreadable);
    case Fault::TooLarge:
      // "n" is filled with the limit in whole mebibytes by integer division, so a limit of 64 ×
      // 1024 × 1024 bytes shows as 64.
      return TextWith(Word::FaultTooLarge, "n", std::to_string(kMaxDataFileBytes / (1024 * 1024)));
    case Fault::CutShort:
      return Text(Word::FaultCutShort);
    case Fault::WrongHeader:
      return Text(Word::FaultWrongHeader);
    case Fault::TooManyImages:
      return Text(Word::FaultTooManyImages);
    case Fault::WrongImageSize:
      return Text(Word::FaultWrongImageSize);
    case Fault::ImagesTooLarge:
      return Text(Word::FaultImagesTooLarge);
    case Fault::RegionsOverlap:
      return Text(Word::FaultRegionsOverlap);
    case Fault::RegionsApart:
      return Text(Word::FaultRegionsApart);
    case Fault::Sheet:
      return Text(Word::FaultSheet);
    case Fault::CharacterValues:
      return Text(Word::FaultCharacterValues);
    case Fault::TooManySquares:
      return Text(Word::FaultTooManySquares);
    case Fault::SquareValue:
      return Text(Word::FaultSquareValue);
    case Fault::Unplayable:
      return Text(Word::FaultUnplayable);
  }
  // Reached only for a value outside the listed enumerators, such as an integer cast to Fault.
  return {};
}

}  // namespace marupeko
