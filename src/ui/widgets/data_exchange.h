#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <QString>

#include "operator_messages.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSlider;
class QWidget;

// A whole number as a number field holds it: optional blanks, an optional sign, decimal digits,
// optional blanks. Nothing for any other text, an empty one included.
std::optional<int> ParseWholeNumber(const QString& text);

// Binds a window's members to its controls in one fixed order and moves the values either way.
// Reading the controls stops at the first number field that holds no whole number: the operator
// is told "Введите целое число.", the field gets the focus with its text selected, and the
// members of that field and of every later binding keep their values.
class DataExchange {
public:
    // The window owns the warning's box.
    DataExchange(OperatorMessages& messages, QWidget* window)
        : m_messages(messages), m_window(window) {}

    void BindNumber(QLineEdit* field, std::int32_t& member);
    void BindSlider(QSlider* slider, std::int32_t& member);
    // The selected row; -1 when nothing is selected.
    void BindListIndex(QComboBox* list, std::int32_t& member);
    void BindCheck(QCheckBox* box, std::int32_t& member);
    void BindText(QLineEdit* field, QString& member);
    // Any other pair of moves, such as an address field.
    void Bind(std::function<void()> load, std::function<bool()> save);

    // Members to controls.
    void Load();
    // Controls to members; false when a number field stopped it.
    bool Save();

private:
    struct Binding {
        std::function<void()> load;
        std::function<bool()> save;
    };
    OperatorMessages& m_messages;
    QWidget* m_window;
    std::vector<Binding> m_bindings;
};
