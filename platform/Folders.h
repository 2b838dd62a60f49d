// Folders named by the tools: whether one is there, and a new one.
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

}  // namespace platform
