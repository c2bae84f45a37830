// The extension rules of the cursor file tools: a name without extension
// gets the default one of its kind; derived files keep drive, directory and
// name and change only the extension.
#pragma once

// `out` holds rt::kMaxPath bytes.  Both return false (out empty) when the
// result would not fit in a DOS path.

// `path` unchanged when it has an extension, else `path` followed by `ext`
// (".NZS", ".NZM").
bool AddDefaultExtension(const char* path, const char* ext, char* out);

// Drive, directory and name of `path`, then `ext` (".NZS", ".000").
bool ChangeExtension(const char* path, const char* ext, char* out);

// True when two paths name the same file as DOS finds it: by DOS's true
// names, which follow symbolic links; where DOS has none (a directory that
// is not there), by the names: without regard to case, either separator,
// the current drive and directory standing in for the ones not written,
// "." and ".." resolved.  False as well when a name is too long to tell or
// DOS cannot give the current directory.
bool SameFileName(const char* a, const char* b);
