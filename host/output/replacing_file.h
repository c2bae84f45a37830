// Host files that take the place of an old one only once complete: written
// under a temporary name in the same folder and renamed over the old file
// at the end, so that a failure part way (a full disk, an error) leaves the
// old file as it was and no half-written one.  A target that exists but is
// no regular file (a device such as /dev/full, a pipe) is written directly,
// with every write checked.  Through a symbolic link the file it leads to
// is replaced; the link stays.
#pragma once

#include <cstdio>
#include <string>

namespace host {

class ReplacingFile {
public:
    explicit ReplacingFile(std::string path);
    ~ReplacingFile();  // without commit(): the temporary file is removed
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Where to write; null when the file could not be made (see error()).
    FILE* file() const { return file_; }
    const std::string& error() const { return error_; }

    // Flushes, closes and puts the file in place; false and error() set when
    // a write failed or it cannot be placed (the old file then stays).
    bool commit();

private:
    void fail(const std::string& what);

    std::string path_;
    std::string target_;  // path_ through its links
    std::string temp_;  // empty when writing the target directly
    FILE* file_ = nullptr;
    std::string error_;
};

// `bytes` as the whole file `path`, replacing it only when complete; false
// with the reason in *error.
bool WriteFileReplacing(const std::string& path, const std::string& bytes, std::string* error);

}  // namespace host
