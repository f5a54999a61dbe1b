#include "gui/widgets/page_services.h"

WIDGET_PAGE_SERVICES gWidgetPageServices = {};
UINT8 gEditStepKeyFlags = 0;
