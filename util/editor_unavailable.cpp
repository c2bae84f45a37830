// Stands in for the sync parameter editor in a build that does not have it.
#include "util/nzmut.h"

int RunSyncEditor(const char* fileName) {
    rt::printf("この版にはSYNCパラメーターエディタがありません (%s).\n", fileName);
    return 0;
}
