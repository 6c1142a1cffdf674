#pragma once
#include <memory>

#include "content/User.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace pomtik {

// Holds the user record for the whole run, on a host object of its own that
// survives scene changes.
class UserManager : public platform::ComponentOf<UserManager> {
  public:
    static UserManager& instance();

    // The record in use; never empty once the holder exists.
    std::shared_ptr<User> user;

    // Reads the stored record. A first start stores an empty one. A stored
    // text that is not a record is kept under "user_json_backup" (or
    // "user_json_backup_2", ... when that is taken) and replaced by an empty
    // record, so nothing the child made is overwritten unseen.
    void UpdateUser();

    void OnDestroy() override;
};

}  // namespace pomtik
