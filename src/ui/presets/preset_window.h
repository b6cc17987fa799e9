#pragma once

#include <map>
#include <optional>

#include <QWidget>

class PresetNames;
class PresetPictureTaker;
class QGridLayout;
class QLabel;
class QToolButton;
class Station;

// The presets of the camera the keypad drives, as pictures with their names: a click recalls the
// preset through the station, so the on-air guard applies as to the preset keys; the preset the
// camera was last sent to is framed until the camera moves; each picture's menu names the
// preset, stores the camera's position as it (its picture taken then) or takes its picture
// again. Presets 1 to 16 are always shown, any other with a name or a picture too.
class PresetWindow final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kAlwaysShown = 16;
    static constexpr int kColumns = 4;

    PresetWindow(Station& station, PresetNames& names, PresetPictureTaker& pictures,
                 QWidget* parent = nullptr);
    ~PresetWindow() override;

    PresetWindow(const PresetWindow&) = delete;
    PresetWindow& operator=(const PresetWindow&) = delete;

    // Opens the window, or raises it when open.
    void ShowRaised();
    // Follows the keypad to the camera it drives now, as that camera's presets stand.
    void Refresh();

    int ShownCamera() const { return m_camera; }
    // The preset's picture button; nullptr when the preset is not shown.
    QToolButton* Tile(int preset) const;
    // The preset framed as the one the camera was last sent to; nothing when none is.
    std::optional<int> MarkedPreset() const { return m_marked; }

    // What each picture's menu offers.
    static inline const QString kNameAction = QStringLiteral("Name…");
    static inline const QString kStoreAction = QStringLiteral("Store the camera's position here");
    static inline const QString kPictureAction = QStringLiteral("Take a new picture");

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Rebuild();
    void ShowTile(int preset);
    void ShowMark();
    void OpenMenu(int preset, const QPoint& at);
    void Rename(int preset);

    Station& m_station;
    PresetNames& m_names;
    PresetPictureTaker& m_pictures;
    int m_change_listener = 0;
    int m_camera = 0;
    std::optional<int> m_marked;
    QLabel* m_heading = nullptr;
    QGridLayout* m_grid = nullptr;
    std::map<int, QToolButton*> m_tiles;
};
