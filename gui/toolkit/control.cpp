#include "gui/toolkit/control.h"

#include <algorithm>
#include <cstring>

#include "core/support/pool.h"
#include "gui/toolkit/bound_value.h"
#include "gui/toolkit/input_manager.h"
#include "gui/toolkit/render_manager.h"
#include "gui/toolkit/time_base.h"
#include "gui/toolkit/view_element.h"

namespace {

// A bare control draws nothing of the element's box until its attributes ask for it.
constexpr INT32 kControlFrameInset = 3;

struct ACTION_NOTIFICATION {
  UINT32 Action;
  UINT32 Code;
};
// The navigation actions that a control turns into notifications for its ancestors.
constexpr ACTION_NOTIFICATION kNavigationActions[] = {
    {1, NOTIFY_MOVE_LEFT}, {2, NOTIFY_MOVE_RIGHT}, {3, NOTIFY_MOVE_UP}, {4, NOTIFY_MOVE_DOWN}, {5, NOTIFY_PAGE_UP},
    {6, NOTIFY_PAGE_DOWN}, {7, NOTIFY_MOVE_NEXT},  {18, NOTIFY_HOME},   {19, NOTIFY_END},
};

// Image references by attribute: the GUID and id attributes of references 0, 1, 3 and 4.
struct IMAGE_ATTRIBUTE {
  UINT32 GuidId;
  UINT32 IdId;
  UINT32 Reference;
};
constexpr IMAGE_ATTRIBUTE kShownImageAttributes[] = {
    {ATTR_IMAGE_GUID_0, ATTR_IMAGE_ID_0, 0},
    {ATTR_IMAGE_GUID_1, ATTR_IMAGE_ID_1, 1},
    {ATTR_IMAGE_GUID_3, ATTR_IMAGE_ID_3, 3},
    {ATTR_IMAGE_GUID_4, ATTR_IMAGE_ID_4, 4},
};
constexpr UINT32 kFirstIconReference = 5;

INT32 Truncate(double value) { return static_cast<INT32>(value); }

}  // namespace

CControl::CControl(CViewElement* parent) : CUiElement(parent) {
  CViewElement* view = GetView();
  view->SetHitTestable(true);
  view->SetAuxFlag3(false);
  view->SetAuxFlag2(false);
  view->SetAutoSizePadding(false);
  SetClientInsets(0, 0);
  FillColor = 0;
  FrameColor = 0;
  CornerRadius = 0;
  FrameInset = kControlFrameInset;

  for (IMAGE_REFERENCE& reference : imageReferences_) {
    reference.Guid = static_cast<EFI_GUID*>(PoolAllocZeroed(kImageGuidBufferBytes));
    if (reference.Guid != nullptr) *reference.Guid = kUiImageResourceGuid;
  }
  animation_.SetDuration(kControlScrollMs);
  animation_.SetEasing(EaseCubic);
  animation_.SetTarget(this);
}

CControl::~CControl() {
  FreeBoundValue(boundValue_, boundType_);
  boundValue_ = nullptr;
  FreeValueDescriptor(valueDescriptor_, descriptorKind_);
  valueDescriptor_ = nullptr;
  FreeAttributePayloads();
  for (IMAGE_REFERENCE& reference : imageReferences_) FreePoolAndClear(&reference.Guid);
  animation_.Stop();
}

// Pointer and focus -----------------------------------------------------------------------------

void CControl::OnPointerEnter(INT32, INT32, UINT32, CViewElement*) {
  if (hover_) return;
  hover_ = true;
  NotifyAncestorsOf(NOTIFY_POINTER_ENTER);
  if (ReactsToClicks()) SetCursorImage(kCursorImageActive);
}

void CControl::OnPointerLeave(INT32, INT32, UINT32, CViewElement*) {
  hover_ = false;
  NotifyAncestorsOf(NOTIFY_POINTER_LEAVE);
  if (ReactsToClicks()) SetCursorImage(kCursorImageNormal);
}

bool CControl::OnAction(UINT32 action) {
  for (const ACTION_NOTIFICATION& entry : kNavigationActions) {
    if (entry.Action != action) continue;
    NotifyAncestorsOf(entry.Code);
    return true;
  }
  return false;
}

