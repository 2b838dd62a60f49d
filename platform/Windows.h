// The Windows side of the files: names are UTF-8 (the programs' arguments are, through their
// manifest) and go to the system as wide characters; a file is opened through the Windows API
// and used as a descriptor of the C runtime in binary mode, so that the rest of the platform
// layer is the same on both systems. A failure leaves errno set, the Windows error mapped to
// the nearest errno value, and errorText says it in the words the Linux build uses.
#pragma once
#ifdef _WIN32

#include <string>
#include <string_view>

namespace platform::windows {

std::wstring wide(std::string_view utf8);
std::string utf8(std::wstring_view wide);

// An existing file for reading (others may read it at the same time, not write it); -1 on failure.
int openExisting(const std::string& name);
// A new file for reading and writing, made only when nothing of that name is there (CREATE_NEW:
// an existing file is never opened, also when two runs race for the name); -1 on failure.
int createNew(const std::string& name);
// open(2) as the platform layer calls it: O_CREAT is createNew (O_EXCL is always so), else
// openExisting.
int open(const char* path, int flags);
// Writes to a descriptor of openExisting or createNew: the bytes written, or -1 with errno set
// from the Windows error (a full disk is ENOSPC whichever way the system says it).
long long write(int fd, const void* data, std::size_t n);
// For files put into place whole (tools/common/PlaceFiles): the size of a file (-1: nothing of
// that name, 1 for a folder), a new file written whole with CR LF line ends and flushed to the
// disk, and a file moved to a name that must be free (as link(2) never overwrites) or that may
// be taken; false with errno set on failure.
long long sizeOf(const std::string& name);
bool writeNewFile(const std::string& name, std::string_view text);
bool moveToNewName(const std::string& from, const std::string& to);
bool moveOver(const std::string& from, const std::string& to);
// Anything of that name: a file or a folder. Names are matched as Windows matches them.
bool exists(const std::string& name);
// A new folder; false with errno set when it cannot be made (EEXIST: something is there).
bool makeFolder(const std::string& name);

// errno of a failed call, in words: the Linux build's for what both systems have, and the
// Windows cases of their own ("In use by another program").
const char* errorText(int error);
// The errno nearest to a Windows error (GetLastError's); EBUSY stands for a file another
// program holds.
int errnoOf(unsigned long windowsError);

}  // namespace platform::windows

#endif
