// The configuration utility's own data and the operations its options share.
// The utility reaches the resident driver only through INT 33h and the
// WorkArea bytes at the far address the driver hands out.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/workarea.h"
#include "platform/api.h"
#include "platform/dos_abi/le.h"
#include "rt/rt.h"

// The utility's near data (sys::ProgramData): everything it keeps for one run.
struct NzmutData {
    FarField work;             // the driver's WorkArea, for the whole run
    u16le useUpperMemory;      // U / L: later blocks may come from upper memory
    WorkArea startup;          // StartupValues: the record as the driver starts it
    char path[rt::kMaxPath];   // a completed file name (C, VD, V4)
    char text[128];            // an option's parameter text, lower-cased
    uint8_t editorBreak[19];   // the sync editor's EditorBreak record (sync_editor_option.cpp)
};

NzmutData& Nzmut();

// Fields of the driver's WorkArea, by offset.  A far pointer is written
// offset first, segment second.
#define WORK_FIELD(name) offsetof(WorkArea, name)
FarPtr WorkAt(size_t offset);
uint8_t WorkGet8(size_t offset);
void WorkSet8(size_t offset, uint8_t v);
uint16_t WorkGet16(size_t offset);
void WorkSet16(size_t offset, uint16_t v);
FarPtr WorkGetFar(size_t offset);
void WorkSetFar(size_t offset, FarPtr v);
// One read-modify-write of functionFlags that no interrupt splits.
void SetFunctionFlag(uint16_t bit, bool on);
bool FunctionFlag(uint16_t bit);

// The driver's private functions (AX = the private function code).  Returns
// the frame as the driver left it.
Regs CallPrivate(uint16_t sub, uint16_t cx = 0, uint16_t dx = 0, uint16_t di = 0, uint16_t si = 0);
void DriverLeaveLine409();
void DriverEnterLine409();
// Private sub-function 9: the driver shows `frame` from now on.
void DriverSetFrame(FarPtr frame);
// Resets the driver (standard function 0) so that it takes up its settings.
void ResetDriver();


// Completes `name` with `defaultExt` when it has no extension, into
// Nzmut().path.  False, after a message, when the name does not fit.
bool CompleteFileName(const char* name, const char* defaultExt);

// Copies at most sizeof Nzmut().text - 1 bytes of `s`, lower-cased.
const char* LowerCopy(const char* s);

// Options.  Each returns 0 when carried out, 1 after its failure message.
int OptionShowHide(const char* arg);
int OptionD(const char* arg);
int OptionG(const char* arg);
int OptionI(const char* arg);
int OptionS(const char* arg);
int OptionZ(const char* arg);
int OptionV(const char* arg);
int OptionM(const char* arg);
int OptionK(const char* arg);

// Named DOS memory blocks given to the driver: allocates size / 16
// paragraphs (upper memory first when useUpperMemory is set and the DOS has
// it), makes the driver's PSP the owner, writes the eight-character name and
// copies the paragraphs from `source`.  Returns the segment, 0 when DOS has
// no memory; the allocation strategy and upper-memory link are as before.
uint16_t AllocNamedBlock(uint16_t size, const void* source, const char* name);
uint16_t AllocNamedBlock(uint16_t size, FarPtr source, const char* name);

// Option C: loads a cursor-set file into a "DIVADARO" block for the driver.
int LoadCursorSet(const char* fileName);

// Options VD / V4: loads 19 display sync parameters from a .SNC file into
// the WorkArea table at `destination`.
int ReadSyncFile(FarPtr destination, const char* fileName);

// Option VM: the sync parameter editor (its result is not looked at).
int RunSyncEditor(const char* fileName);

// Messages more than one option prints (in nzmut_main.cpp: a source file,
// not a header, so that every build turns them into Shift-JIS).
extern const char kDosMemoryFailed[];
extern const char kOk[];
extern const char kFailed[];

// Valid keyboard codes for keyboard control and the mode keys.
bool IsValidKeyCode(unsigned code);
