// The look of the Advanced Mode frame: the bars, the tab strip, the rows of the setup pages, the
// help line and the hardware-monitor panel. Values come from the theme; geometry is on the
// 1024 x 768 design screen.
#include "gui/pages/advanced/adv_frame.h"
#include "gui/pages/common/theme.h"
#include "resources/image_ids.h"

namespace {

using style::End;
using style::EndOfTable;
using style::Record;
using namespace theme;

// The per-state colours of a control: normal, focused, disabled, hover, hover while focused.
constexpr UINT32 kForegroundNormal = ATTR_STATE_FOREGROUND_FIRST;
// The offsets fix the state order: normal 0, focused 1, disabled 2, hover 3, hover while focused
// 4. The background slots below follow the same order, so a state must keep one offset in both
// groups.
constexpr UINT32 kForegroundFocused = ATTR_STATE_FOREGROUND_FIRST + 1;
// Set for prompts and values only. The tabs, the bar buttons and the clock get no disabled colour
// in these tables.
constexpr UINT32 kForegroundDisabled = ATTR_STATE_FOREGROUND_FIRST + 2;
// The value texts set no hover colour, so under the pointer a row changes its band and its prompt
// but gets no new value colour from here.
constexpr UINT32 kForegroundHover = ATTR_STATE_FOREGROUND_FIRST + 3;
// Hover on a focused control is a slot of its own, not a mix of the other two. The tabs, prompts
// and bar buttons repeat their focused text colour here so that the pointer does not hide the
// focus.
constexpr UINT32 kForegroundHoverFocused = ATTR_STATE_FOREGROUND_FIRST + 4;
// Offset 0 of the background group, the counterpart of kForegroundNormal.
constexpr UINT32 kBackgroundNormal = ATTR_STATE_BACKGROUND_FIRST;
// Set for the tabs and the rows. The bar buttons have no focused background and show the focus by
// their text colour alone.
constexpr UINT32 kBackgroundFocused = ATTR_STATE_BACKGROUND_FIRST + 1;
// The step from +1 to +3 is intended: +2 is the disabled slot in the foreground order, and no
// disabled background is set in these tables.
constexpr UINT32 kBackgroundHover = ATTR_STATE_BACKGROUND_FIRST + 3;
// Rows and tabs repeat their focused band here. The bar buttons use kBandHover, the same as for
// plain hover, because they have no focused band to keep.
constexpr UINT32 kBackgroundHoverFocused = ATTR_STATE_BACKGROUND_FIRST + 4;
// Font sizes travel in a general widget value, not in an attribute of their own. The alias marks
// the records that carry one of the theme's text sizes.
constexpr UINT32 kFontSize = ATTR_WIDGET_VALUE_J;
// The first image slot of a node. Image ids are cast to UINT16 wherever they are stored through
// it.
constexpr UINT32 kImage = ATTR_IMAGE_ID_0;

// Frame geometry.
constexpr INT32 kTopBarHeight = 44;
// The version line starts 8 below the 44 high top bar. It is 20 high and so ends at 72, clear of
// the setup pages at 81.
constexpr INT32 kTitleRowY = 52;
// The tab strip, page area and help line have their own y values counted from here: the page
// area's 30 is 111 on the screen.
constexpr INT32 kSetupPagesY = 81;
// The pages end at 81 + 607 = 688, the same line on which the monitor panel ends (80 + 608).
// Change both together, or the lower edges no longer meet.
constexpr INT32 kSetupPagesHeight = 607;
// Centres the strip over the page area: 44 on the left, and 837 - 44 - 749 = 44 on the right. A
// new strip width needs a new x.
constexpr INT32 kTabStripX = 44;
// Room for seven tabs of 106, which take 742 and leave 7 over. An eighth would need 848, more than
// the strip and even the page area offer.
constexpr INT32 kTabStripWidth = 749;
// Height of the strip and also of each tab in kAdvTabStyle, so a focused tab's band fills the
// strip from top to bottom.
constexpr INT32 kTabHeight = 29;
// One width for every tab, whatever its text. Check it against kTabStripWidth before making it
// larger: 107 still fits seven times (749), 108 does not (756).
constexpr INT32 kTabWidth = 106;
// One below the 29 high tab strip. It has to grow with kTabHeight, or the pages would cover the
// lower edge of the tabs.
constexpr INT32 kPageAreaY = 30;
// Ends 7 short of the monitor panel at 844. The row, value and separator widths are all derived
// from it, so a change here reaches every row of the setup pages.
constexpr INT32 kPageAreaWidth = 837;
// The area ends at 30 + 466 = 496, which leaves 18 before the help line at 514. The row list
// inside is shorter by kGap at the top and at the bottom.
constexpr INT32 kPageAreaHeight = 466;
// Applied on the left as the x of the row list and on the right through kRowWidth, which takes it
// off twice.
constexpr INT32 kRowListInset = 20;
// 837 - 2 * 20 = 797. Every row kind uses this width, and the arrow of a submenu row is placed
// back from its right edge.
constexpr INT32 kRowWidth = kPageAreaWidth - 2 * kRowListInset;
// Prompts start at kMargin inside the row and are this wide. What is given to the prompt is taken
// from the value, since kValueWidth is the remainder.
constexpr INT32 kPromptWidth = 400;
// What is left of the row beside the prompt: 797 - 400 = 397, less two gaps. It must stay
// positive, which limits how far kPromptWidth can grow.
constexpr INT32 kValueWidth = kRowWidth - kPromptWidth - 2 * kGap;
// Start of the help text. The help icon is placed back from it by its own 18 and a gap, so its x
// is 32 - kGap; a smaller kHelpX could push the icon off the left edge.
constexpr INT32 kHelpX = 50;
// Counted from the top of the setup pages, so on the screen the help starts at 81 + 514 = 595.
// Icon and text share it.
constexpr INT32 kHelpY = 514;
// The text ends at 50 + 777 = 827, 10 inside the right edge of the page area.
constexpr INT32 kHelpWidth = 777;
// The help ends at 514 + 80 = 594, within the 607 of the setup pages. A height above 93 would run
// out of them.
constexpr INT32 kHelpHeight = 80;
constexpr INT32 kBottomBarY = 728;
// Must change together with kBottomBarY, so that their sum stays at the screen height of 768. The
// bar's separator, 20 high at y 10, is centred in it.
constexpr INT32 kBottomBarHeight = 40;
// Shared by the buttons of both bars. The top group holds four, so it is 600 wide and starts at
// 424 - kMargin; a fifth button needs the factor 4 changed in the x and in the width of
// ADV_NODE_TOP_BUTTONS.
constexpr INT32 kBarButtonWidth = 150;
// The panel reaches the right edge of the screen: 844 + 180 = 1024. It also limits how wide the
// page area can be.
constexpr INT32 kPanelX = 844;
// One above the setup pages at 81; the height of 608 makes up for it, so both end at 688.
constexpr INT32 kPanelY = 80;
// Change it with kPanelX and kPanelInnerWidth: the first keeps the panel at the screen edge, the
// second keeps its border of 1 on each side.
constexpr INT32 kPanelWidth = 180;
// Four more than kPanelInnerHeight, which leaves 2 above and 2 below the inner part.
constexpr INT32 kPanelHeight = 608;
// 180 less 1 on each side; the inner node sits at x 1 to match.
constexpr INT32 kPanelInnerWidth = 178;
// Ample for the readings: with all rows shown, three headings of 28, seven lines of 40 and two
// separators of 1 take 366, before any spacing.
constexpr INT32 kPanelInnerHeight = 604;
// Width of headings and separators, 16 narrower than the inner panel. The panel title gets what
// its icon and a gap leave of it.
constexpr INT32 kPanelRowWidth = 162;
// Two items take 156 and fit the inner width of 178, while a third would not, which gives the two
// columns. The wide row, label and value nodes use twice this width.
constexpr INT32 kPanelItemWidth = 78;
// Holds the label, 18 high, and below it the value at y 18 with a height of 20. They end at 38, so
// 2 remain before the next line.
constexpr INT32 kPanelItemHeight = 40;
// Height of the title and heading texts. Their row is 28 high, which leaves 8 under the text
// before the first readings.
constexpr INT32 kPanelHeadingHeight = 20;
// Shared by the help icon and the panel icon. Both the x and the width of the panel title, and the
// x of the help icon, are computed from it.
constexpr INT32 kIconSize = 18;
// Used for the submenu arrow and the back arrow. Both are centred with (kRowHeight - 16) / 2, so
// kRowHeight must not drop below 16. The submenu arrow starts at 797 - 16 - kGap.
constexpr INT32 kArrowSize = 16;

}  // namespace

