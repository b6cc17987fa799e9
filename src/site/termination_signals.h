#pragma once

#include <memory>

#include <QObject>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP, delivered on the event loop: the handler only writes the signal's
// number to a socket pair, which the loop reads, so whatever the program does on them (stop the
// cameras, say goodbye to the broker) runs as ordinary code. One per process.
class TerminationSignals final : public QObject {
    Q_OBJECT

public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

signals:
    void Received(int signal_number);

private:
    void Read();

    std::unique_ptr<QSocketNotifier> m_notifier;
};
