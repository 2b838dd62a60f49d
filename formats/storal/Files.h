// Every record layout of the storage-allocation program's files, for the tools that list them.
#pragma once

#include "formats/storal/Carryout.h"
#include "formats/storal/Carryover.h"
#include "formats/storal/ReservoirAccounts.h"
#include "formats/storal/StorageUsed.h"
#include "formats/storal/Unc.h"
#include "formats/storal/UserList.h"

namespace formats::storal {

inline constexpr const formats::Definition* storalDefinitions[] = {
    &reservoirAccountsDefinition, &userListDefinition,    &carryoverDefinition,
    &storageUsedDefinition,       &uncDefinition,         &carryoutDefinition,
};

}  // namespace formats::storal
