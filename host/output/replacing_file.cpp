/*
 * Opens a stream for the caller, takes what is written to it and moves the result into place with
 * a rename. The constructor chooses the route, and commit() and the destructor read that choice
 * from temp_: a name there means a file still to be renamed or removed. In error_ the first reason
 * stays and later ones are dropped.
 */
#include "host/output/replacing_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace host {

ReplacingFile::ReplacingFile(std::string path) : path_(std::move(path)) {
    struct stat st;
    if (::stat(path_.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        file_ = std::fopen(path_.c_str(), "wb");
        if (!file_) fail(std::strerror(errno));
        return;
    }
    size_t slash = path_.find_last_of('/');
    std::string folder = slash == std::string::npos ? "" : path_.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? path_ : path_.substr(slash + 1);
    // For out/a.txt this gives out/.a.txt.XXXXXX; sharing the folder keeps the rename within one
    // file system.
    std::string pattern = folder + "." + name + ".XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    int fd = ::mkstemp(buffer.data());
    if (fd < 0) {
        fail(std::strerror(errno));
        return;
    }
    temp_ = buffer.data();
    // The permissions a new file would get, as fopen gives them.
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    file_ = ::fdopen(fd, "wb");
    if (!file_) {
        fail(std::strerror(errno));
        ::close(fd);
    }
}

ReplacingFile::~ReplacingFile() {
    if (file_) std::fclose(file_);
    if (!temp_.empty()) ::unlink(temp_.c_str());
}

void ReplacingFile::fail(const std::string& what) {
    if (error_.empty()) error_ = path_ + ": " + what;
}

bool ReplacingFile::commit() {
    if (!file_) return false;
    bool written = std::fflush(file_) == 0 && !std::ferror(file_);
    // Saved before fclose, which may change errno.
    int writeError = errno;
    // The close can still reveal a lost write, but its reason counts only if the flush found none.
    if (std::fclose(file_) != 0 && written) {
        written = false;
        writeError = errno;
    }
    file_ = nullptr;
    if (!written) {
        fail(std::strerror(writeError));
        return false;
    }
    if (temp_.empty()) return true;
    if (::rename(temp_.c_str(), path_.c_str()) != 0) {
        fail(std::strerror(errno));
        return false;
    }
    // The temporary name no longer exists, so the destructor must not unlink it.
    temp_.clear();
    return true;
}

bool WriteFileReplacing(const std::string& path, const std::string& bytes, std::string* error) {
    ReplacingFile f(path);
    bool ok = f.file() && std::fwrite(bytes.data(), 1, bytes.size(), f.file()) == bytes.size();
    // commit() comes first in the expression so that it runs, and closes the stream, even after a
    // short write.
    ok = f.commit() && ok;
    if (!ok && error) *error = f.error().empty() ? path + ": cannot write" : f.error();
    return ok;
}

}  // namespace host
