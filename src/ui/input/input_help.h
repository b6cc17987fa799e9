#pragma once

#include <QString>
#include <QStringList>

#include "input/assigned_keys.h"
#include "settings/gamepad_settings.h"

// What the gamepad's source can tell about itself, for the help.
struct GamepadStatus {
    bool enabled = true;
    QString error;          // why SDL could not start, if it did not
    QStringList pad_names;  // the pads connected now
};

// The operator's help for the keyboard and the gamepad, as rich text: the operator's own keys and
// the built-in ones, then the pad's controls as the common mapping has them and what is
// connected.
QString InputHelpText(const GamepadSettings& gamepad, const GamepadStatus& status,
                      const std::vector<AssignedKey>& keys = {});
