#include "presets/preset_names_panel.h"

#include <QPushButton>
#include <QVBoxLayout>

PresetNamesPanel::PresetNamesPanel(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(0);
    for (int key = 0; key < kKeys; ++key) {
        auto* line = new QPushButton(this);
        line->setFlat(true);
        line->setFocusPolicy(Qt::NoFocus);
        line->setAutoDefault(false);
        line->setStyleSheet(QStringLiteral("text-align: left; padding: 0 2px;"));
        line->setFixedHeight(fontMetrics().height() + 1);
        connect(line, &QPushButton::clicked, this, [this, key] { emit PresetPicked(key + 1); });
        layout->addWidget(line);
        m_lines[static_cast<std::size_t>(key)] = line;
    }
    layout->addStretch();
    m_pictures = new QPushButton(QStringLiteral("Pictures…"), this);
    m_pictures->setAutoDefault(false);
    connect(m_pictures, &QPushButton::clicked, this, &PresetNamesPanel::PicturesRequested);
    layout->addWidget(m_pictures);
}

void PresetNamesPanel::Show(const std::map<int, QString>& names, std::optional<int> in_place) {
    for (int preset = 1; preset <= kKeys; ++preset) {
        QPushButton* line = m_lines[static_cast<std::size_t>(preset - 1)];
        const auto named = names.find(preset);
        const QString name = named == names.end() ? QString() : named->second;
        const QString text = QStringLiteral("%1  %2").arg(preset, 2).arg(name);
        line->setText(fontMetrics().elidedText(text, Qt::ElideRight, width() - 12));
        line->setToolTip(name.isEmpty() ? QString()
                                        : QStringLiteral("%1: %2").arg(preset).arg(name));
        QFont font = line->font();
        font.setBold(in_place == preset);
        line->setFont(font);
    }
}

QString PresetNamesPanel::LineText(int preset) const {
    return preset >= 1 && preset <= kKeys ? m_lines[static_cast<std::size_t>(preset - 1)]->text()
                                          : QString();
}
