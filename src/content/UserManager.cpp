/*
 * Keeps one holder of the user record alive and fills it from local storage. The first call to
 * instance() creates a host object that outlasts scene loads, registers the holder as the live one
 * and only then reads the record. Reading ends with a usable record in each case: the parsed one,
 * or an empty one that is also written to storage.
 */
#include "content/UserManager.h"

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Services.h"
#include "platform/io/PreferenceStore.h"
#include "shell/Constants.h"
#include "shell/LocalStorageManager.h"

namespace pomtik {
namespace {

constexpr const char* kBackupKey = "user_json_backup";

// Keeps the stored record, as it is stored (text or not), under the first
// backup key that is free or already holds the same value.
void keepAside() {
    auto& store = platform::PreferenceStore::instance();
    const std::string stored = Constants::Preferences::USER_JSON;
    std::string key = kBackupKey;
    // The second name tried is "user_json_backup_2", then "user_json_backup_3". A key that already
    // holds this same value ends the search too, so meeting the same text again adds no further
    // copy.
    for (int n = 2; store.hasKey(key) && !store.sameValue(key, stored); ++n)
        key = std::string(kBackupKey) + "_" + std::to_string(n);
    store.copyValue(stored, key);
    platform::logLine(platform::LogLevel::warning, "user",
                      "The stored user record could not be read; it was kept under " + key +
                          " and the app starts with an empty record");
}

}  // namespace

UserManager& UserManager::instance() {
    auto& live = platform::live<UserManager>();
    if (!live) {
        platform::Object* host = platform::Object::create("UserManager");
        platform::Object::DontDestroyOnLoad(host);
        UserManager* manager = host->addComponent<UserManager>();
        // Registered before the read, so a call to instance() made while UpdateUser runs would
        // find this holder instead of making a second.
        live = manager;
        manager->UpdateUser();
    }
    return *live;
}

void UserManager::UpdateUser() {
    if (!LocalStorageManager::hasUserJson()) {
        LocalStorageManager::setUserJson(User().ToJson());
        user = std::make_shared<User>();
        return;
    }
    const std::string text = LocalStorageManager::userJson();
    user = User::GetUserFromJson(text);
    if (user)
        return;
    // Has to come before setUserJson below, which replaces the stored text.
    keepAside();
    user = std::make_shared<User>();
    LocalStorageManager::setUserJson(user->ToJson());
}

void UserManager::OnDestroy() {
    // Only the registered holder clears the entry; destroying another one leaves the live holder
    // reachable.
    if (auto& live = platform::live<UserManager>(); live.get() == this)
        live.reset();
}

}  // namespace pomtik
