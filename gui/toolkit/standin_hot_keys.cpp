// Stand-in for the global hot keys until the pages bring their handlers: no key is hot. Apart
// from the other stand-ins so that a test with a table of its own links without this one.
#include "textui/hot_keys.h"

const HOT_KEY_ENTRY gHotKeyTable[kHotKeyCount] = {};