void CControl::OnFocusGained() {
  focused_ = true;
  gFocusedView = GetView();
  NotifyAncestorsOf(NOTIFY_FOCUS_GAINED);
}

void CControl::OnFocusLost() {
  focused_ = false;
  NotifyAncestorsOf(NOTIFY_FOCUS_LOST);
}

void CControl::OnNotify(UINT32 code) {
  if (code == NOTIFY_REVEAL_FOCUSED || code == NOTIFY_FOCUS_GAINED || code == NOTIFY_FOCUS_LOST)
    NotifyAncestorsOf(code);
}

void CControl::OnSelectedChanged() {
  CViewElement* view = GetView();
  if (view != nullptr) selected_ = view->GetSelected();
}

void CControl::NotifyAncestorsOf(UINT32 code) {
  CViewElement* view = GetView();
  if (view == nullptr) return;
  for (CViewElement* ancestor = view->GetParent(); ancestor != nullptr; ancestor = ancestor->GetParent()) {
    if (ancestor->GetOwner() == nullptr) continue;
    notifiedAncestor_ = ancestor;
    ancestor->Notify(code);
    return;
  }
}

bool CControl::ReactsToClicks() const {
  const CViewElement* view = GetView();
  return callback_ != nullptr && bindingData_ != nullptr && bindingData_ != NoBindingData() && view != nullptr &&
         view->GetFocusable();
}

void CControl::SetCursorImage(UINT16 id) {
  CViewElement* cursor = GetRenderManager().GetCursorView();
  if (cursor != nullptr) cursor->SetImageFromCache(&kUiImageResourceGuid, id);
}

// Binding -----------------------------------------------------------------------------------------

void CControl::Bind(void* value, UINTN length) {
  // Freed by the type it was bound with, so that a password is wiped whatever the type is now.
  if (value != boundValue_) FreeBoundValue(boundValue_, boundType_);
  boundValue_ = value;
  boundType_ = valueType_;
  boundLength_ = length;
}

void CControl::SetValueDescriptor(void* descriptor) {
  if (descriptor != valueDescriptor_) FreeValueDescriptor(valueDescriptor_, descriptorKind_);
  valueDescriptor_ = descriptor;
  descriptorKind_ = valueKind_;
}

void CControl::SetState(INT32 state) {
  state_ = state;
  CViewElement* view = GetView();
  view->SetVisible(state != CONTROL_HIDDEN);
  view->SetEnabled(state == CONTROL_NORMAL);
}

void CControl::SetFocusable(bool focusable) { GetView()->SetFocusable(focusable); }

void CControl::UpdateFocusRegistration() {
  CViewElement* view = GetView();
  if (view != nullptr && view->GetFocusable()) GetInputManager().RegisterFocusable(view, state_ == CONTROL_NORMAL);
}

void CControl::InvokeCallback(WIDGET_EVENT* event, void* parameter) {
  if (callback_ == nullptr) return;
  // Declared in this order so that the view goes first: its death releases the object, which
  // the second reference still holds until the end of this call.
  Ref<CUiObject> self(this);
  Ref<CViewElement> view(GetView());
  callback_(bindingData_, event, parameter);
}

// Keys and focus order ------------------------------------------------------------------------

CHAR16 CControl::GetKeyChar() const { return GetInputManager().CurrentKey().UnicodeChar; }
UINT16 CControl::GetKeyScanCode() const { return GetInputManager().CurrentKey().ScanCode; }

const KEY_RECORD* CControl::GetKeyData(bool keyCodeOnly) const {
  if (keyCodeOnly && !GetInputManager().KeyCodeInputInUse()) return nullptr;
  return &GetInputManager().CurrentKey();
}

void CControl::NavigateFocus(UINT32 kind, CViewElement** out) { GetInputManager().NavigateFocus(kind, out); }
void CControl::ReorderFocusRun(std::span<CViewElement* const> views) { GetInputManager().ReorderFocusRun(views); }
void CControl::InsertFocusRun(CViewElement* anchor, std::span<CViewElement* const> views) {
  GetInputManager().InsertFocusRun(anchor, views);
}
void CControl::RemoveFocusRun(CViewElement* anchor, std::span<CViewElement* const> views) {
  GetInputManager().RemoveFocusRun(anchor, views);
}

