// An option row placed directly on a page as a selectable entry: it takes the keyboard focus
// like any control and reports event 9 when it is activated.
#pragma once

#include "gui/widgets/option_row.h"

class CPageOptionRow : public COptionRow {
 public:
  // The row is as wide as the parent view.
  explicit CPageOptionRow(CViewElement* parent);

  bool OnAction(UINT32 action) override;

 protected:
  ~CPageOptionRow() override = default;
};
