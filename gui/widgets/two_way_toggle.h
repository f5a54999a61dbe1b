// A two-segment switch bound to a boolean: one picture per look and value, and a label over
// each half ("On" / "Off", or "PWM" / "DC"). A click on the segment that is not chosen, or
// Enter, asks the page for the other value; the toggle never changes its value by itself, the
// page binds the new one.
#pragma once

#include "gui/toolkit/control.h"
#include "gui/toolkit/ref.h"
#include "gui/toolkit/text_element.h"
#include "gui/widgets/activate_command.h"

enum TWO_WAY_TOGGLE_ATTRIBUTE : UINT32 {
  ATTR_TOGGLE_MODE = 398,
  ATTR_TOGGLE_NAME_FIRST = 501,  // to 510
  ATTR_TOGGLE_GUID_FIRST = 539,  // to 548
  ATTR_TOGGLE_ID_FIRST = 549,    // to 558
};

enum TOGGLE_MODE : INT32 {
  TOGGLE_NO_LABELS = 0,
  TOGGLE_ON_OFF = 1,  // any other mode: "PWM" / "DC"
};

enum TOGGLE_EVENT : UINT32 {
  TOGGLE_EVENT_REQUEST = 9,  // parameter: the INT32 value asked for
  TOGGLE_EVENT_POINTER_ENTER = 28,
  TOGGLE_EVENT_POINTER_LEAVE = 29,
};

// The looks of the toggle, each with a picture for either value.
enum TOGGLE_LOOK : UINT32 {
  TOGGLE_LOOK_NORMAL,
  TOGGLE_LOOK_DISABLED,  // also while latched
  TOGGLE_LOOK_HOVER,
  TOGGLE_LOOK_FOCUSED,
  TOGGLE_LOOK_HOVER_FOCUSED,
  TOGGLE_LOOK_COUNT,
};

class CTwoWayToggle : public CControl {
 public:
  static constexpr INT32 kLabelFontSize = 14;
  static constexpr UINT32 kLabelColor = 0xFF1CECFE;
  static constexpr UINT32 kPictures = 2 * TOGGLE_LOOK_COUNT;

  explicit CTwoWayToggle(CViewElement* parent);

  void OnClick(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) override;
  void OnPointerEnter(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) override;
  void OnPointerLeave(INT32 x, INT32 y, UINT32 buttons, CViewElement* hit) override;
  bool OnAction(UINT32 action) override;
  void OnFocusGained() override;
  void OnFocusLost() override;
  void OnXChanged() override;
  void OnYChanged() override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;
  void Activate() override;
  void ApplyAttributes(const ATTRIBUTE_RECORD* list) override;
  void Bind(void* value, UINTN length) override;
  void SetState(INT32 state) override;
  CViewElement* GetClientContainer() override { return imageView_; }
  void UpdateVisualState() override;

  bool GetValue() const { return value_; }
  INT32 GetMode() const { return mode_; }
  CViewElement* GetImageView() const { return imageView_; }
  const CTextElement* GetLeftLabel() const { return leftLabel_.Get(); }
  const CTextElement* GetRightLabel() const { return rightLabel_.Get(); }

 protected:
  ~CTwoWayToggle() override;

 private:
  // Where a look keeps its two pictures among the attribute ids, by value (on, off).
  struct PICTURE_SLOTS {
    UINT32 Name[2];  // index into the names (501 + index)
    UINT32 File[2];  // index into the files (539 + index)
    UINT32 Id[2];    // index into the ids (549 + index)
  };
  static const PICTURE_SLOTS kLooks[TOGGLE_LOOK_COUNT];

  // Asks the page for a value: what activation runs, as the page may also run it.
  class CToggleCommand final : public CActivateCommand {
   public:
    explicit CToggleCommand(CTwoWayToggle* toggle) : toggle_(toggle) {}
    void Invoke(INT32 requested) override { toggle_->Request(requested); }

   private:
    CTwoWayToggle* toggle_;
  };

  bool HasLabels() const { return mode_ != TOGGLE_NO_LABELS; }
  void Request(INT32 value);
  void Notify(UINT32 code, INT32 parameter);
  void MakeLabelTexts(const char16_t* left, const char16_t* right);
  void ShowLabelTexts();
  void ApplyToggleAttribute(const ATTRIBUTE_RECORD& attribute);
  void UpdatePresentFlags();
  // Shows the look's picture for the value: by name when the look has both names, else by file
  // and id; false when it has neither.
  bool ShowLook(TOGGLE_LOOK look, bool needIds);
  void ShowNormalLook();
  void SetLabelColor(UINT32 argb);
  void FreeLabelTexts();

  INT32 mode_ = TOGGLE_ON_OFF;
  Ref<CTextElement> leftLabel_;  // held past their views, which may die first
  Ref<CTextElement> rightLabel_;
  CHAR16* leftText_ = nullptr;
  CHAR16* rightText_ = nullptr;
  CViewElement* imageView_ = nullptr;
  void* names_[kPictures] = {};  // 16-byte name payloads, owned
  UINT16 ids_[kPictures] = {};
  EFI_GUID files_[kPictures];
  CToggleCommand* command_ = nullptr;  // owned
  bool value_ = false;
  bool disabledPictures_ = false;
  bool hoverPictures_ = false;
};
