#pragma once
#include <string>

#include "platform/File.h"

// Temporary files in the system's temporary folder ($TMPDIR honoured).
std::string GetTempFolder();
// Creates a new, empty, uniquely named file "<folder>/<prefix>XXXXXX" and
// returns its path, or an empty string when none could be created.
std::string CreateTempFileName(const std::string& prefix, const std::string& folder = GetTempFolder());
// The same, named "<folder>/<prefix><pid>-<host>-XXXXXX" with the calling
// process's id and its machine's name, and opened read-write in `file`,
// which holds the owner's lock on it (a shared flock) while it stays open.
// The lock tells a sweep from any process that the file is in use, whatever
// process ids that process can see. Empty when no file could be made.
// The owner removes the file before it closes its last locked descriptor.
std::string CreateOwnedTempFile(const std::string& prefix, CFile& file, const std::string& folder = GetTempFolder());
// Takes the owner's lock through another descriptor of an owned file (one
// opened again, in another mode), so that the first may be closed.
bool LockOwnedTempFile(CFile& file);
// Removes the files named as CreateOwnedTempFile names them on this machine
// that no process holds a lock on and whose process does not run as far as
// this process can see; returns how many. Other names, files of other
// machines and of other users are left alone.
int RemoveOrphanedTempFiles(const std::string& prefix, const std::string& folder = GetTempFolder());

// Writes a file beside its target and renames it over the target only when
// everything went well, so a failed save leaves the old file as it was.
class CSafeSave {
public:
    explicit CSafeSave(std::string target);
    CSafeSave(const CSafeSave&) = delete;
    CSafeSave& operator=(const CSafeSave&) = delete;
    ~CSafeSave(); // removes the temporary file unless committed

    // The path to write to; empty when no temporary file could be made.
    const std::string& TempPath() const { return m_strTemp; }
    // Renames the temporary file over the target; false (and the temporary
    // file removed) on failure.
    bool Commit();

private:
    std::string m_strTarget;
    std::string m_strTemp;
    bool m_bDone = false;
};
