// SPDX-License-Identifier: GPL-3.0-or-later
// Why the game refuses a data file, in the few kinds a player can tell apart.
// The detailed reason, in a character maker's words, is the reader's
// `problem`; marupeko-pack check prints it.
#pragma once

#include <string>

#include "core/data/file_io.h"

namespace marupeko {

enum class Fault {
  None,
  NotAFile,         // a folder, a named pipe, a device
  Unreadable,       // no permission, a read error
  TooLarge,         // larger than any data file can be
  CutShort,         // the file ends before what it says it holds
  WrongHeader,      // not an archive of the game
  TooManyImages,    // over the count an archive can hold
  WrongImageSize,   // an image that does not fit its list
  ImagesTooLarge,   // more pixels than the game decodes
  RegionsOverlap,   // parts of the file lie on top of each other
  RegionsApart,     // bytes between the parts that nothing reads
  Sheet,            // the character's sheet cannot be read
  CharacterValues,  // the character's reel values cannot be played
  TooManySquares,   // over the squares a board can hold
  SquareValue,      // a square's value out of the range a board can hold
  Unplayable,       // a board no race can be finished on
};

// The fault of a file that could not be read.
Fault FaultOf(FileReadStatus status);

// The reason as the game tells the player, in the chosen language.
std::string FaultReason(Fault fault);

}  // namespace marupeko
