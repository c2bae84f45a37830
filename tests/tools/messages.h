// The tools' console texts as the programs write them (Shift-JIS bytes),
// for comparing output byte for byte.
#pragma once

namespace msg {

extern const char kCannotCompile[];     // the head of every refusal of a script
extern const char kUnsupportedVersion[];
extern const char kCompiled[];
extern const char kNoUser[];            // USER text when the environment has none
extern const char kDecompiled[];
extern const char kDecompilerComment[]; // first script line of nzmdec, after its empty line
extern const char kUnsupportedSet[];
extern const char kNcgNoname[];
extern const char kNcgNoDriver[];
extern const char kNcgAllTaken[];
extern const char kNcgHelp[];           // the whole help text
extern const char kNcgCannotSave[];     // printf format with the name

}  // namespace msg