// Looks ---------------------------------------------------------------------------------------------

void CControl::UpdateVisualState() {
  STATE_COLOR chosen = kColorNormal;
  if (state_ == CONTROL_DISABLED)
    chosen = kColorDisabled;
  else if (hover_ && focused_)
    chosen = kColorHoverFocused;
  else if (hover_)
    chosen = kColorHover;
  else if (focused_)
    chosen = kColorFocused;

  // A state colour of 0 means the widget gave none: the colour shown stays.
  bool changed = false;
  const UINT32 foreground = StateForeground[chosen];
  if (foreground != 0 && foreground != FrameColor) {
    FrameColor = foreground;
    changed = true;
  }
  const UINT32 background = StateBackground[chosen];
  if (background != 0 && background != FillColor) {
    FillColor = background;
    changed = true;
  }
  if (changed) GetView()->Invalidate();
}

// Attributes ------------------------------------------------------------------------------------

void CControl::ApplyAttributes(const ATTRIBUTE_RECORD* list) {
  FreeAttributePayloads();
  attributeList_ = list;
  for (const ATTRIBUTE_RECORD* attribute = list; attribute != nullptr; attribute = attribute->Next) {
    ApplyAttribute(*attribute);
  }
}

void CControl::ApplyAttribute(const ATTRIBUTE_RECORD& attribute) {
  CViewElement* view = GetView();
  CViewElement* client = GetClientView();
  const auto word = attribute.ValueAs<UINT32>();
  const bool flag = attribute.ValueAs<UINT8>() != 0;
  const UINT32 id = attribute.Id;
  switch (id) {
    case ATTR_X: view->SetX(static_cast<INT32>(word)); return;
    case ATTR_Y: view->SetY(static_cast<INT32>(word)); return;
    case ATTR_WIDTH: view->SetWidth(static_cast<INT32>(word)); return;
    case ATTR_HEIGHT: view->SetHeight(static_cast<INT32>(word)); return;
    case ATTR_TEXT_COLOR:
      TextColor = word;
      view->SetForegroundColor(word);
      return;
    case ATTR_BACKGROUND_COLOR:
      BackgroundColor = word;
      view->SetBackgroundColor(word);
      return;
    case ATTR_AUX_PAYLOAD_A: StorePayload(&auxPayloadA_, attribute.Value(), attribute.Length); return;
    case ATTR_AUX_PAYLOAD_B: StorePayload(&auxPayloadB_, attribute.Value(), attribute.Length); return;
    case ATTR_WIDGET_VALUE_J: WidgetValueJ = word; return;
    case ATTR_WIDGET_VALUE_K: WidgetValueK = word; return;
    case ATTR_WIDGET_COLOR_A: WidgetColorA = word; return;
    case ATTR_WIDGET_COLOR_A + 1: WidgetColorB = word; return;
    case ATTR_WIDGET_COLOR_A + 2: WidgetColorC = word; return;
    case ATTR_WIDGET_COLOR_D: WidgetColorD = word; return;
    case ATTR_WIDGET_COLOR_E: WidgetColorE = word; return;
    case ATTR_WIDGET_COLOR_G: WidgetColorG = word; return;
    case ATTR_WIDGET_COLOR_H: WidgetColorH = word; return;
    case ATTR_WIDGET_COLOR_F: WidgetColorF = word; return;
    case ATTR_ALIGN_OFFSET_X:
      view->SetAlignOffsetX(static_cast<INT32>(word));
      client->SetAlignOffsetX(static_cast<INT32>(word));
      client->SetX(static_cast<INT32>(word));
      return;
    case ATTR_ALIGN_OFFSET_Y:
      view->SetAlignOffsetY(static_cast<INT32>(word));
      client->SetAlignOffsetY(static_cast<INT32>(word));
      client->SetY(static_cast<INT32>(word));
      return;
    case ATTR_ALPHA: view->SetAlpha(attribute.ValueAs<UINT8>()); return;
    case ATTR_AUTO_HEIGHT: view->SetAutoHeight(flag); return;
    case ATTR_AUTO_WIDTH: view->SetAutoWidth(flag); return;
    case ATTR_AUTO_SIZE: view->SetAutoSize(flag); return;
    case ATTR_FOCUSABLE: view->SetFocusable(flag); return;
    case ATTR_SELECTION_ENABLED: view->SetSelectionEnabled(flag); return;
    case ATTR_FILL: view->SetAuxFlag3(flag); return;
    case ATTR_FRAME: view->SetAuxFlag2(flag); return;
    case ATTR_SHADOW: view->SetAutoSizePadding(flag); return;
    case ATTR_PASS_KEYS_TO_NEXT: view->SetPassKeysToNext(flag); return;
    case ATTR_WIDGET_VALUE_I: WidgetValueI = word; return;
    default: break;
  }
  if (id >= ATTR_WIDGET_VALUE_L && id <= ATTR_WIDGET_VALUE_S) {
    WidgetValues[id - ATTR_WIDGET_VALUE_L] = static_cast<INT32>(word);
  } else if (id >= ATTR_STATE_FOREGROUND_FIRST && id < ATTR_STATE_FOREGROUND_FIRST + kControlStateColors) {
    StateForeground[id - ATTR_STATE_FOREGROUND_FIRST] = word;
  } else if (id >= ATTR_STATE_BACKGROUND_FIRST && id < ATTR_STATE_BACKGROUND_FIRST + kControlStateColors) {
    StateBackground[id - ATTR_STATE_BACKGROUND_FIRST] = word;
  } else {
    ApplyImageAttribute(attribute);
  }
}

