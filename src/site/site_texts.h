#pragma once

#include <chrono>

#include <QString>

// What a site and its desks tell operators, each text in one place.
namespace site_text {

// A desk refused control: "Camera 5 is controlled by Desk 2".
QString ControlledBy(int camera, const QString& holder);
// To the desk that lost control to one of higher priority.
QString TakenOverBy(int camera, const QString& desk);
QString FreedIdle(int camera, std::chrono::milliseconds idle);
QString FreedByAdmin(int camera, const QString& admin);
// A press whose renewals stopped coming: the camera was stopped.
QString LeaseLapsed(int camera);
// The site lost the broker and stopped every camera that moved.
QString SiteLostBroker(const QString& site);
QString SiteNotReachable(const QString& site);
QString SiteReachable(const QString& site);
QString NotOnSite(int camera, const QString& site);
// The site did not answer an intent in time.
QString SiteDidNotAnswer(const QString& site);

}  // namespace site_text
