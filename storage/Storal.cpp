// The rules that follow from a user's fixed role or class.
#include "storage/Storal.h"

namespace storage {

bool exemptFromLoss(const Storal& s, int i) {
    if (i == s.roles.floodControlUser || i == s.roles.bankUser) return true;
    for (int p : s.roles.otherExempt)
        if (p == i) return true;
    return false;
}

bool inTable5(const Storal& s, int i) {
    char c = s.user(i).userClass;
    if (c == 'E' || c == 'S') return false;
    return i != s.roles.mainCanalPart && i != s.roles.otherCanalPart;
}

}  // namespace storage
