// The control base of every widget: a state (normal, disabled, hidden), hover and focus with a
// colour per state, the binding to a page node (data, value, descriptor, callback), the style
// attributes of the node, images, focus-list registration, the key being dispatched and an
// animation that scrolls content into view. Controls tell their ancestors what happens to them
// with the notifications below.
#pragma once

#include <span>

#include "gui/toolkit/style_table.h"
#include "gui/toolkit/ui_element.h"
#include "uefi/platform/key_code_input.h"

// Notifications that controls send up the view tree (CViewElement::Notify reaches the owner's
// OnNotify).
enum NOTIFY_CODE : UINT32 {
  NOTIFY_REORDER = 3,
  NOTIFY_MOVE_LEFT = 36870,
  NOTIFY_MOVE_RIGHT = 36871,
  NOTIFY_MOVE_UP = 36872,
  NOTIFY_MOVE_DOWN = 36873,
  NOTIFY_REVEAL_FOCUSED = 36876,
  NOTIFY_MOVE_NEXT = 36877,
  NOTIFY_COLLAPSE = 36878,
  NOTIFY_EXPAND = 36879,
  NOTIFY_PAGE_UP = 36880,
  NOTIFY_PAGE_DOWN = 36881,
  NOTIFY_HOME = 36882,
  NOTIFY_END = 36883,
  NOTIFY_FOCUS_GAINED = 65537,
  NOTIFY_FOCUS_LOST = 65538,
  NOTIFY_POINTER_ENTER = 65539,
  NOTIFY_POINTER_LEAVE = 65540,
};

enum CONTROL_STATE : INT32 {
  CONTROL_NORMAL = 0,
  CONTROL_DISABLED = 1,
  CONTROL_HIDDEN = 2,
};

// The attribute ids that the control base reads; the widget classes read the others.
enum CONTROL_ATTRIBUTE : UINT32 {
  ATTR_X = 301,
  ATTR_Y = 302,
  ATTR_WIDTH = 303,
  ATTR_HEIGHT = 304,
  ATTR_TEXT_COLOR = 305,
  ATTR_BACKGROUND_COLOR = 306,
  ATTR_AUX_PAYLOAD_A = 308,
  ATTR_AUX_PAYLOAD_B = 309,   // the font key
  ATTR_WIDGET_VALUE_J = 310,  // the font size
  ATTR_WIDGET_VALUE_K = 312,
  ATTR_IMAGE_NORMAL = 313,
  ATTR_WIDGET_COLOR_A = 314,
  ATTR_WIDGET_COLOR_D = 317,
  ATTR_ALIGN_OFFSET_X = 322,
  ATTR_ALIGN_OFFSET_Y = 323,
  ATTR_IMAGE_FOCUSED = 324,
  ATTR_IMAGE_HOVER = 326,
  ATTR_IMAGE_HOVER_FOCUSED = 327,
  ATTR_ALPHA = 329,
  ATTR_AUTO_HEIGHT = 330,
  ATTR_AUTO_WIDTH = 331,
  ATTR_AUTO_SIZE = 332,
  ATTR_FOCUSABLE = 335,
  ATTR_WIDGET_COLOR_E = 336,
  ATTR_WIDGET_COLOR_G = 337,
  ATTR_WIDGET_COLOR_H = 338,
  ATTR_WIDGET_COLOR_F = 339,
  ATTR_WIDGET_VALUE_L = 340,
  ATTR_WIDGET_VALUE_S = 347,
  ATTR_SELECTION_ENABLED = 366,
  ATTR_IMAGE_GUID_0 = 367,
  ATTR_IMAGE_GUID_1 = 368,
  ATTR_IMAGE_GUID_3 = 370,
  ATTR_IMAGE_GUID_4 = 371,
  ATTR_IMAGE_ID_0 = 372,
  ATTR_IMAGE_ID_1 = 373,
  ATTR_IMAGE_ID_3 = 375,
  ATTR_IMAGE_ID_4 = 376,
  ATTR_ICON_GUID_FIRST = 377,
  ATTR_ICON_GUID_LAST = 381,
  ATTR_ICON_ID_FIRST = 382,
  ATTR_ICON_ID_LAST = 386,
  ATTR_FILL = 393,
  ATTR_FRAME = 394,
  ATTR_SHADOW = 395,
  ATTR_PASS_KEYS_TO_NEXT = 409,
  ATTR_STATE_FOREGROUND_FIRST = 1000,  // normal, focused, disabled, hover, hover while focused
  ATTR_STATE_BACKGROUND_FIRST = 1005,
  ATTR_WIDGET_VALUE_I = 1024,
};

// The record a widget hands its callback; its first field is the event code.
struct WIDGET_EVENT {
  UINT32 Code;
};
using WIDGET_CALLBACK = void (*)(void* bindingData, WIDGET_EVENT* event, void* parameter);