// The records of a node stand together and are closed by End with the same id; EndOfTable closes
// the whole table. The button macro expands to such a complete group without a last comma, so each
// use adds its own. The table is applied by node id, and AdvBuildMonitorPanel applies it once more
// to the panel nodes it creates later, so the styles of those ids must stay in this table. The
// rule with the literal id 30730 lies at y 43, the last line of the 44 high top bar.
const STYLE_RECORD kAdvFrameStyle[] = {
    // The screen: ground and its artwork.
    Record(ADV_NODE_ROOT, ATTR_WIDTH, 1024),
    Record(ADV_NODE_ROOT, ATTR_HEIGHT, 768),
    Record(ADV_NODE_ROOT, ATTR_BACKGROUND_COLOR, kGround),
    End(ADV_NODE_ROOT),
    Record(ADV_NODE_GROUND, ATTR_WIDTH, 1024),
    Record(ADV_NODE_GROUND, ATTR_HEIGHT, 768),
    Record(ADV_NODE_GROUND, ATTR_BACKGROUND_COLOR, kGround),
    End(ADV_NODE_GROUND),
    Record(ADV_NODE_LOGO, ATTR_WIDTH, 1024),
    Record(ADV_NODE_LOGO, ATTR_HEIGHT, 768),
    Record(ADV_NODE_LOGO, kImage, static_cast<UINT16>(IMG_ADVANCED_GROUND)),
    End(ADV_NODE_LOGO),
    Record(ADV_NODE_VERSION, ATTR_X, kMargin),
    Record(ADV_NODE_VERSION, ATTR_Y, kTitleRowY),
    Record(ADV_NODE_VERSION, ATTR_WIDTH, 812),
    Record(ADV_NODE_VERSION, ATTR_HEIGHT, 20),
    Record(ADV_NODE_VERSION, kFontSize, kSmallSize),
    Record(ADV_NODE_VERSION, ATTR_TEXT_COLOR, kMuted),
    End(ADV_NODE_VERSION),

    // Top bar: the clock on the left, the buttons on the right, a rule below.
    Record(ADV_NODE_TOP_BAR, ATTR_WIDTH, 1024),
    Record(ADV_NODE_TOP_BAR, ATTR_HEIGHT, kTopBarHeight),
    Record(ADV_NODE_TOP_BAR, ATTR_BACKGROUND_COLOR, kBand),
    End(ADV_NODE_TOP_BAR),
    Record(ADV_NODE_CLOCK_HOLDER, ATTR_X, kMargin),
    Record(ADV_NODE_CLOCK_HOLDER, ATTR_WIDTH, 220),
    Record(ADV_NODE_CLOCK_HOLDER, ATTR_HEIGHT, kTopBarHeight),
    End(ADV_NODE_CLOCK_HOLDER),
    Record(ADV_NODE_CLOCK, ATTR_Y, 10),
    Record(ADV_NODE_CLOCK, ATTR_WIDTH, 220),
    Record(ADV_NODE_CLOCK, ATTR_HEIGHT, 24),
    Record(ADV_NODE_CLOCK, kFontSize, kTabSize),
    Record(ADV_NODE_CLOCK, ATTR_TEXT_COLOR, kValue),
    Record(ADV_NODE_CLOCK, kForegroundHover, kAccent),
    Record(ADV_NODE_CLOCK, kForegroundFocused, kAccent),
    End(ADV_NODE_CLOCK),
    Record(30730, ATTR_Y, kTopBarHeight - 1),
    Record(30730, ATTR_WIDTH, 1024),
    Record(30730, ATTR_HEIGHT, 1),
    Record(30730, kImage, static_cast<UINT16>(IMG_HEADER_RULE)),
    End(30730),
    Record(ADV_NODE_TOP_BUTTONS, ATTR_X, 1024 - 4 * kBarButtonWidth - kMargin),
    Record(ADV_NODE_TOP_BUTTONS, ATTR_Y, 6),
    Record(ADV_NODE_TOP_BUTTONS, ATTR_WIDTH, 4 * kBarButtonWidth),
    Record(ADV_NODE_TOP_BUTTONS, ATTR_HEIGHT, 32),
    End(ADV_NODE_TOP_BUTTONS),
#define ADV_BAR_BUTTON(id)                                                                               \
  Record(id, ATTR_WIDTH, kBarButtonWidth), Record(id, ATTR_HEIGHT, 32), Record(id, kFontSize, kBarSize), \
      Record(id, ATTR_TEXT_COLOR, kMuted), Record(id, kForegroundNormal, kMuted),                        \
      Record(id, kForegroundFocused, kAccent), Record(id, kForegroundHover, kValue),                     \
      Record(id, kForegroundHoverFocused, kAccent), Record(id, kBackgroundHover, kBandHover),            \
      Record(id, kBackgroundHoverFocused, kBandHover), End(id)
    ADV_BAR_BUTTON(ADV_NODE_LANGUAGE),
    ADV_BAR_BUTTON(ADV_NODE_MY_FAVORITE),
    ADV_BAR_BUTTON(ADV_NODE_AERIO),
    ADV_BAR_BUTTON(ADV_NODE_HOT_KEYS),

    // The setup pages: tab strip, page area, help line.
    Record(ADV_NODE_SETUP_PAGES, ATTR_Y, kSetupPagesY),
    Record(ADV_NODE_SETUP_PAGES, ATTR_WIDTH, 1024),
    Record(ADV_NODE_SETUP_PAGES, ATTR_HEIGHT, kSetupPagesHeight),
    End(ADV_NODE_SETUP_PAGES),
    Record(ADV_NODE_TAB_STRIP, ATTR_X, kTabStripX),
    Record(ADV_NODE_TAB_STRIP, ATTR_WIDTH, kTabStripWidth),
    Record(ADV_NODE_TAB_STRIP, ATTR_HEIGHT, kTabHeight),
    End(ADV_NODE_TAB_STRIP),
    Record(ADV_NODE_PAGE_AREA, ATTR_Y, kPageAreaY),
    Record(ADV_NODE_PAGE_AREA, ATTR_WIDTH, kPageAreaWidth),
    Record(ADV_NODE_PAGE_AREA, ATTR_HEIGHT, kPageAreaHeight),
    Record(ADV_NODE_PAGE_AREA, ATTR_BACKGROUND_COLOR, kGroundRaised),
    End(ADV_NODE_PAGE_AREA),
    Record(ADV_NODE_HELP_ICON, ATTR_X, kHelpX - kIconSize - kGap),
    Record(ADV_NODE_HELP_ICON, ATTR_Y, kHelpY),
    Record(ADV_NODE_HELP_ICON, ATTR_WIDTH, kIconSize),
    Record(ADV_NODE_HELP_ICON, ATTR_HEIGHT, kIconSize),
    Record(ADV_NODE_HELP_ICON, kImage, static_cast<UINT16>(IMG_HEADING_HELP)),
    End(ADV_NODE_HELP_ICON),
    Record(ADV_NODE_HELP, ATTR_X, kHelpX),
    Record(ADV_NODE_HELP, ATTR_Y, kHelpY),
    Record(ADV_NODE_HELP, ATTR_WIDTH, kHelpWidth),
    Record(ADV_NODE_HELP, ATTR_HEIGHT, kHelpHeight),
    Record(ADV_NODE_HELP, kFontSize, kHelpSize),
    Record(ADV_NODE_HELP, ATTR_TEXT_COLOR, kMuted),
    End(ADV_NODE_HELP),

    // Bottom bar.
    Record(ADV_NODE_BOTTOM_BAR, ATTR_Y, kBottomBarY),
    Record(ADV_NODE_BOTTOM_BAR, ATTR_WIDTH, 1024),
    Record(ADV_NODE_BOTTOM_BAR, ATTR_HEIGHT, kBottomBarHeight),
    Record(ADV_NODE_BOTTOM_BAR, ATTR_BACKGROUND_COLOR, kBand),
    End(ADV_NODE_BOTTOM_BAR),
    ADV_BAR_BUTTON(ADV_NODE_LAST_MODIFIED),
    ADV_BAR_BUTTON(ADV_NODE_ORO_MODE),
    ADV_BAR_BUTTON(ADV_NODE_FAQ),
#undef ADV_BAR_BUTTON
    Record(ADV_NODE_BAR_SEPARATOR, ATTR_Y, 10),
    Record(ADV_NODE_BAR_SEPARATOR, ATTR_WIDTH, 1),
    Record(ADV_NODE_BAR_SEPARATOR, ATTR_HEIGHT, 20),
    Record(ADV_NODE_BAR_SEPARATOR, ATTR_BACKGROUND_COLOR, kLine),
    End(ADV_NODE_BAR_SEPARATOR),

    // Hardware-monitor panel: a band on the right, readings two to a line.
    Record(ADV_NODE_MONITOR, ATTR_X, kPanelX),
    Record(ADV_NODE_MONITOR, ATTR_Y, kPanelY),
    Record(ADV_NODE_MONITOR, ATTR_WIDTH, kPanelWidth),
    Record(ADV_NODE_MONITOR, ATTR_HEIGHT, kPanelHeight),
    Record(ADV_NODE_MONITOR, ATTR_BACKGROUND_COLOR, kBand),
    End(ADV_NODE_MONITOR),
    Record(ADV_NODE_MONITOR_INNER, ATTR_X, 1),
    Record(ADV_NODE_MONITOR_INNER, ATTR_Y, 2),
    Record(ADV_NODE_MONITOR_INNER, ATTR_WIDTH, kPanelInnerWidth),
    Record(ADV_NODE_MONITOR_INNER, ATTR_HEIGHT, kPanelInnerHeight),
    End(ADV_NODE_MONITOR_INNER),
    Record(ADV_NODE_MONITOR_HEADING_ROW, ATTR_WIDTH, kPanelRowWidth),
    Record(ADV_NODE_MONITOR_HEADING_ROW, ATTR_HEIGHT, 28),
    End(ADV_NODE_MONITOR_HEADING_ROW),
    Record(ADV_NODE_MONITOR_ICON, ATTR_Y, 1),
    Record(ADV_NODE_MONITOR_ICON, ATTR_WIDTH, kIconSize),
    Record(ADV_NODE_MONITOR_ICON, ATTR_HEIGHT, kIconSize),
    Record(ADV_NODE_MONITOR_ICON, kImage, static_cast<UINT16>(IMG_INFORMATION)),
    End(ADV_NODE_MONITOR_ICON),
    Record(ADV_NODE_MONITOR_TITLE, ATTR_X, kIconSize + kGap),
    Record(ADV_NODE_MONITOR_TITLE, ATTR_WIDTH, kPanelRowWidth - kIconSize - kGap),
    Record(ADV_NODE_MONITOR_TITLE, ATTR_HEIGHT, kPanelHeadingHeight),
    Record(ADV_NODE_MONITOR_TITLE, kFontSize, kHeadingSize),
    Record(ADV_NODE_MONITOR_TITLE, ATTR_TEXT_COLOR, kValue),
    End(ADV_NODE_MONITOR_TITLE),
    Record(ADV_NODE_MONITOR_HEADING, ATTR_WIDTH, kPanelRowWidth),
    Record(ADV_NODE_MONITOR_HEADING, ATTR_HEIGHT, kPanelHeadingHeight),
    Record(ADV_NODE_MONITOR_HEADING, kFontSize, kHeadingSize),
    Record(ADV_NODE_MONITOR_HEADING, ATTR_TEXT_COLOR, kAccent),
    End(ADV_NODE_MONITOR_HEADING),
    Record(ADV_NODE_MONITOR_ITEM_ROW, ATTR_WIDTH, kPanelItemWidth),
    Record(ADV_NODE_MONITOR_ITEM_ROW, ATTR_HEIGHT, kPanelItemHeight),
    End(ADV_NODE_MONITOR_ITEM_ROW),
    Record(ADV_NODE_MONITOR_WIDE_ROW, ATTR_WIDTH, 2 * kPanelItemWidth),
    Record(ADV_NODE_MONITOR_WIDE_ROW, ATTR_HEIGHT, kPanelItemHeight),
    End(ADV_NODE_MONITOR_WIDE_ROW),
    Record(ADV_NODE_MONITOR_LABEL, ATTR_WIDTH, kPanelItemWidth),
    Record(ADV_NODE_MONITOR_LABEL, ATTR_HEIGHT, 18),
    Record(ADV_NODE_MONITOR_LABEL, kFontSize, kSmallSize),
    Record(ADV_NODE_MONITOR_LABEL, ATTR_TEXT_COLOR, kMuted),
    End(ADV_NODE_MONITOR_LABEL),
    Record(ADV_NODE_MONITOR_WIDE_LABEL, ATTR_WIDTH, 2 * kPanelItemWidth),
    Record(ADV_NODE_MONITOR_WIDE_LABEL, ATTR_HEIGHT, 18),
    Record(ADV_NODE_MONITOR_WIDE_LABEL, kFontSize, kSmallSize),
    Record(ADV_NODE_MONITOR_WIDE_LABEL, ATTR_TEXT_COLOR, kMuted),
    End(ADV_NODE_MONITOR_WIDE_LABEL),
    Record(ADV_NODE_MONITOR_VALUE, ATTR_Y, 18),
    Record(ADV_NODE_MONITOR_VALUE, ATTR_WIDTH, kPanelItemWidth),
    Record(ADV_NODE_MONITOR_VALUE, ATTR_HEIGHT, 20),
    Record(ADV_NODE_MONITOR_VALUE, kFontSize, kSmallSize),
    Record(ADV_NODE_MONITOR_VALUE, ATTR_TEXT_COLOR, kValue),
    End(ADV_NODE_MONITOR_VALUE),
    Record(ADV_NODE_MONITOR_WIDE_VALUE, ATTR_Y, 18),
    Record(ADV_NODE_MONITOR_WIDE_VALUE, ATTR_WIDTH, 2 * kPanelItemWidth),
    Record(ADV_NODE_MONITOR_WIDE_VALUE, ATTR_HEIGHT, 20),
    Record(ADV_NODE_MONITOR_WIDE_VALUE, kFontSize, kSmallSize),
    Record(ADV_NODE_MONITOR_WIDE_VALUE, ATTR_TEXT_COLOR, kValue),
    End(ADV_NODE_MONITOR_WIDE_VALUE),
    Record(ADV_NODE_MONITOR_SEPARATOR, ATTR_WIDTH, kPanelRowWidth),
    Record(ADV_NODE_MONITOR_SEPARATOR, ATTR_HEIGHT, 1),
    Record(ADV_NODE_MONITOR_SEPARATOR, ATTR_BACKGROUND_COLOR, kLine),
    End(ADV_NODE_MONITOR_SEPARATOR),
    EndOfTable(),
};

