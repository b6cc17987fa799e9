#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM (a logout, a shutdown, systemctl stop), SIGINT (Ctrl+C) and SIGHUP (the terminal gone)
// taken through the event loop: the handler only writes the signal's number to a pipe, whose
// reading end wakes the loop, so that the program can stop its cameras and leave its own way.
// While one of these lives the three signals no longer end the program by themselves; when it
// goes, they do again.
class ExitSignals final : public QObject {
    Q_OBJECT

public:
    explicit ExitSignals(QObject* parent = nullptr);
    ~ExitSignals() override;

    ExitSignals(const ExitSignals&) = delete;
    ExitSignals& operator=(const ExitSignals&) = delete;

    // Why the signals could not be taken (the system's reason); empty when they are.
    const QString& Error() const { return m_error; }

signals:
    void Received(int signal);

private:
    void Read();

    int m_read_end = -1;
    int m_write_end = -1;
    QSocketNotifier* m_notifier = nullptr;
    QString m_error;
};
