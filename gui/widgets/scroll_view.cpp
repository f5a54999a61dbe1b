#include "gui/widgets/scroll_view.h"

#include "SkCanvas.h"
#include "SkPaint.h"
#include "gui/toolkit/control.h"
#include "gui/toolkit/event_listener_node.h"
#include "gui/toolkit/render_manager.h"
#include "gui/toolkit/view_element.h"

namespace {

// Repaints the viewport when it moves or lays out (its thumb follows the content).
class CScrollViewRepaintListener final : public CEventListenerNode {
 public:
  explicit CScrollViewRepaintListener(CScrollView* scroll) : scroll_(scroll) {}

 private:
  void Update() override {
    if (CViewElement* view = scroll_->GetView()) GetRenderManager().RequestRepaint(view);
  }
  CScrollView* scroll_;
};

// Recomputes the ranges when the content is resized.
class CScrollViewContentListener final : public CEventListenerNode {
 public:
  explicit CScrollViewContentListener(CScrollView* scroll) : scroll_(scroll) {}

 private:
  void Update() override { scroll_->UpdateScrollRange(); }
  CScrollView* scroll_;
};

// The codes that the container owning the viewport acts on; others stop here.
bool IsRelayed(UINT32 code) {
  switch (code) {
    case NOTIFY_REORDER:
    case NOTIFY_MOVE_LEFT:
    case NOTIFY_MOVE_RIGHT:
    case NOTIFY_MOVE_UP:
    case NOTIFY_MOVE_DOWN:
    case NOTIFY_REVEAL_FOCUSED:
    case NOTIFY_MOVE_NEXT:
    case NOTIFY_PAGE_UP:
    case NOTIFY_PAGE_DOWN:
    case NOTIFY_HOME:
    case NOTIFY_END:
    case NOTIFY_FOCUS_GAINED:
    case NOTIFY_FOCUS_LOST: return true;
    default: return false;
  }
}

}  // namespace

CScrollView::CScrollView(CViewElement* parent, INT32 axisMode) : axisMode_(axisMode), fling_(axisMode) {
  auto* viewport = new CViewElement(parent);
  if (parent != nullptr) parent->NotifyLayoutChildAdded(viewport);
  viewport->SetOwner(this);
  viewport->SetClipChildren(true);
  viewport->SetHitTestable(true);
  viewport->SetDrawsContent(true);
  auto* repaint = new CScrollViewRepaintListener(this);
  viewport->AddListener(repaint, VIEW_EVENT_Y_CHANGED);
  repaint->Release();
}

// The fling animator gives up its ticker slot with its glide.
CScrollView::~CScrollView() = default;

void CScrollView::SetContent(CViewElement* content) {
  content_ = content;
  fling_.SetTarget(content);
  UpdateScrollRange();
  if (content == nullptr) return;
  auto* sizes = new CScrollViewContentListener(this);
  content->AddListener(sizes, VIEW_EVENT_WIDTH_CHANGED | VIEW_EVENT_HEIGHT_CHANGED);
  sizes->Release();
}

void CScrollView::UpdateRangeX() {
  if (content_ == nullptr || GetView() == nullptr) return;
  rangeX_ = {GetView()->GetWidth() - content_->GetWidth(), 0};
  ApplyLimits();
}

void CScrollView::UpdateRangeY() {
  if (content_ == nullptr || GetView() == nullptr) return;
  rangeY_ = {GetView()->GetHeight() - content_->GetHeight(), 0};
  ApplyLimits();
}

void CScrollView::UpdateScrollRange() {
  UpdateRangeX();
  UpdateRangeY();
}

// The same ranges bound the drag and the glide. Each bound is real, also a far end of -1 (a
// content one pixel larger than the viewport), which would otherwise read as no bound.
void CScrollView::ApplyLimits() {
  TRACK_LIMITS limits{rangeX_.Min, rangeY_.Min, rangeX_.Max, rangeY_.Max};
  limits.Bounded = true;
  fling_.SetLimits(limits);
}

void CScrollView::OnWidthChanged() { UpdateRangeX(); }
void CScrollView::OnHeightChanged() { UpdateRangeY(); }

bool CScrollView::GetThumb(SCROLL_THUMB* thumb) const {
  const CViewElement* viewport = GetView();
  if (axisMode_ != SCROLL_VIEW_VERTICAL || content_ == nullptr || viewport == nullptr) return false;
  const INT32 v = viewport->GetHeight();
  const INT32 s = content_->GetHeight();
  if (s <= v) return false;
  // 64-bit products: a tall list times a tall viewport must not overflow.
  INT32 length = static_cast<INT32>(v - static_cast<INT64>(s - v) * v / s);
  if (length == 0) length = kMinimumThumbLength;
  INT32 top = static_cast<INT32>(-(static_cast<INT64>(content_->GetY()) * v / s));
  if (top + length > v) top = v - length;
  *thumb = {top, length};
  return true;
}

void CScrollView::Paint(SkCanvas* canvas) {
  SCROLL_THUMB thumb;
  if (canvas == nullptr || !GetThumb(&thumb)) return;
  const INT32 width = GetView()->GetWidth();
  SkPaint paint;
  paint.setAntiAlias(false);
  paint.setStyle(SkPaint::kFill_Style);
  paint.setColor(kThumbColor);
  canvas->drawRect(SkRect::MakeLTRB(static_cast<SkScalar>(width - kThumbLeftInset), static_cast<SkScalar>(thumb.Top),
                                    static_cast<SkScalar>(width - kThumbRightInset),
                                    static_cast<SkScalar>(thumb.Top + thumb.Length)),
                   paint);
}

void CScrollView::OnPointerDown(INT32 x, INT32 y, UINT32, CViewElement*) {
  SCROLL_THUMB thumb;
  const INT32 width = GetView()->GetWidth();
  thumbPress_ = GetThumb(&thumb) && x > width - kThumbLeftInset && x <= width - kThumbRightInset && y > thumb.Top &&
                y <= thumb.Top + thumb.Length;
  fling_.DragTracker().SetProportionalVertical(thumbPress_);
  fling_.BeginTracking();
}

void CScrollView::OnPointerUp(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) {
  // A glide follows the pointer's speed, which moves the thumb, not the content: after a thumb
  // drag it would carry the content back the way the thumb went.
  if (thumbPress_)
    fling_.DragTracker().EndTracking();
  else
    fling_.EndTracking();
  // The owning container still sees the release.
  Ref<CScrollView> hold(this);
  CViewElement* parent = GetView() != nullptr ? GetView()->GetParent() : nullptr;
  if (parent != nullptr) parent->OnPointerUp(x, y, buttons, hit);
}

void CScrollView::OnNotify(UINT32 code) {
  if (!IsRelayed(code) || GetView() == nullptr) return;
  GetView()->NotifyAncestors(code);
}
