/*
 * Turns the operator's own key assignments into text for the settings store and back. A stored
 * value is the action's words, ": " and the key, under a running number as its name.
 * ReadAssignedKeys splits each value and leaves the words to HotkeyFromText, the counterpart of
 * the HotkeyText that AssignedKeysTexts writes with. AssignedKey compares hotkeys by the same
 * words, so changing them affects stored keys and equality alike.
 */
#include "input/assigned_keys.h"

#include <algorithm>

#include <QKeySequence>

#include "preset_range.h"

namespace {

// Gives the order in which motions are offered and also the words that can be read: a motion left
// out could still be written by HotkeyText, but its value would not read back.
constexpr Motion kMotions[] = {Motion::Left,     Motion::Right,     Motion::Up,
                               Motion::Down,     Motion::LeftUp,    Motion::RightUp,
                               Motion::LeftDown, Motion::RightDown, Motion::ZoomTele,
                               Motion::ZoomWide, Motion::FocusFar,  Motion::FocusNear};

const QString kPreset = QStringLiteral("preset ");
const QString kSetPreset = QStringLiteral("set preset ");
const QString kPrevious = QStringLiteral("previous camera");
const QString kNext = QStringLiteral("next camera");
const QString kBetween = QStringLiteral(": ");

std::optional<int> PresetIn(const QString& text) {
    bool ok = false;
    const int preset = text.toInt(&ok);
    return ok && preset >= kLowestPreset && preset <= kHighestPreset ? std::optional(preset)
                                                                     : std::nullopt;
}

}  // namespace

QString HotkeyText(const Hotkey& hotkey) {
    switch (hotkey.kind) {
        case Hotkey::Kind::Move:
            return QLatin1String(MotionName(hotkey.motion));
        case Hotkey::Kind::GoToPreset:
            return kPreset + QString::number(hotkey.preset);
        case Hotkey::Kind::SetPreset:
            return kSetPreset + QString::number(hotkey.preset);
        case Hotkey::Kind::PreviousCamera:
            return kPrevious;
        case Hotkey::Kind::NextCamera:
            return kNext;
    }
    return {};
}

// Matching is case-sensitive after outer spaces are trimmed. Motion::Left and 0 fill the fields a
// kind does not use; HotkeyText ignores them there, so they do not affect comparison.
std::optional<Hotkey> HotkeyFromText(const QString& text) {
    const QString words = text.trimmed();
    for (const Motion motion : kMotions) {
        if (words == QLatin1String(MotionName(motion))) {
            return Hotkey{Hotkey::Kind::Move, motion, 0};
        }
    }
    if (words == kPrevious) {
        return Hotkey{Hotkey::Kind::PreviousCamera, Motion::Left, 0};
    }
    if (words == kNext) {
        return Hotkey{Hotkey::Kind::NextCamera, Motion::Left, 0};
    }
    for (const auto& [prefix, kind] : {std::pair{kSetPreset, Hotkey::Kind::SetPreset},
                                       std::pair{kPreset, Hotkey::Kind::GoToPreset}}) {
        if (words.startsWith(prefix)) {
            // "set preset 12" loses its 11-character prefix and leaves "12"; text that is no
            // number, or a preset out of range, falls through to nothing.
            if (const std::optional<int> preset = PresetIn(words.mid(prefix.size()))) {
                return Hotkey{kind, Motion::Left, *preset};
            }
        }
    }
    return std::nullopt;
}

// For 16 presets this gives 12 motions, 2 camera steps and 32 preset actions, 46 in all.
std::vector<Hotkey> AssignableHotkeys(int presets) {
    std::vector<Hotkey> hotkeys;
    for (const Motion motion : kMotions) {
        hotkeys.push_back({Hotkey::Kind::Move, motion, 0});
    }
    hotkeys.push_back({Hotkey::Kind::PreviousCamera, Motion::Left, 0});
    hotkeys.push_back({Hotkey::Kind::NextCamera, Motion::Left, 0});
    for (const Hotkey::Kind kind : {Hotkey::Kind::GoToPreset, Hotkey::Kind::SetPreset}) {
        for (int preset = 1; preset <= presets; ++preset) {
            hotkeys.push_back({kind, Motion::Left, preset});
        }
    }
    return hotkeys;
}

std::vector<AssignedKey> ReadAssignedKeys(const std::map<QString, QString>& texts,
                                          std::vector<ResetValue>& reset) {
    // The map orders names as text, "10" before "2", so they are sorted again by their number.
    std::vector<std::pair<int, QString>> numbered;
    numbered.reserve(texts.size());
    for (const auto& [name, text] : texts) {
        numbered.emplace_back(name.toInt(), name);
    }
    std::sort(numbered.begin(), numbered.end());
    std::vector<AssignedKey> keys;
    for (const auto& [number, name] : numbered) {
        const QString& text = texts.at(name);
        // In "preset 5: Ctrl+Q" the separator is at 8, so the words are the first 8 characters and
        // the key starts at 10. A missing separator (-1) or empty words (0) both make the value
        // unreadable.
        const qsizetype between = text.lastIndexOf(kBetween);
        const std::optional<Hotkey> hotkey =
            between > 0 ? HotkeyFromText(text.left(between)) : std::nullopt;
        const QKeySequence sequence =
            between > 0 ? QKeySequence::fromString(text.mid(between + kBetween.size()),
                                                   QKeySequence::PortableText)
                        : QKeySequence();
        // An assignment is a single key combination, so a sequence of two or more is rejected like
        // an unknown key.
        if (!hotkey || sequence.count() != 1 || sequence[0].key() == Qt::Key_unknown) {
            reset.push_back({kKeysGroup + QLatin1Char('/') + name, QString()});
            continue;
        }
        keys.push_back({sequence[0], *hotkey});
    }
    return keys;
}

// Numbers are given afresh from 1 in list order, so the list keeps its order when read back and a
// removed key leaves no gap.
std::map<QString, QString> AssignedKeysTexts(const std::vector<AssignedKey>& keys) {
    std::map<QString, QString> texts;
    int number = 0;
    for (const AssignedKey& key : keys) {
        texts[QString::number(++number)] =
            HotkeyText(key.hotkey) + kBetween +
            QKeySequence(key.key).toString(QKeySequence::PortableText);
    }
    return texts;
}