void CControl::ApplyImageAttribute(const ATTRIBUTE_RECORD& attribute) {
  const UINT32 id = attribute.Id;
  const UINT32 payloadSlots[][2] = {{ATTR_IMAGE_NORMAL, kImagePayloadNormal},
                                    {ATTR_IMAGE_FOCUSED, kImagePayloadFocused},
                                    {ATTR_IMAGE_HOVER, kImagePayloadHover},
                                    {ATTR_IMAGE_HOVER_FOCUSED, kImagePayloadHoverFocused}};
  for (const auto& [attributeId, slot] : payloadSlots) {
    if (id != attributeId) continue;
    StorePayload(&imagePayloads_[slot], attribute.Value(), attribute.Length);
    // The payload names a firmware-volume image file by its GUID.
    if (imagePayloads_[slot] != nullptr)
      GetView()->SetImageFromCache(static_cast<const EFI_GUID*>(imagePayloads_[slot]), 0);
    return;
  }
  for (const IMAGE_ATTRIBUTE& entry : kShownImageAttributes) {
    IMAGE_REFERENCE& reference = imageReferences_[entry.Reference];
    if (id == entry.GuidId && reference.Guid != nullptr) {
      std::memcpy(reference.Guid, attribute.Value(), std::min<UINTN>(attribute.Length, kImageGuidBufferBytes));
      ShowImageReference(entry.Reference);
      return;
    }
    if (id == entry.IdId) {
      reference.Id = attribute.ValueAs<UINT16>();
      ShowImageReference(entry.Reference);
      return;
    }
  }
  if (id >= ATTR_ICON_GUID_FIRST && id <= ATTR_ICON_GUID_LAST) {
    IMAGE_REFERENCE& reference = imageReferences_[kFirstIconReference + id - ATTR_ICON_GUID_FIRST];
    if (reference.Guid != nullptr)
      std::memcpy(reference.Guid, attribute.Value(), std::min<UINTN>(attribute.Length, kImageGuidBufferBytes));
  } else if (id >= ATTR_ICON_ID_FIRST && id <= ATTR_ICON_ID_LAST) {
    imageReferences_[kFirstIconReference + id - ATTR_ICON_ID_FIRST].Id = attribute.ValueAs<UINT16>();
  }
}

void CControl::ShowImageReference(UINT32 index) {
  const IMAGE_REFERENCE& reference = imageReferences_[index];
  if (reference.Id != 0 && reference.Guid != nullptr) GetView()->SetImageFromCache(reference.Guid, reference.Id);
}

// A zeroed copy, long enough to be read as a GUID and terminated as a text.
void CControl::StorePayload(void** slot, const void* data, UINTN length) {
  FreePoolAndClear(slot);
  auto* copy = static_cast<UINT8*>(PoolAllocZeroed(std::max<UINTN>(length, sizeof(EFI_GUID)) + sizeof(CHAR16)));
  if (copy == nullptr) return;
  if (data != nullptr) std::memcpy(copy, data, length);
  *slot = copy;
}

