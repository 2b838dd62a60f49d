// What `Storal --help` says: the program, its files in the current folder and how to pipe its
// answers.
#pragma once

#include "platform/Arguments.h"

namespace storage {

platform::ProgramAbout about();

}  // namespace storage
