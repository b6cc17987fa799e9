#pragma once

#include <optional>
#include <variant>

#include <QString>

#include "desk_link.h"
#include "settings/site_desk_settings.h"

// Where a keypad keeps its broker password: beside its settings, readable by the user alone.
QString DeskPasswordPath(const QString& settings_folder);

// Why the "Site" group describes no desk, its password aside; nothing when it describes one.
std::optional<QString> DeskSettingsProblem(const SiteDeskSettings& settings);

// The desk the keypad's "Site" group and password file describe, or why they describe none
// ("Site Broker: mqtt:// or mqtts:// expected"). With a user name the desk is that name (the
// broker's access rules let a user speak as the desk of its own name only), and the password
// must be in its file.
std::variant<DeskOptions, QString> DeskOptionsFrom(const SiteDeskSettings& settings,
                                                   const QString& password_path);

// Writes the secret to the file, made readable by the user alone before the secret is in it;
// the reason when it could not ("PATH: why"), empty when it could.
QString WriteSecretFile(const QString& path, const QString& secret);
