#pragma once

#include <QLoggingCategory>

// Every logging category of the program, each declared here once. Warnings reach standard error
// by default; the info lines of a category are off until turned on, e.g.
// QT_LOGGING_RULES="talvero.link.info=true".

// "talvero.wire": one line per frame and link note, off by default
// (QT_LOGGING_RULES="talvero.wire=true" turns it on).
Q_DECLARE_LOGGING_CATEGORY(WireLogCategory)
// "talvero.wire.xml": the XML of every request to an ONVIF camera and of its answer, the
// password digest and nonce masked; off by default (QT_LOGGING_RULES="talvero.wire.xml=true").
Q_DECLARE_LOGGING_CATEGORY(WireXmlLogCategory)
// "talvero.settings": settings writes that went wrong and the locks a save went on without.
Q_DECLARE_LOGGING_CATEGORY(SettingsLogCategory)
// "talvero.link": a link opened, closed, lost and reopened, and the system's reason when it
// could not be.
Q_DECLARE_LOGGING_CATEGORY(LinkLogCategory)
// "talvero.gamepad": gamepads that cannot be read or opened.
Q_DECLARE_LOGGING_CATEGORY(GamepadLogCategory)
// "talvero.site": the site's broker connection, desks' control of cameras and what the site
// stopped, info on by default (talvero-site has no window to say it in).
Q_DECLARE_LOGGING_CATEGORY(SiteLogCategory)
