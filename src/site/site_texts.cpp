/*
 * Composes the sentences operators read about control, lapsed presses and reachability; each
 * function only fills in its arguments and keeps no state.
 */
#include "site_texts.h"

namespace site_text {

// The holder is filled in last on purpose: each arg() replaces the lowest marker left in the text,
// so a desk name that itself contains "%1" would be altered by a later arg().
QString ControlledBy(int camera, const QString& holder) {
    return QStringLiteral("Camera %1 is controlled by %2").arg(camera).arg(holder);
}

QString TakenOverBy(int camera, const QString& desk) {
    return QStringLiteral("Camera %1 was taken over by %2").arg(camera).arg(desk);
}

QString FreedIdle(int camera, std::chrono::milliseconds idle) {
    // Divided as a double so that part seconds show: 30000 ms reads "30 s" and 2500 ms reads "2.5
    // s".
    return QStringLiteral("Control of camera %1 was freed after %2 s without a control action")
        .arg(camera)
        .arg(static_cast<double>(idle.count()) / 1000.0);
}

QString FreedByAdmin(int camera, const QString& admin) {
    return QStringLiteral("Control of camera %1 was freed by %2").arg(camera).arg(admin);
}

QString LeaseLapsed(int camera) {
    return QStringLiteral("Camera %1 stopped: its press was not renewed in time").arg(camera);
}

QString SiteLostBroker(const QString& site) {
    return QStringLiteral("Site %1 lost the broker: every moving camera was stopped").arg(site);
}

QString SiteNotReachable(const QString& site) {
    return QStringLiteral("Site %1 is not reachable").arg(site);
}

QString SiteReachable(const QString& site) {
    return QStringLiteral("Site %1 is reachable").arg(site);
}

QString NotOnSite(int camera, const QString& site) {
    return QStringLiteral("Camera %1 is not on site %2").arg(camera).arg(site);
}

QString SiteDidNotAnswer(const QString& site) {
    return QStringLiteral("Site %1 did not answer").arg(site);
}

}  // namespace site_text
