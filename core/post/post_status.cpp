#include "core/post/post_status.h"

UINT64 gPostStatus = POST_STATUS_ENTRY;
