// The rights of a logged-in user, for tests of the views that check them: with nobody
// logged in no right is held.
#pragma once

#include "ui/Accessrights.h"

#include <memory>

namespace testlib {

// Installs the rights of a user who holds every right until the result is dropped.
inline std::unique_ptr<TRightsOverride> LogInWithEveryRight()
{
    return std::make_unique<TRightsOverride>([](TRight) { return true; });
}

} // namespace testlib
