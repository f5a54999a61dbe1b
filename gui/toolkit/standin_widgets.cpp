// Stand-in for the widget layer's class table until the widgets are in the tree: the factory
// makes no widget. Apart from the other stand-ins so that a test with a table of its own links.
#include "gui/toolkit/widget_factory.h"

std::span<const WIDGET_CLASS> WidgetClassTable() { return {}; }
