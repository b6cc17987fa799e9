#pragma once

#include <array>
#include <map>
#include <optional>

#include <QWidget>

class QPushButton;

// The names of the presets the extended window's keys go to, beside them: one line per key,
// "5  Altar", in the keys' order, the preset the camera sits on in bold; a click on a line picks
// its preset as the key does, and the button at the foot opens the preset window, with the
// pictures.
class PresetNamesPanel final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kKeys = 16;
    // Its width beside the window's template, in dialog units.
    static constexpr int kWidthUnits = 74;

    explicit PresetNamesPanel(QWidget* parent);

    void Show(const std::map<int, QString>& names, std::optional<int> in_place);
    // The line of preset 1..16, as shown.
    QString LineText(int preset) const;

signals:
    void PresetPicked(int preset);
    void PicturesRequested();

private:
    std::array<QPushButton*, kKeys> m_lines{};
    QPushButton* m_pictures = nullptr;
};
