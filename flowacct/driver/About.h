// What `FLOWACPC --help` and `FLOWAC --help` say: the program, its files in the current folder
// and how to pipe its answers.
#pragma once

#include "network/Profile.h"
#include "platform/Arguments.h"

namespace flowacct {

platform::ProgramAbout about(const network::Profile& profile);

}  // namespace flowacct
