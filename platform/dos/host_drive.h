// Drive A: on a host folder.  DOS names are resolved inside the folder
// only: either separator, an optional "A:" in front, names matched without
// regard to case (ASCII letters only; the second byte of a Shift-JIS
// character is never folded); "." and ".." are taken by name, before any
// directory is looked up.  A ".." above the root, other drives and anything
// that would lead outside the folder (also through a symbolic link) are
// "path not found"; inside it a link is the file it leads to (removing the
// name removes that file, creating it creates that file, so a file replaced
// by delete and rename stays behind the link).  Only regular files and
// folders are entries of the drive: a
// pipe, a device or a socket is "file not found", and its name cannot be
// created over.  Files are plain binary byte streams; handles belong to the
// PSP that opened them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pc98::dos {

// A file or folder as a directory search shows it.
struct DirEntry {
    std::string name;    // "NAME.EXT" in capitals
    uint8_t attributes;  // 10h folder, 20h archive, 01h read-only
    uint32_t size;
    uint16_t time, date; // DOS packed local time and date
};

class HostDrive {
public:
    static constexpr uint16_t kFirstHandle = 5;  // 0-4 are the standard devices
    static constexpr int kMaxOpenFiles = 40;

    explicit HostDrive(std::string folder);
    ~HostDrive();
    HostDrive(const HostDrive&) = delete;
    HostDrive& operator=(const HostDrive&) = delete;

    const std::string& folder() const { return folder_; }

    // Host path of a DOS path; `forCreate` allows a last name that does not
    // exist yet (taken as given).  Returns 0 or a DOS error.
    uint16_t resolve(const std::string& dosPath, bool forCreate, std::string* hostPath) const;

    // Every call returns 0 or a DOS error.
    uint16_t open(const std::string& dosPath, uint8_t mode, uint16_t owner, uint16_t* handle);
    uint16_t create(const std::string& dosPath, uint16_t owner, uint16_t* handle);
    uint16_t close(uint16_t handle, uint16_t owner);
    uint16_t read(uint16_t handle, uint16_t owner, uint8_t* buffer, uint16_t n, uint16_t* done);
    uint16_t write(uint16_t handle, uint16_t owner, const uint8_t* buffer, uint16_t n, uint16_t* done);
    uint16_t seek(uint16_t handle, uint16_t owner, uint8_t whence, int32_t offset, uint32_t* position);
    uint16_t remove(const std::string& dosPath);
    // Renames a file (a new name that exists is refused, as DOS does); both
    // names are on drive A:, the new one may be in another directory.
    uint16_t rename(const std::string& oldPath, const std::string& newPath);
    // Creates a file of a name no other file has in directory `dosDir` ("",
    // "A:" or a directory with or without a separator at its end) and gives
    // what follows `dosDir` in its path: the name, after a separator when
    // `dosDir` has none at its end (at most 9 bytes).
    uint16_t createUnique(const std::string& dosDir, uint16_t owner, uint16_t* handle, std::string* name);
    // The one name of the file a DOS path leads to, symbolic links within
    // the drive followed and the least name of a file's hard links taken:
    // "A:\DIR\NAME.EXT" in upper case (ASCII letters only).  Two paths of
    // one file give the same name; the file itself need not exist yet, its
    // directory must.
    uint16_t trueName(const std::string& dosPath, std::string* name) const;
    uint16_t attributes(const std::string& dosPath, bool set, uint16_t* attr);

    // The entries of a folder ("" or "\\" for the root) whose names DOS can
    // show (8.3), sorted by name (host_drive_list.cpp).
    uint16_t list(const std::string& dosFolder, std::vector<DirEntry>* entries) const;
    // Free and total bytes of the host file system under the folder.
    bool space(uint64_t* freeBytes, uint64_t* totalBytes) const;

    bool isFile(uint16_t handle, uint16_t owner) const;
    // The PSP that opened a handle (0: none is open): a handle another
    // program's standard handle was redirected to is used in its name.
    uint16_t ownerOf(uint16_t handle) const;
    // A second handle of the same open file, for the same owner.
    uint16_t duplicate(uint16_t handle, uint16_t owner, uint16_t* copy);
    void closeAllOf(uint16_t owner);

    // The current folder, which paths without a leading separator start
    // from (host_drive_folders.cpp): "" for the root, else its path below
    // the root in capitals ("SUB\DEEP").
    const std::string& currentFolder() const { return current_; }
    uint16_t changeFolder(const std::string& dosPath);
    // A folder that does not exist yet, in a folder that does.
    uint16_t makeFolder(const std::string& dosPath);
    // An empty folder that is not the current one nor holds it.
    uint16_t removeFolder(const std::string& dosPath);
    // A path of drive A: from its root ("\SUB\NAME"), the drive dropped;
    // another drive's path is given back as it is.
    std::string fromRoot(const std::string& dosPath) const;

private:
    // What a DOS path leads to: the host path, the same without links (inside
    // the folder), and what the file is when it exists.
    struct Found {
        std::string host, canonical;
        bool regular = false;
        uint64_t links = 0, device = 0, inode = 0;
    };
    uint16_t locate(const std::string& dosPath, bool forCreate, Found* out) const;

    struct OpenFile {
        int fd = -1;
        uint16_t owner = 0;
    };
    OpenFile* file(uint16_t handle, uint16_t owner);
    const OpenFile* file(uint16_t handle, uint16_t owner) const;
    uint16_t install(int fd, uint16_t owner, uint16_t* handle);

    std::string folder_;
    std::string canonicalFolder_;
    std::vector<OpenFile> files_;
    uint32_t uniqueCounter_ = 0;
    std::string lastRemoved_;   // host path of the file deleted last
    std::string current_;       // the current folder, see currentFolder()
};

}  // namespace pc98::dos
