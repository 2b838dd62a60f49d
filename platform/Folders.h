// Folders named by the tools: whether one is there, a new one, and a folder's names flushed to
// the disk.
#pragma once

#include <string>

namespace platform {

bool isFolder(const std::string& name);
// `name` in `folder`, joined with the system's separator ('\\' on Windows) unless the folder
// ends with one (or is empty: the current folder).
std::string inFolder(const std::string& folder, const std::string& name);
// Makes a new folder; false with errno set when it cannot (EEXIST: something of that name is
// there already).
bool makeFolder(const std::string& name);
// The folder that holds the file `name`: the part before its last separator ("." for a bare
// name, "/" for a file at the root).
std::string folderOf(const std::string& name);
// Flushes the names of `folder` (the files created, renamed or removed in it) to the disk, so
// that a power loss after it keeps them; false with errno set when that fails. A file system
// that keeps no names to flush (EINVAL from the folder's fsync) counts as done, and so does
// Windows, whose file systems write a folder's changes through their journal.
bool syncFolder(const std::string& folder);

}  // namespace platform
