#include "gui/toolkit/widget_factory.h"

#include "gui/toolkit/control.h"
#include "gui/toolkit/page_node.h"

namespace {
std::span<const WIDGET_CLASS> gWidgetClasses;
}  // namespace

void WidgetFactorySetClasses(std::span<const WIDGET_CLASS> classes) { gWidgetClasses = classes; }

CControl* WidgetFactoryCreate(const PAGE_NODE* node, CViewElement* parent) {
  if (node == nullptr) return nullptr;
  for (const WIDGET_CLASS& widgetClass : gWidgetClasses) {
    if (widgetClass.Type != node->WidgetType || widgetClass.Construct == nullptr) continue;
    CControl* widget = widgetClass.Construct(parent);
    if (widget == nullptr) return nullptr;
    // The parent view's reference alone keeps the widget.
    widget->Release();
    return widget;
  }
  return nullptr;
}
