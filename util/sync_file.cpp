// Options VD and V4: a .SNC file of 19 display sync parameters into one of
// the driver's two tables.  The table changes only after every check passed.
#include "common/sync_parameters.h"
#include "util/nzmut.h"

int ReadSyncFile(FarPtr destination, const char* fileName) {
    if (!CompleteFileName(fileName, ".SNC")) return 1;
    const char* path = Nzmut().path;
    rt::File* f = rt::fopen(path, "r");
    if (f == nullptr) {
        rt::printf("ファイル%sがオープンできませんでした.\n", path);
        return 1;
    }
    rt::printf("GDC SYNCコマンド設定\n");

    // Read wide, so that a number past 16 bits is refused rather than wrapped.
    unsigned long v[kSyncParameterCount] = {};
    int read = rt::fscanf(f, "%lu,%lu,%lu,%lu,%lu,%lu,%lu,%lu,%lu,%lu,%lu,%lu,%lu,%lu,%lu,%lu,%lu,%lu,%lu", &v[0],
                          &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9], &v[10], &v[11], &v[12],
                          &v[13], &v[14], &v[15], &v[16], &v[17], &v[18]);
    rt::fclose(f);
    if (read < kSyncParameterCount) {
        rt::printf("パラメーターは19個必要です.\n");
        return 1;
    }
    for (int i = 0; i < kSyncParameterCount; ++i) {
        const SyncParameterInfo& p = kSyncParameters[i];
        if (v[i] < p.min || v[i] > p.max) {
            rt::printf("para over <%s> is <0-%u>\n", p.name, unsigned(p.max));
            return 1;
        }
    }
    for (int i = 0; i < kSyncParameterCount; ++i)
        rt::printf("<%-4s> is <%u>\n", kSyncParameters[i].name, unsigned(v[i]));
    for (int i = 0; i < kSyncParameterCount; ++i) sys::poke16(destination + uint16_t(2 * i), uint16_t(v[i]));
    rt::printf("%s", kOk);
    return 0;
}
