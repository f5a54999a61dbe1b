// The widget factory: a page node's widget type names the class that shows it. The widget layer
// gives the factory its table of classes when the front end starts; a type the table does not
// list makes nothing.
#pragma once

#include <span>

#include "uefi/base.h"

class CControl;
class CViewElement;
struct PAGE_NODE;

enum WIDGET_TYPE : UINT32 {
  WIDGET_VALUE_TEXT = 1001,
  WIDGET_TEXT_BUTTON = 1002,
  WIDGET_TWO_WAY_TOGGLE = 1003,
  WIDGET_OPTION_LIST = 1004,
  WIDGET_IMAGE = 1005,
  WIDGET_EDIT_BOX = 1006,
  WIDGET_VIEW = 1007,  // a bare, parentless, screen-sized view
  WIDGET_DROP_DOWN = 1008,
  WIDGET_VALUE_SCALE = 1009,
  WIDGET_DATE_EDITOR = 1010,
  WIDGET_TIME_EDITOR = 1011,
  WIDGET_LEVEL_BAR = 1012,
  WIDGET_PAGE_OPTION_ROW = 1013,
  WIDGET_MULTI_LINE_EDITOR = 1014,
  WIDGET_CLOCK_DISPLAY = 1015,
  WIDGET_FAN_PROFILE_PREVIEW = 1016,
  WIDGET_IMAGE_WITH_TEXT = 1017,
  WIDGET_LINE = 1018,
  WIDGET_ANIMATED_IMAGE = 1019,
  WIDGET_ANIMATED_SWITCH = 1020,
  WIDGET_IMAGE_BUTTON = 1021,
  WIDGET_VALUE_ITEM = 1022,
  WIDGET_PAGE_CONTAINER = 2001,
  WIDGET_VERTICAL_LIST = 2002,
  WIDGET_HORIZONTAL_LIST = 2003,
  WIDGET_FREE_PLACEMENT = 2004,
  WIDGET_ANIMATED_STACK = 2005,
  WIDGET_FLOW = 2006,
  WIDGET_ORDERED_SCROLL = 2007,
  WIDGET_TREE_NODE = 2008,
  WIDGET_FAN_CURVE_CHART = 2009,
  WIDGET_SLIDING_PAGE = 2010,
  WIDGET_SETUP_PAGE = 2011,
};

// Builds a widget inside the parent view and returns it with its two references (its maker's
// and its view's); the factory drops the maker's.
using WIDGET_CONSTRUCTOR = CControl* (*)(CViewElement* parent);

struct WIDGET_CLASS {
  UINT32 Type;  // WIDGET_TYPE
  WIDGET_CONSTRUCTOR Construct;
};

// The classes the factory builds from now on; the table must outlive its use. The front-end
// start hands it the widget layer's table: WidgetFactorySetClasses(WidgetClassTable()).
void WidgetFactorySetClasses(std::span<const WIDGET_CLASS> classes);
// The widget layer's table of every class it has, one entry per widget type; the widget layer
// defines it (a static array of WIDGET_CLASS), so the toolkit never names a widget class.
std::span<const WIDGET_CLASS> WidgetClassTable();

// The new widget of the node's type inside the parent view, kept alive by that view alone; null
// for an unknown type. A WIDGET_VIEW node gets its bare view through PageNodeCreateWidgets.
CControl* WidgetFactoryCreate(const PAGE_NODE* node, CViewElement* parent);
