#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "content/IOndrixConfigProvider.h"

namespace pomtik {

// Reads the packaged configuration on first use and keeps it. The one secret
// it carries is filled from the deployment: the environment variable
// POMTIK_SECRET_KEY, else the "inLocoMediaAppSecret" member of the settings
// file named by POMTIK_SETTINGS_FILE (default
// $XDG_CONFIG_HOME/pomtik/deployment.json, else ~/.config/pomtik/deployment.json,
// where "pomtik" is the build's data folder name).
class LocalOndrixConfigProvider : public IOndrixConfigProvider {
  public:
    static LocalOndrixConfigProvider& instance();

    std::string ondrixConfigPath = "ExternalAssets/ondrix_config";

    std::shared_ptr<OndrixConfig> config() override;

    // The record in `json`, or none when its top level is not an object.
    // Any secret in the text is ignored: packaged files do not hold secrets.
    static std::shared_ptr<OndrixConfig> ParseConfig(std::string_view json);
    static std::optional<std::string> DeploymentSecret();

  private:
    std::shared_ptr<OndrixConfig> config_;
};

}  // namespace pomtik
