// Stands in for the render manager's dirty-object list until it is in the tree; the real
// header replaces this one at merge. Its flush runs the listeners flagged since the last one.
#pragma once

class CDirtyObjectList {
 public:
  void Flush() {}
};

inline CDirtyObjectList& GetDirtyObjectList() {
  static CDirtyObjectList list;
  return list;
}
