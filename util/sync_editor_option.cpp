// Option VM: runs the sync parameter editor with its break record in the
// utility's own data.
#include "util/editor/sync_editor.h"
#include "util/nzmut.h"

namespace {

static_assert(sizeof(EditorBreak) == sizeof(NzmutData::editorBreak), "the record's room in NzmutData");

EditorBreak& BreakRecord() { return *reinterpret_cast<EditorBreak*>(Nzmut().editorBreak); }

void OnBreak(Regs& r) { EditorBroken(r, BreakRecord()); }

}  // namespace

int RunSyncEditor(const char* fileName) { return EditSyncFile(fileName, BreakRecord(), OnBreak); }