// The menu tabs: muted until focused, the current one in the accent colour.
const STYLE_RECORD kAdvTabStyle[] = {
    Record(ADV_NODE_TAB, ATTR_WIDTH, kTabWidth),
    Record(ADV_NODE_TAB, ATTR_HEIGHT, kTabHeight),
    Record(ADV_NODE_TAB, kFontSize, kTabSize),
    Record(ADV_NODE_TAB, ATTR_TEXT_COLOR, kMuted),
    Record(ADV_NODE_TAB, kForegroundNormal, kMuted),
    Record(ADV_NODE_TAB, kForegroundFocused, kGround),
    Record(ADV_NODE_TAB, kBackgroundFocused, kAccent),
    Record(ADV_NODE_TAB, kForegroundHover, kValue),
    Record(ADV_NODE_TAB, kBackgroundHover, kBandHover),
    Record(ADV_NODE_TAB, kForegroundHoverFocused, kGround),
    Record(ADV_NODE_TAB, kBackgroundHoverFocused, kAccent),
    End(ADV_NODE_TAB),
    EndOfTable(),
};

// The rows of the setup pages: prompt left in grey, value right in white, the focused row on a
// tinted band with its prompt in the accent colour; greyed rows in the disabled grey.
const STYLE_RECORD kAdvPageStyle[] = {
    Record(ADV_NODE_TAB_PAGE, ATTR_WIDTH, kPageAreaWidth),
    Record(ADV_NODE_TAB_PAGE, ATTR_HEIGHT, kPageAreaHeight),
    End(ADV_NODE_TAB_PAGE),
    Record(ADV_NODE_PAGE_BACKGROUND, ATTR_WIDTH, kPageAreaWidth),
    Record(ADV_NODE_PAGE_BACKGROUND, ATTR_HEIGHT, kPageAreaHeight),
    Record(ADV_NODE_PAGE_BACKGROUND, ATTR_BACKGROUND_COLOR, kGroundRaised),
    End(ADV_NODE_PAGE_BACKGROUND),
    Record(ADV_NODE_ROW_LIST, ATTR_X, kRowListInset),
    Record(ADV_NODE_ROW_LIST, ATTR_Y, kGap),
    Record(ADV_NODE_ROW_LIST, ATTR_WIDTH, kRowWidth),
    Record(ADV_NODE_ROW_LIST, ATTR_HEIGHT, kPageAreaHeight - 2 * kGap),
    End(ADV_NODE_ROW_LIST),
#define ADV_ROW_STYLE(id)                                                                                            \
  Record(id, ATTR_WIDTH, kRowWidth), Record(id, ATTR_HEIGHT, kRowHeight), Record(id, kBackgroundFocused, kRowFocus), \
      Record(id, kBackgroundHover, kRowHover), Record(id, kBackgroundHoverFocused, kRowFocus), End(id)
    ADV_ROW_STYLE(ADV_ROW),
    ADV_ROW_STYLE(ADV_ROW_HEADING),
    ADV_ROW_STYLE(ADV_ROW_DATE_TIME),
    ADV_ROW_STYLE(ADV_ROW_SUBMENU),
    ADV_ROW_STYLE(ADV_ROW_BACK_LINK),
#undef ADV_ROW_STYLE
#define ADV_PROMPT_STYLE(id, colour, size)                                                                     \
  Record(id, ATTR_X, kMargin), Record(id, ATTR_WIDTH, kPromptWidth), Record(id, ATTR_HEIGHT, kRowHeight),      \
      Record(id, kFontSize, size), Record(id, ATTR_TEXT_COLOR, colour), Record(id, kForegroundNormal, colour), \
      Record(id, kForegroundFocused, kAccent), Record(id, kForegroundHover, kValue),                           \
      Record(id, kForegroundHoverFocused, kAccent), Record(id, kForegroundDisabled, kDisabled), End(id)
    ADV_PROMPT_STYLE(ADV_PROMPT, kMuted, kRowSize),
    ADV_PROMPT_STYLE(ADV_PROMPT_CHECKBOX, kMuted, kRowSize),
    ADV_PROMPT_STYLE(ADV_PROMPT_ONE_OF, kMuted, kRowSize),
    ADV_PROMPT_STYLE(ADV_PROMPT_TEXT, kMuted, kRowSize),
    ADV_PROMPT_STYLE(ADV_PROMPT_BUTTON, kValue, kRowSize),
    ADV_PROMPT_STYLE(ADV_PROMPT_SUBTITLE, kAccent, kTabSize),
    ADV_PROMPT_STYLE(ADV_PROMPT_SUBTITLE_OPCODE, kAccent, kTabSize),
    ADV_PROMPT_STYLE(ADV_PROMPT_OWN_SUBTITLE, kAccent, kTabSize),
    ADV_PROMPT_STYLE(ADV_PROMPT_OWN_TEXT, kMuted, kRowSize),
    ADV_PROMPT_STYLE(ADV_NODE_BACK_LINK_BUTTON, kValue, kRowSize),
#undef ADV_PROMPT_STYLE
#define ADV_VALUE_STYLE(id)                                                                                  \
  Record(id, ATTR_WIDTH, kValueWidth), Record(id, ATTR_HEIGHT, kRowHeight), Record(id, kFontSize, kRowSize), \
      Record(id, ATTR_TEXT_COLOR, kValue), Record(id, kForegroundNormal, kValue),                            \
      Record(id, kForegroundFocused, kAccent), Record(id, kForegroundDisabled, kDisabled), End(id)
    ADV_VALUE_STYLE(0x10001),
    ADV_VALUE_STYLE(0x10002),
    ADV_VALUE_STYLE(0x10004),
    ADV_VALUE_STYLE(0x10007),
    ADV_VALUE_STYLE(0x1000A),
    ADV_VALUE_STYLE(0x1000C),
    ADV_VALUE_STYLE(0x1000F),
    ADV_VALUE_STYLE(0x10010),
    ADV_VALUE_STYLE(0x10012),
    ADV_VALUE_STYLE(ADV_VALUE_OWN_TEXT),
    ADV_VALUE_STYLE(ADV_NODE_LIVE_VALUE),
    ADV_VALUE_STYLE(ADV_NODE_LIVE_VALUE_WIDE),
    ADV_VALUE_STYLE(ADV_NODE_LIVE_VALUE_TEXT),
#undef ADV_VALUE_STYLE
    Record(ADV_NODE_SEPARATOR_LINE, ATTR_X, kMargin),
    Record(ADV_NODE_SEPARATOR_LINE, ATTR_Y, kRowHeight / 2),
    Record(ADV_NODE_SEPARATOR_LINE, ATTR_WIDTH, kRowWidth - 2 * kMargin),
    Record(ADV_NODE_SEPARATOR_LINE, ATTR_HEIGHT, 1),
    Record(ADV_NODE_SEPARATOR_LINE, ATTR_TEXT_COLOR, kLine),
    End(ADV_NODE_SEPARATOR_LINE),
    Record(ADV_NODE_REF_ARROW, ATTR_X, kRowWidth - kArrowSize - kGap),
    Record(ADV_NODE_REF_ARROW, ATTR_Y, (kRowHeight - kArrowSize) / 2),
    Record(ADV_NODE_REF_ARROW, ATTR_WIDTH, kArrowSize),
    Record(ADV_NODE_REF_ARROW, ATTR_HEIGHT, kArrowSize),
    Record(ADV_NODE_REF_ARROW, kImage, static_cast<UINT16>(IMG_ARROW_RIGHT)),
    End(ADV_NODE_REF_ARROW),
    Record(ADV_NODE_BACK_ARROW, ATTR_Y, (kRowHeight - kArrowSize) / 2),
    Record(ADV_NODE_BACK_ARROW, ATTR_WIDTH, kArrowSize),
    Record(ADV_NODE_BACK_ARROW, ATTR_HEIGHT, kArrowSize),
    Record(ADV_NODE_BACK_ARROW, kImage, static_cast<UINT16>(IMG_ARROW_LEFT)),
    End(ADV_NODE_BACK_ARROW),
    EndOfTable(),
};