// Binding data of a control that is bound to nothing.
inline void* NoBindingData() { return reinterpret_cast<void*>(~UINTN{0}); }

// The image-resource file of the front end's own artwork.
constexpr EFI_GUID kUiImageResourceGuid = {
    0xCC5840D2, 0xD8EA, 0x459E, {0xBA, 0xF4, 0x34, 0x9A, 0xC7, 0x10, 0xEB, 0xBE}};
constexpr UINT16 kCursorImageNormal = 2560;
constexpr UINT16 kCursorImageActive = 2561;  // over an item that reacts to a click

constexpr UINT32 kControlImageReferences = 10;
constexpr UINT32 kControlStateColors = 5;
constexpr UINT32 kControlScrollMs = 100;

enum SCROLL_EDGE : UINT32 { SCROLL_EDGE_LEADING = 1, SCROLL_EDGE_TRAILING = 2 };
enum SCROLL_AXIS : UINT32 { SCROLL_VERTICAL = 0, SCROLL_HORIZONTAL = 1 };

class CControl : public CUiElement, public CAnimationTarget {
 public:
  explicit CControl(CViewElement* parent);

  void OnPointerEnter(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) override;
  void OnPointerLeave(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) override;
  // Navigation actions become notifications for the ancestors and are consumed.
  bool OnAction(UINT32 action) override;
  void OnFocusGained() override;
  void OnFocusLost() override;
  // Passes the reveal and focus notifications on to the ancestors; drops the rest.
  void OnNotify(UINT32 code) override;
  void OnSelectedChanged() override;

  virtual void Activate() {}
  // Frees the payloads of the previous list and applies the base attributes of this one, in
  // order; widget classes call this first and then read their own ids.
  virtual void ApplyAttributes(const ATTRIBUTE_RECORD* list);
  virtual void SetBindingData(void* data) { bindingData_ = data; }
  virtual void* GetBindingData() const { return bindingData_; }
  virtual void SetValueType(UINT32 type) { valueType_ = type; }
  virtual void SetValueKind(UINT32 kind) { valueKind_ = kind; }
  virtual void SetCallback(WIDGET_CALLBACK callback) { callback_ = callback; }
  // Takes the pool block (length bytes) and frees the one bound before.
  virtual void Bind(void* value, UINTN length);
  virtual void SetState(INT32 state);
  virtual INT32 GetState() const { return state_; }
  // Takes the descriptor and frees the previous one by the value kind.
  virtual void SetValueDescriptor(void* descriptor);
  virtual void SetFocusable(bool focusable);
  // A focusable view joins the focus order, enabled while the state is normal.
  virtual void UpdateFocusRegistration();
  // The view that child controls go into; containers return their client view.
  virtual CViewElement* GetClientContainer() { return nullptr; }
  virtual CHAR16 GetKeyChar() const;
  virtual UINT16 GetKeyScanCode() const;
  virtual void NavigateFocus(UINT32 kind, CViewElement** out);
  virtual void ReorderFocusRun(std::span<CViewElement* const> views);
  virtual void InsertFocusRun(CViewElement* anchor, std::span<CViewElement* const> views);
  virtual void RemoveFocusRun(CViewElement* anchor, std::span<CViewElement* const> views);
  // The key being dispatched; with keyCodeOnly, only when it came with a valid shift state.
  virtual const KEY_RECORD* GetKeyData(bool keyCodeOnly) const;
  // Picks the frame and fill colours of the state, hover and focus.
  virtual void UpdateVisualState();

  // Calls the binding callback. The control and its view stay alive until the call returns,
  // even when the callback rebuilds the page and so removes them from the tree.
  void InvokeCallback(WIDGET_EVENT* event, void* parameter);

  // Image slots set by widget code: with an id, the GUID goes into image reference 0 (1, 3);
  // with id 0 the payload replaces that of attribute 313 (324, 326). The view is not changed.
  void SetImage1(UINT16 length, const void* payload, UINT16 id) {
    SetImageSlot(0, kImagePayloadNormal, length, payload, id);
  }
  void SetImage2(UINT16 length, const void* payload, UINT16 id) {
    SetImageSlot(1, kImagePayloadFocused, length, payload, id);
  }
  void SetImage3(UINT16 length, const void* payload, UINT16 id) {
    SetImageSlot(3, kImagePayloadHover, length, payload, id);
  }
  void SetAuxText(UINT16 length, const void* payload);
  void FreeAttributePayloads();

  // Moves content so that the child shows inside the viewport, margin pixels in from the
  // leading or trailing edge of the axis: animated, or at once (vertical only).
  void ScrollChildIntoViewAnimated(CViewElement* content, CViewElement* child, CViewElement* viewport, INT32 margin,
                                   UINT32 axis, UINT32 edge);
  void ScrollChildIntoViewNow(CViewElement* content, CViewElement* child, CViewElement* viewport, INT32 margin,
                              UINT32 edge);
  // Puts a scroll that is still moving on its end point at once: a key that follows sooner than
  // the animation ends must judge the positions the content is going to.
  void FinishScrollIntoView();

