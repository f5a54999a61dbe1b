// The marked option texts that drivers put in their one-of options. Such a text comes from
// another driver, so every field is read only when the text is long enough to hold it; a
// shorter one is an ordinary text.
//
//   "[:M hh :C ]text..."  a tag: mode M ("N" normal, any other letter: show the tag instead of
//                         the value), hh the length shown, C the colour letter ("R" red).
//   "[:C hh AAAAAAAA BBBBBBBB text"  a coloured option: hh the length, then the text and the
//                         background colour as ARGB, and the text from character 25.
// The characters between the fields are not examined. A hexadecimal digit is 0-9 or A-F; any
// other character counts as 0.
#pragma once

#include "uefi/base.h"

struct OPTION_TAG {
  bool Display;        // the tag is shown instead of the value
  UINT32 Colour;       // ARGB
  const CHAR16* Text;  // inside the option text
  UINT32 Length;       // characters of Text to show, cut to the text's end
};

struct COLOURED_OPTION {
  UINT32 TextColour;
  UINT32 Background;
  const CHAR16* Text;
  UINT32 Length;  // cut to the text's end; 0 shows nothing
};

constexpr UINT32 kTagColourRed = 0xFFFF0037;
constexpr UINT32 kTagColourWhite = 0xFFFFFFFF;

// Whether the text is a tag; when it is and tag is given, its fields.
bool ParseOptionTag(const CHAR16* text, OPTION_TAG* tag);
// Whether the text is a coloured option, and its fields.
bool ParseColouredOption(const CHAR16* text, COLOURED_OPTION* option);
// Whether an option list of count options hides its third one as a tag.
bool OptionListHasTag(UINT32 count, const CHAR16* thirdText);
