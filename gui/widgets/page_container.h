// The frame of a screen or of a panel on it: children stand at their own positions (there is no
// layout), the arrow keys move the focus among the children by the container's navigation mode,
// an optional callback timer ticks the page, and the page switch slides a page in or fades it
// out.
#pragma once

#include "gui/toolkit/control.h"
#include "gui/toolkit/input_manager.h"
#include "gui/toolkit/view_timer.h"

extern const UI_CLASS_DESCRIPTOR kPageContainerClass;

// 1 while the periodic refresh of page values may run: a page transition or an open drop-down
// popup clears it.
extern UINT8 gPageRefreshEnabled;

// The event a page container reports each tick of its timers.
constexpr UINT32 kPageEventTick = 23;
// Sent by the drop-down after its popup closed: the page is drawn again around it.
constexpr UINT32 kNotifyPopupClosed = 65545;

enum PAGE_CONTAINER_ATTRIBUTE : UINT32 {
  ATTR_NAVIGATION_MODE = 353,
  ATTR_TICK_PERIOD = 354,  // in ticks of 100 ms
  ATTR_CLIP_CHILDREN = 405,
};

// How the arrow notifications that reach a page move the focus among its children.
enum NAVIGATION_MODE : INT32 {
  NAVIGATE_WRAP = 0,            // every direction searches and wraps
  NAVIGATE_WRAP_AT_ROOT = 1,    // wraps on a top-level page, hands the move on inside a panel
  NAVIGATE_ACROSS_ONLY = 2,     // only left and right, never wrapping; also any unknown mode
  NAVIGATE_LEAVE_DOWN = 3,      // up stops, down leaves the panel
  NAVIGATE_LEAVE_UP = 4,        // down stops, up leaves the panel
  NAVIGATE_LEAVE_VERTICAL = 5,  // up and down leave the panel
  NAVIGATE_ACROSS_AT_ROOT = 6,  // up and down stop; left and right wrap only on a top-level page
  NAVIGATE_PASS_ALL = 7,        // every notification goes on to the enclosing container
};

struct UI_POINT {
  INT32 X;
  INT32 Y;
};

class CPageContainer : public CControl {
 public:
  static constexpr UINT32 kTransitionMs = 400;

  explicit CPageContainer(CViewElement* parent);

  bool OnAction(UINT32 action) override;
  void OnTimer(INT32 parameter) override;
  void OnNotify(UINT32 code) override;
  void ApplyAttributes(const ATTRIBUTE_RECORD* list) override;
  // Children go straight into the own view.
  CViewElement* GetClientContainer() override { return GetView(); }

  // Slides the page in from one page width to the right of its home, or fades it out when the
  // fade flag is set. The page switch ends a running transition first with EndTransition.
  void StartTransition();
  void EndTransition() { OnTransitionEnd(); }
  void SetFadeFlag(bool fade) { fade_ = fade; }
  bool GetFadeFlag() const { return fade_; }
  bool IsTransitionRunning() const { return transition_.IsRunning(); }
  INT32 GetNavigationMode() const { return navigationMode_; }
  UI_POINT GetHomePoint() const { return home_; }
  UINT32 GetTimerHandle() const { return timerHandle_; }

 protected:
  ~CPageContainer() override;

  // The searches of the arrow notifications: from the sibling of the child that holds the focus,
  // backward or forward; with wrap, once more through all children. True when one was focused.
  bool SearchFocus(bool forward, bool wrap);
  // The child that gained the focus is remembered, and the path goes on upwards.
  void RecordFocusPath(bool select);
  // The owner of the nearest owned ancestor, from the parent up; null when none.
  CUiObject* EnclosingControl() const;
  void PassOn(UINT32 code);
  bool IsRootView() const;
  // Registers a callback timer for the client; kNoTimerHandle when all are in use.
  static UINT32 AddTickTimer(CTimerClient* client, INT32 period);
  static void StopTickTimer(UINT32* handle);

  virtual void OnTransitionStep(double progress);
  virtual void OnTransitionEnd();

 private:
  class CTickSink final : public CTimerClient {
   public:
    explicit CTickSink(CPageContainer* page) : page_(page) {}
    void OnTick() override { page_->OnTick(); }

   private:
    CPageContainer* page_;
  };
  class CTransitionTarget final : public CAnimationTarget {
   public:
    explicit CTransitionTarget(CPageContainer* page) : page_(page) {}
    void OnAnimationEnd(UINT32) override { page_->OnTransitionEnd(); }
    void OnAnimationStep(UINT32, double progress) override { page_->OnTransitionStep(progress); }

   private:
    CPageContainer* page_;
  };

  void OnTick();
  void ReportTick();
  bool FocusOrAsk(UINT32 action, CViewElement* found);
  bool OfferEndToAncestors(CViewElement* found);
  void ApplyNavigationMode(UINT32 code);

  CTickSink tickSink_{this};
  UI_POINT slideStart_ = {0, 0};
  UI_POINT slideEnd_ = {0, 0};
  UI_POINT rest_ = {0, 0};
  UI_POINT home_ = {-1, -1};
  CTransitionTarget transitionTarget_{this};
  CAnimation transition_;
  INT32 navigationMode_ = NAVIGATE_WRAP_AT_ROOT;
  UINT32 timerHandle_ = kNoTimerHandle;
  bool fade_ = false;
};
