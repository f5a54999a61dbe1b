#include "gui/pages/common/ui_language.h"

char gUiLanguage[kUiLanguageBytes] = "en-US";
char gUiSessionLanguage[kUiLanguageBytes] = "en-US";