  struct IMAGE_REFERENCE {
    UINT16 Id;
    EFI_GUID* Guid;  // a buffer of kImageGuidBufferBytes
  };
  static constexpr UINTN kImageGuidBufferBytes = 64;

  bool GetHover() const { return hover_; }
  bool GetFocused() const { return focused_; }
  bool GetSelected() const { return selected_; }
  UINT32 GetValueType() const { return valueType_; }
  UINT32 GetValueKind() const { return valueKind_; }
  WIDGET_CALLBACK GetCallback() const { return callback_; }
  void* GetBoundValue() const { return boundValue_; }
  UINTN GetBoundLength() const { return boundLength_; }
  void* GetValueDescriptor() const { return valueDescriptor_; }
  const ATTRIBUTE_RECORD* GetAttributeList() const { return attributeList_; }
  const IMAGE_REFERENCE& ImageReference(UINT32 index) const { return imageReferences_[index]; }
  // The payload of an image attribute (313, 324, 326, 327) or of 308, 309; null when none.
  const void* AttributePayload(UINT32 attributeId) const;
  CViewElement* GetNotifiedAncestor() const { return notifiedAncestor_; }

  // Widget fields: the meaning belongs to the widget classes.
  UINT32 TextColor = 0xFF404040;
  UINT32 WidgetColorA = 0, WidgetColorB = 0, WidgetColorC = 0, WidgetColorD = 0;
  UINT32 BackgroundColor = 0;
  UINT32 WidgetColorE = 0, WidgetColorF = 0, WidgetColorG = 0, WidgetColorH = 0;
  UINT32 StateForeground[kControlStateColors] = {0xFFFFFFFF, 0xFF1CECFE, 0, 0xFF1CECFE, 0};
  UINT32 StateBackground[kControlStateColors] = {0x33FFFFFF, 0x33FFFFFF, 0x0CFFFFFF, 0x33FFFFFF, 0};
  UINT32 WidgetValueI = 0;
  UINT32 WidgetValueJ = 0;
  UINT32 WidgetValueK = 0;
  INT32 WidgetValues[8] = {-1, 0, 0, 0, 0, 0, 0, 0};  // attributes 340 to 347
  UINT8 WidgetFlags[4] = {};
  void* WidgetPointers[5] = {};

 protected:
  ~CControl() override;
  // The focus look without the focus: rows inside a list show which one the list's keys move,
  // while the list itself holds the focus.
  void SetFocusedFlag(bool focused) { focused_ = focused; }

 private:
  enum IMAGE_PAYLOAD : UINT32 {
    kImagePayloadNormal,        // 313
    kImagePayloadFocused,       // 324
    kImagePayloadHover,         // 326
    kImagePayloadHoverFocused,  // 327
    kImagePayloadCount,
  };
  // Which colour pair of the state tables the control shows.
  enum STATE_COLOR : UINT32 { kColorNormal, kColorFocused, kColorDisabled, kColorHover, kColorHoverFocused };

  void OnAnimationStep(UINT32 id, double progress) override;
  void NotifyAncestorsOf(UINT32 code);
  bool ReactsToClicks() const;
  void SetCursorImage(UINT16 id);
  void ApplyAttribute(const ATTRIBUTE_RECORD& attribute);
  void ApplyImageAttribute(const ATTRIBUTE_RECORD& attribute);
  void SetImageSlot(UINT32 reference, UINT32 payload, UINT16 length, const void* data, UINT16 id);
  void StorePayload(void** slot, const void* data, UINTN length);
  void ShowImageReference(UINT32 index);

  INT32 state_ = CONTROL_NORMAL;
  bool hover_ = false;
  bool focused_ = false;
  bool selected_ = false;
  void* bindingData_ = nullptr;
  UINT32 valueType_ = 0;
  UINT32 boundType_ = 0;  // the value type when the bound value was bound
  UINT32 valueKind_ = 0;
  WIDGET_CALLBACK callback_ = nullptr;
  void* boundValue_ = nullptr;
  UINTN boundLength_ = 0;
  void* valueDescriptor_ = nullptr;
  UINT32 descriptorKind_ = 0;  // the kind the descriptor was given with, which frees it
  const ATTRIBUTE_RECORD* attributeList_ = nullptr;
  void* imagePayloads_[kImagePayloadCount] = {};
  IMAGE_REFERENCE imageReferences_[kControlImageReferences] = {};
  void* auxPayloadA_ = nullptr;
  void* auxPayloadB_ = nullptr;
  CViewElement* notifiedAncestor_ = nullptr;  // not counted: compare it, never use it
  CAnimation animation_;
  INT32 motionStartX_ = 0, motionStartY_ = 0, motionEndX_ = 0, motionEndY_ = 0;
  Ref<CViewElement> movedView_;  // held while it may still be moving
};