void CControl::SetImageSlot(UINT32 reference, UINT32 payload, UINT16 length, const void* data, UINT16 id) {
  if (id == 0) {
    StorePayload(&imagePayloads_[payload], data, length);
    return;
  }
  IMAGE_REFERENCE& slot = imageReferences_[reference];
  if (slot.Guid != nullptr && data != nullptr)
    std::memcpy(slot.Guid, data, std::min<UINTN>(length, kImageGuidBufferBytes));
  slot.Id = id;
}

void CControl::SetAuxText(UINT16 length, const void* payload) { StorePayload(&auxPayloadB_, payload, length); }

void CControl::FreeAttributePayloads() {
  FreePoolAndClear(&auxPayloadA_);
  FreePoolAndClear(&auxPayloadB_);
  for (void*& payload : imagePayloads_) FreePoolAndClear(&payload);
}

const void* CControl::AttributePayload(UINT32 attributeId) const {
  switch (attributeId) {
    case ATTR_AUX_PAYLOAD_A: return auxPayloadA_;
    case ATTR_AUX_PAYLOAD_B: return auxPayloadB_;
    case ATTR_IMAGE_NORMAL: return imagePayloads_[kImagePayloadNormal];
    case ATTR_IMAGE_FOCUSED: return imagePayloads_[kImagePayloadFocused];
    case ATTR_IMAGE_HOVER: return imagePayloads_[kImagePayloadHover];
    case ATTR_IMAGE_HOVER_FOCUSED: return imagePayloads_[kImagePayloadHoverFocused];
    default: return nullptr;
  }
}

// Scrolling into view -----------------------------------------------------------------------------

void CControl::ScrollChildIntoViewAnimated(CViewElement* content, CViewElement* child, CViewElement* viewport,
                                           INT32 margin, UINT32 axis, UINT32 edge) {
  movedView_ = Ref<CViewElement>(content);
  motionStartX_ = motionEndX_ = content->GetX();
  motionStartY_ = motionEndY_ = content->GetY();
  const bool vertical = axis == SCROLL_VERTICAL;
  const INT32 start = vertical ? motionStartY_ : motionStartX_;
  const INT32 viewportAt = vertical ? viewport->GetAbsoluteY() : viewport->GetAbsoluteX();
  const INT32 viewportSize = vertical ? viewport->GetHeight() : viewport->GetWidth();
  const INT32 childAt = vertical ? child->GetAbsoluteY() : child->GetAbsoluteX();
  const INT32 childSize = vertical ? child->GetHeight() : child->GetWidth();
  INT32& end = vertical ? motionEndY_ : motionEndX_;
  if (edge == SCROLL_EDGE_LEADING) end = start + margin + viewportAt - childAt;
  if (edge == SCROLL_EDGE_TRAILING) end = start + viewportSize + viewportAt - margin - childAt - childSize;
  StartAnimation(&animation_);
}

void CControl::ScrollChildIntoViewNow(CViewElement* content, CViewElement* child, CViewElement* viewport, INT32 margin,
                                      UINT32 edge) {
  const INT32 start = content->GetY();
  if (edge == SCROLL_EDGE_LEADING) content->SetY(start + margin + viewport->GetAbsoluteY() - child->GetAbsoluteY());
  if (edge == SCROLL_EDGE_TRAILING)
    content->SetY(start + viewport->GetHeight() + viewport->GetAbsoluteY() - margin - child->GetAbsoluteY() -
                  child->GetHeight());
}

void CControl::FinishScrollIntoView() {
  if (!animation_.IsRunning()) return;
  animation_.Stop();
  OnAnimationStep(0, 1.0);
}

void CControl::OnAnimationStep(UINT32, double progress) {
  CViewElement* moved = movedView_.Get();
  if (moved == nullptr) return;
  moved->SetX(Truncate((motionEndX_ - motionStartX_) * progress + motionStartX_));
  moved->SetY(Truncate((motionEndY_ - motionStartY_) * progress + motionStartY_));
}
