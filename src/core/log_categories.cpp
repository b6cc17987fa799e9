#include "log_categories.h"

Q_LOGGING_CATEGORY(WireLogCategory, "talvero.wire", QtWarningMsg)
Q_LOGGING_CATEGORY(WireXmlLogCategory, "talvero.wire.xml", QtWarningMsg)
Q_LOGGING_CATEGORY(SettingsLogCategory, "talvero.settings", QtWarningMsg)
Q_LOGGING_CATEGORY(LinkLogCategory, "talvero.link", QtWarningMsg)
Q_LOGGING_CATEGORY(GamepadLogCategory, "talvero.gamepad", QtWarningMsg)
Q_LOGGING_CATEGORY(SiteLogCategory, "talvero.site", QtInfoMsg)
