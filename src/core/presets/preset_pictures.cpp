/*
 * Maps a camera and preset to a file name in one folder, and finds and writes pictures there. No
 * list is kept in memory: Has and PresetsOf look at the disk each time.
 */
#include "presets/preset_pictures.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

QString PresetPictures::PathOf(int camera, int preset) const {
    return QDir(m_folder).filePath(
        QStringLiteral("camera-%1-preset-%2.jpg").arg(camera).arg(preset));
}

bool PresetPictures::Has(int camera, int preset) const {
    return QFileInfo(PathOf(camera, preset)).isFile();
}

std::vector<int> PresetPictures::PresetsOf(int camera) const {
    static const QRegularExpression file_name(
        QStringLiteral("^camera-(\\d+)-preset-(\\d+)\\.jpg$"));
    std::vector<int> presets;
    const QStringList files = QDir(m_folder).entryList(
        {QStringLiteral("camera-%1-preset-*.jpg").arg(camera)}, QDir::Files);
    for (const QString& file : files) {
        // The wildcard also lets through names such as camera-3-preset-old.jpg; the expression
        // keeps those whose preset part is digits.
        const QRegularExpressionMatch match = file_name.match(file);
        if (match.hasMatch() && match.captured(1).toInt() == camera) {
            presets.push_back(match.captured(2).toInt());
        }
    }
    // By name preset 10 would come before 2, so the numbers themselves are sorted.
    std::sort(presets.begin(), presets.end());
    return presets;
}

StoreFailure PresetPictures::Write(const QString& path, const QByteArray& jpeg) {
    const QFileInfo file(path);
    if (!QDir().mkpath(file.absolutePath())) {
        return QStringLiteral("%1: the folder cannot be made").arg(file.absolutePath());
    }
    QSaveFile out(path);
    // A short write counts as failure too. Without commit the temporary file is dropped and the
    // file at path stays as it was.
    if (!out.open(QIODevice::WriteOnly) || out.write(jpeg) != jpeg.size() || !out.commit()) {
        return QStringLiteral("%1: %2").arg(path, out.errorString());
    }
    return std::nullopt;
}

QString PresetPicturesFolder(const QString& settings_location) {
    return QFileInfo(settings_location).dir().filePath(QStringLiteral("Talvero-presets"));
}
