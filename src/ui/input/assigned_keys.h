#pragma once

#include <map>
#include <optional>
#include <vector>

#include <QKeyCombination>
#include <QString>

#include "input/key_bindings.h"
#include "settings/settings_store.h"

// The hotkey's words, as the store and the window write them: "left", "zoom-tele", "preset 5",
// "set preset 5", "previous camera", "next camera".
QString HotkeyText(const Hotkey& hotkey);
// The hotkey the words name, or nothing for words that name none.
std::optional<Hotkey> HotkeyFromText(const QString& text);

// A key the operator gave an action of the keyboard's own (key_bindings.h), beside the built-in
// keys; where it is a built-in key, it takes that key's place. With Ctrl, Alt or Meta it works
// wherever the keypad has the focus; without them a text field keeps it for typing.
struct AssignedKey {
    QKeyCombination key;
    Hotkey hotkey;
    bool operator==(const AssignedKey& other) const {
        return key == other.key && HotkeyText(hotkey) == HotkeyText(other.hotkey);
    }
};

// Every action a key can be given, in the window's order, presets up to the number given.
std::vector<Hotkey> AssignableHotkeys(int presets);

// The keys of the store's "Keys" group, one value each, numbered in order ("1=preset 5: Ctrl+Q");
// a value that does not read is left out and added to reset, named "Keys/<number>".
std::vector<AssignedKey> ReadAssignedKeys(const std::map<QString, QString>& texts,
                                          std::vector<ResetValue>& reset);
// The texts to keep (SettingsStore::WriteTexts).
std::map<QString, QString> AssignedKeysTexts(const std::vector<AssignedKey>& keys);
inline const QString kKeysGroup = QStringLiteral("Keys");
