#include "gui/widgets/option_text.h"

#include "gui/widgets/control_looks.h"

namespace {

constexpr UINT32 kTagOpen = 0, kTagColon = 1, kTagMode = 2, kTagLength = 4, kTagColour = 7, kTagClose = 12,
                 kTagText = 13;
constexpr UINT32 kColouredLength = 4, kColouredText = 7, kColouredBackground = 16, kColouredShown = 25;
constexpr UINT32 kTaggedOptionCount = 3;

UINT32 HexDigit(CHAR16 c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return 0;
}

UINT32 HexField(const CHAR16* text, UINT32 digits) {
  UINT32 value = 0;
  for (UINT32 i = 0; i < digits; ++i) value = (value << 4) | HexDigit(text[i]);
  return value;
}

UINT32 Shown(UINT32 wanted, UINT32 textLength, UINT32 start) {
  const UINT32 available = textLength > start ? textLength - start : 0;
  return wanted < available ? wanted : available;
}

}  // namespace

bool ParseOptionTag(const CHAR16* text, OPTION_TAG* tag) {
  const UINT32 length = TextLength(text, kTagText + 1);
  if (length <= kTagClose || text[kTagOpen] != u'[' || text[kTagColon] != u':' || text[kTagClose] != u']') return false;
  if (tag != nullptr) {
    const UINT32 whole = TextLength(text);
    tag->Display = text[kTagMode] != u'N';
    tag->Colour = text[kTagColour] == u'R' ? kTagColourRed : kTagColourWhite;
    tag->Text = text + kTagText;
    tag->Length = Shown(HexField(text + kTagLength, 2), whole, kTagText);
  }
  return true;
}

bool ParseColouredOption(const CHAR16* text, COLOURED_OPTION* option) {
  const UINT32 length = TextLength(text, kColouredShown + 1);
  if (length < kColouredShown || text[0] != u'[' || text[1] != u':' || text[2] != u'C') return false;
  const UINT32 whole = TextLength(text);
  option->TextColour = HexField(text + kColouredText, 8);
  option->Background = HexField(text + kColouredBackground, 8);
  option->Text = text + kColouredShown;
  option->Length = Shown(HexField(text + kColouredLength, 2), whole, kColouredShown);
  return true;
}

bool OptionListHasTag(UINT32 count, const CHAR16* thirdText) {
  return count == kTaggedOptionCount && ParseOptionTag(thirdText, nullptr);
}
