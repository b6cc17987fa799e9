/*
 * Keeps an ordered list of load and save pairs, one for each bound control, and runs them in the
 * order they were bound. Load writes each member into its control; Save goes the other way and
 * ends at the first pair that returns false. The pairs hold pointers and references, so the
 * controls and members must outlive any call to Load or Save.
 */
#include "widgets/data_exchange.h"

#include <limits>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSlider>

std::optional<int> ParseWholeNumber(const QString& text) {
    const QString trimmed = text.trimmed();
    qsizetype i = 0;
    if (i < trimmed.size() && (trimmed[i] == u'+' || trimmed[i] == u'-')) {
        ++i;
    }
    // Empty text, blanks alone or a lone sign: there is no digit to read.
    if (i == trimmed.size()) {
        return std::nullopt;
    }
    for (qsizetype k = i; k < trimmed.size(); ++k) {
        if (trimmed[k] < u'0' || trimmed[k] > u'9') {
            return std::nullopt;
        }
    }
    bool ok = false;
    const qlonglong value = trimmed.toLongLong(&ok, 10);
    // Read as 64 bits first, so that 2147483648 is a valid number here and is then refused as too
    // large for an int; longer digit runs already fail in ok.
    if (!ok || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

void DataExchange::Bind(std::function<void()> load, std::function<bool()> save) {
    m_bindings.push_back({std::move(load), std::move(save)});
}

void DataExchange::BindNumber(QLineEdit* field, std::int32_t& member) {
    Bind(
        [field, &member] {
            const QString text = QString::number(member);
            // Setting equal text would still move the cursor and drop the selection.
            if (field->text() != text) {
                field->setText(text);
            }
        },
        [this, field, &member] {
            const std::optional<int> value = ParseWholeNumber(field->text());
            if (!value) {
                m_messages.Show(Message::WholeNumberExpected, {}, m_window);
                field->setFocus();
                field->selectAll();
                return false;
            }
            member = *value;
            return true;
        });
}

void DataExchange::BindSlider(QSlider* slider, std::int32_t& member) {
    Bind([slider, &member] { slider->setValue(member); },
         [slider, &member] {
             member = slider->value();
             return true;
         });
}

void DataExchange::BindListIndex(QComboBox* list, std::int32_t& member) {
    Bind([list, &member] { list->setCurrentIndex(member); },
         [list, &member] {
             member = list->currentIndex();
             return true;
         });
}

void DataExchange::BindCheck(QCheckBox* box, std::int32_t& member) {
    // Only 1 checks the box: a member of 2 loads as unchecked and is saved as 0.
    Bind([box, &member] { box->setChecked(member == 1); },
         [box, &member] {
             member = box->isChecked() ? 1 : 0;
             return true;
         });
}

void DataExchange::BindText(QLineEdit* field, QString& member) {
    Bind(
        [field, &member] {
            if (field->text() != member) {
                field->setText(member);
            }
        },
        [field, &member] {
            member = field->text();
            return true;
        });
}

void DataExchange::Load() {
    for (const Binding& binding : m_bindings) {
        binding.load();
    }
}

bool DataExchange::Save() {
    for (const Binding& binding : m_bindings) {
        // Members bound before the one that failed have already taken their new values; nothing is
        // rolled back.
        if (!binding.save()) {
            return false;
        }
    }
    return true;
}
