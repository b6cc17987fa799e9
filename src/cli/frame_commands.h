#pragma once

#include <QString>
#include <QStringList>

#include "command/command_sink.h"
#include "command_line.h"
#include "keypad_state.h"

// The keypad's start values.
struct FrameOptions {
    int address = 1;
    int speed = kStartKeypadSpeed;
    int preset = 1;
    int aux = 1;
};

// The options "frame" (and the commands that send frames) take, with their ranges.
inline const QStringList kFrameOptionNames{QStringLiteral("--address"), QStringLiteral("--speed"),
                                           QStringLiteral("--preset"), QStringLiteral("--aux")};

// Applies one of kFrameOptionNames; throws UsageError on a bad value.
void ApplyFrameOption(FrameOptions& options, const QString& name, const QString& value);

// Every command name, in the order the usage lists them.
QStringList FrameCommandNames();

// Sends the command to the sink exactly as the keypad's button would; throws UsageError for an
// unknown command.
void SendFrameCommand(const QString& command, const FrameOptions& options, CommandSink& sink);
