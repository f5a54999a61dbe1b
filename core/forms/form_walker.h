// The form walker: one FORM (or FORM_MAP) of a forms package becomes a control record for every
// statement, question, check and rule in it, appended to the control area and listed on the page
// under construction.
#pragma once

#include "core/forms/app_tables.h"
#include "core/forms/records.h"
#include "runtime/bytes.h"
#include "uefi/base.h"

// Shared state of the walk.
extern UINT32 gCurVarIndex;             // variable of the last storage look-up
extern UINT8 gExtraDefaultCount;        // extra defaults of the last question read
extern bool gFormSetCondActive;         // a condition opened at form-set level, outside any form...
extern const UINT8* gFormSetCondStart;  // ...and its opcode
extern bool gCheckRewalkPending;        // the storage reader met an INCONSISTENT_IF or NO_SUBMIT_IF
extern bool gInCheckRewalk;
extern EFI_GUID gRefreshGroupGuid;  // of the last REFRESH_ID

// Set by a walk that had to stop short: an opcode that does not fit its bytes, or a record that
// could not be made. The caller clears it before the walk.
extern bool gFormWalkStopped;

// Walks the form that begins form (which runs at most to the end of form) and returns the offset
// just past the form's END, or form.size() when the walk had to stop there.
UINTN IfrParseFormBody(UINT64 hiiHandle, Bytes form, PAGE_BUFFER* page);

// A value's bytes as a typed IFR value gives them. Widths: NUM_SIZE_8 and BOOLEAN 1, NUM_SIZE_16
// and STRING 2, NUM_SIZE_32 4, NUM_SIZE_64 8, TIME 3, DATE 4, BUFFER and REF the size given;
// OTHER the constant of a DEFAULT's VALUE { UINTn } scope (opcode is that DEFAULT and what
// follows it), else 0. Other types are 0 wide and give one zero byte. Copies at most the bytes
// that value holds, zero-filling the rest, into out (room for max(width, 8) bytes; null only asks
// for the width). Returns the width.
UINTN IfrCopyTypedValue(UINT8 type, Bytes value, UINTN size, UINT8* out, Bytes opcode);

// The largest value a control record holds: an ordered list's containers.
constexpr UINTN kMaxValueSize = 255;

// What a question's scope says about its storage and defaults.
struct QUESTION_DEFAULT {
  UINT16 DefaultId;
  UINT8 Value[kMaxValueSize];
};
struct QUESTION_STORAGE {
  UINT16 ValueSize;
  UINT8 Manufacturing[kMaxValueSize];
  UINT8 Standard[kMaxValueSize];
  UINTN ExtraCount;          // at most 255: the record counts them in a byte
  QUESTION_DEFAULT* Extras;  // pool array of ExtraCount entries (the caller frees it)
};

// Reads the question (or statement) at the start of question and its scope; flags are updated
// with the question's flags, refresh and default-expression bits. Returns the extra-default count.
UINTN IfrReadQuestionStorage(UINT64 hiiHandle, Bytes question, QUESTION_STORAGE* storage, UINT32* flags,
                             const UINT8* conditionStart);
