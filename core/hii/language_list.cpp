#include "core/hii/language_list.h"

LANGUAGE_ENTRY* gLanguageList = nullptr;
UINT32 gLanguageCount = 0;
